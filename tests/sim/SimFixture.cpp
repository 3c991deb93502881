/*
 * Gives each test a fresh simulated library and the helpers to drive it. The constructor writes
 * the boards file and names it in RVSIM_CONFIG before the libraries initialise. The destructor
 * frees every grabber that load() kept, then clears injections, then frees the libraries.
 * BufferRing ties a memory head to a set of owned buffers. PictureLog records picture numbers from
 * the library's callback under a mutex, wakes any waiter, and then runs the optional per-picture
 * hook.
 */
#include "tests/sim/SimFixture.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include "tests/support/ProcessEnvironment.h"

namespace vaxo::test {

SimFixture::SimFixture() {
    setEnvironment("RVSIM_CONFIG", writeFile("boards.json", kBoards));
    Rv_InitLibraries(nullptr);
}

SimFixture::~SimFixture() {
    for (RvGrabber* grabber : grabbers_) Rv_FreeGrabber(grabber);
    RvSim_clearInjections();
    Rv_FreeLibraries();
}

std::string SimFixture::writeFile(const std::string& name, const std::string& content) const {
    root_.writeFile(name, content);
    return root_.path(name);
}

RvGrabber* SimFixture::load(const std::string& appletJson, unsigned int board) {
    // The name counts the grabbers kept so far, so each successful load gets its own file. A
    // failed load does not grow the list, so the next load writes the same name again.
    const std::string path =
        writeFile("applet" + std::to_string(grabbers_.size()) + ".bsx", appletJson);
    RvGrabber* grabber = Rv_InitEx(path.c_str(), board, 0);
    EXPECT_NE(grabber, nullptr) << "Rv_InitEx: " << Rv_getLastErrorNumber(nullptr);
    // Only non-null grabbers are kept, since the destructor frees every kept pointer.
    if (grabber != nullptr) grabbers_.push_back(grabber);
    return grabber;
}

std::string SimFixture::applet(unsigned int width, unsigned int height, const char* format,
                               const char* triggerMode, double frameRate) {
    std::ostringstream json;
    json << R"({"name": "Test", "frameRate": )" << frameRate << R"(, "triggerMode": ")"
         << triggerMode << R"(", "processes": [{"cameraPorts": 1, "dmas": [{"width": )" << width
         << R"(, "height": )" << height << R"(, "format": ")" << format
         << R"(", "maxWidth": 4096, "maxHeight": 3072}]}]})";
    return json.str();
}

BufferRing::BufferRing(RvGrabber* grabber, std::size_t count, std::size_t size)
    : grabber_(grabber), buffers_(count, std::vector<uint8_t>(size, 0xEE)) {
    // The head is sized for all count buffers of size bytes. The buffers are then added under
    // indices 0 to count - 1, the same indices the destructor deletes.
    head_ = Rv_AllocMemHead(grabber, count * size, static_cast<int64_t>(count));
    EXPECT_NE(head_, nullptr);
    for (std::size_t index = 0; index < count; ++index) {
        EXPECT_EQ(
            Rv_AddMem(grabber, buffers_[index].data(), size, static_cast<int64_t>(index), head_),
            RV_OK);
    }
}

BufferRing::~BufferRing() {
    // A failed allocation leaves head_ null, and then no buffer is deleted and no head is freed.
    if (head_ == nullptr) return;
    for (std::size_t index = 0; index < buffers_.size(); ++index) {
        Rv_DelMem(grabber_, head_, static_cast<int64_t>(index));
    }
    Rv_FreeMemHead(grabber_, head_);
}

RvApcControl PictureLog::control(uint32_t flags) {
    // The context is this PictureLog, so it must outlive the handler's registration.
    return RvApcControl{0, &PictureLog::callback, this, 0, flags};
}

int PictureLog::callback(int64_t pictureNumber, void* context) {
    auto* log = static_cast<PictureLog*>(context);
    {
        std::lock_guard<std::mutex> lock(log->mutex_);
        log->pictures_.push_back(pictureNumber);
    }
    log->arrived_.notify_all();
    // The hook runs after the lock is released. Because std::mutex is not recursive, a hook that
    // called pictures() while the lock was held would deadlock.
    if (log->onPicture) log->onPicture(pictureNumber);
    return 0;
}

std::vector<int64_t> PictureLog::pictures() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pictures_;
}

bool PictureLog::waitFor(std::size_t count) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers pictures that arrived before the wait began. The call returns
    // false once 5 seconds pass with fewer than count pictures.
    return arrived_.wait_for(lock, std::chrono::seconds(5),
                             [&] { return pictures_.size() >= count; });
}

}  // namespace vaxo::test
