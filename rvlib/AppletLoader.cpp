/*
 * Finds the applet file named by a board's environment variable and picks the loader for it.
 * createAppletLoader reads and checks the path through appletPathForBoard, then offers it to the
 * DLL, BSX and TCZ factories in that order and keeps the first one that does not throw. Each
 * concrete loader's load() passes the library's grabber handle to wrap(), which throws the
 * library's last error for a null handle and otherwise builds the AppletWrapper. The board is held
 * weakly and locked on each use, so once the board is gone, every call that needs its index fails.
 */
#include "rvlib/AppletLoader.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <vector>

#include "errors/AIKException.h"
#include "logging/LogRecord.h"
#include "logging/Logging.h"
#include "platform/Environment.h"
#include "platform/FileQuery.h"
#include "rvlib/AppletWrapper.h"
#include "rvlib/BoardWrapper.h"
#include "rvlib/BsxLoader.h"
#include "rvlib/DllLoader.h"
#include "rvlib/RvError.h"
#include "rvlib/RvLibrary.h"
#include "rvlib/TczLoader.h"

namespace {

constexpr const char* kSourceFile = "rvlib/AppletLoader";
constexpr std::uint32_t kTrace = 1;

// Turns an expired board into an AIKException, so callers never work on a null board; the returned
// shared pointer keeps the board alive only for the caller's expression.
std::shared_ptr<BoardWrapper> lockBoard(const std::weak_ptr<BoardWrapper>& board) {
    std::shared_ptr<BoardWrapper> locked = board.lock();
    if (!locked) throw AIKException("The board of this applet no longer exists.");
    return locked;
}

using LoaderFactory = std::function<std::shared_ptr<AppletLoader>(
    const std::string&, const std::weak_ptr<BoardWrapper>&)>;

// Tried in this order; each refuses a path that is not of its kind by throwing.
const std::vector<LoaderFactory>& loaderFactories() {
    // Built once, on the first call, as a function-local static. The order matters: a path that
    // contains both "DLL" and "BSX" goes to DllLoader.
    static const std::vector<LoaderFactory> factories{&DllLoader::create, &BsxLoader::create,
                                                      &TczLoader::create};
    return factories;
}

}  // namespace

AppletLoader::AppletLoader(std::string path, std::weak_ptr<BoardWrapper> board)
    : board_(std::move(board)), path_(std::move(path)) {}

AppletLoader::~AppletLoader() = default;

// Looked up on first use and cached in logger_; later calls return the same pointer.
vaxo::tools::logging::Logger* AppletLoader::logger() {
    if (logger_ == nullptr) {
        logger_ = vaxo::tools::logging::Logging::instance().getLogger("vaxo.Orvex.AppletLoader");
    }
    return logger_;
}

std::string AppletLoader::appletPathForBoard(const std::weak_ptr<BoardWrapper>& board) {
    const std::int32_t index = lockBoard(board)->boardIndex();
    // Example: board index 3 gives the variable name VAXO_ORVEX_APPLET_3. The index is cast to
    // unsigned before it is printed.
    const std::string name = kVariablePrefix + std::to_string(static_cast<std::uint32_t>(index));
    const std::optional<std::string> value =
        vaxo::templates::platform::environmentVariable(name.c_str());
    // Set but empty counts as not set, as it does on Windows.
    if (!value || value->empty())
        throw AIKException(name + " is not a valid environment variable.");
    // Never cut a path silently: a cut path could name another file.
    if (value->size() > kMaxPathLength) {
        // A path of exactly kMaxPathLength (254) characters is still accepted; one of 255
        // characters fails here.
        throw AIKException(name + " is longer than " + std::to_string(kMaxPathLength) +
                           " characters.");
    }
    // Throwing form: an error of the query itself, other than a missing file, propagates.
    if (!vaxo::templates::platform::isRegularFile(*value)) {
        throw AIKException(name + " does not refer to a valid file.");
    }
    return *value;
}

std::shared_ptr<AppletLoader> AppletLoader::createAppletLoader(
    const std::weak_ptr<BoardWrapper>& board) {
    const std::string path = appletPathForBoard(board);
    for (const auto& factory : loaderFactories()) {
        try {
            // The first factory that returns wins, and its loader gets the path and the same weak
            // board.
            return factory(path, board);
        } catch (const AIKException&) {
            // Not this kind of applet: try the next.
        }
    }
    // Reached only when all three factories threw AIKException; any other exception type from a
    // factory propagates at once.
    throw AIKException("The applet file \"" + path +
                       "\" is neither a dll, a bsx nor a tcz applet.");
}

// Only the path is upper-cased and the marker is compared as given, so callers pass it in upper
// case. Example: "C:/applets/acq.dll" becomes "C:/APPLETS/ACQ.DLL", which contains "DLL". The
// marker may match anywhere, including in a directory name.
bool AppletLoader::pathContains(const std::string& path, const char* marker) {
    std::string upper = path;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find(marker) != std::string::npos;
}

// Fails with the same exception as every other board access once the board has gone.
std::int32_t AppletLoader::boardIndex() const { return lockBoard(board_)->boardIndex(); }

// For a null handle, the library's last error number goes to rvlib::throwRvError and nothing is
// logged; otherwise the load is logged at trace level and the handle is wrapped.
std::shared_ptr<AppletWrapper> AppletLoader::wrap(RvGrabber* handle) {
    if (handle == nullptr) rvlib::throwRvError(Rv_getLastErrorNumber(nullptr));
    VAXO_LOG(logger(), kTrace, kSourceFile, "Loaded applet " << path_);
    return AppletWrapper::create(handle);
}
