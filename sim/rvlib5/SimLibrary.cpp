/*
 * Keeps the library's process-wide state behind one mutex. That state is an initialisation count,
 * the board configuration, a map from handles to shared grabbers, last-error numbers and interned
 * strings. load checks the board against the configuration, builds the grabber without the lock,
 * and registers it under the lock only if the board is still free. free and release take grabbers
 * out of the map under the lock and call stopAll only after the lock is released. The code treats
 * stopAll as waiting for the acquisition thread, which a grabber's own callback cannot do.
 */
#include "sim/rvlib5/SimLibrary.h"

#include <cstdint>
#include <stdexcept>

#include "sim/rvlib5/AppletDescription.h"
#include "sim/rvlib5/Grabber.h"
#include "sim/rvlib5/LiveCounts.h"
#include "sim/rvlib5/RvError.h"
#include "sim/rvlib5/SystemServices.h"

namespace rvsim {

SimLibrary& SimLibrary::instance() {
    // A function-local static is initialised once even when threads race. The object is never
    // deleted, so no destructor runs at exit.
    static SimLibrary* library = new SimLibrary();
    return *library;
}

int SimLibrary::loadConfiguration() {
    // The configuration is reset to an empty machine first, so every early return leaves a machine
    // without boards rather than the previous configuration.
    configuration_ = std::make_shared<SimConfiguration>();
    std::string path = SystemServices::environmentVariable(kConfigVariable);
    const bool named = !path.empty();
    if (!named) {
        const std::string own = SystemServices::ownLibraryPath();
        if (own.empty()) return RV_OK;
        // The file is looked up two folders above the library. For example,
        // /opt/rv/lib/librvlib5.so gives /opt/rv/lib, then /opt/rv, and finally
        // /opt/rv/share/rvsim/boards.json.
        path = SystemServices::pathInFolder(SystemServices::folderOf(SystemServices::folderOf(own)),
                                            "share/rvsim/boards.json");
    }
    std::string text;
    // A file named explicitly in the environment variable must be readable. A missing default file
    // just means a machine without boards.
    if (!SystemServices::readFile(path, text)) return named ? RV_ERR_CANNOT_INIT : RV_OK;
    try {
        configuration_ = std::make_shared<SimConfiguration>(SimConfiguration::parse(text));
    } catch (const std::runtime_error&) {
        // The empty configuration assigned at the start stays in place.
        return RV_ERR_CANNOT_INIT;
    }
    return RV_OK;
}

int SimLibrary::initialise() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The count is raised even when loading the configuration then fails.
    if (initCount_++ > 0) return RV_OK;
    return loadConfiguration();
}

void SimLibrary::release() {
    // Grabbers are moved here so that stopping and destroying them happens after the lock is
    // released.
    std::map<RvGrabber*, std::shared_ptr<Grabber>> leftovers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A release with no matching initialise does nothing. Only the call that brings the count
        // to zero frees grabbers.
        if (initCount_ == 0 || --initCount_ > 0) return;
        for (auto entry = grabbers_.begin(); entry != grabbers_.end();) {
            // A grabber whose callback is the caller cannot wait for its own thread: it stays.
            if (entry->second->isAcquisitionThread()) {
                ++entry;
            } else {
                // The copy keeps the grabber alive after it is erased from the map.
                leftovers.insert(*entry);
                entry = grabbers_.erase(entry);
            }
        }
    }
    // Grabbers and heads a client never released: reclaimed, and counted so a test sees the leak.
    std::uint64_t heads = 0;
    for (auto& entry : leftovers) {
        entry.second->stopAll();
        heads += entry.second->headCount();
    }
    // The first figure is the number of grabbers reclaimed. The second is the sum of their heads.
    LiveCounts::addReclaimed(leftovers.size(), heads);
}

std::shared_ptr<const SimConfiguration> SimLibrary::configuration() {
    std::lock_guard<std::mutex> lock(mutex_);
    // This covers use without Rv_InitLibraries. loadConfiguration always assigns configuration_
    // first, so the result is never null, and its return code is ignored here.
    if (!configuration_) loadConfiguration();
    return configuration_;
}

RvGrabber* SimLibrary::load(const std::string& appletPath, unsigned int boardIndex,
                            const std::vector<ConfigurationFile::Value>* values) {
    // This call keeps its own snapshot, so a reload on another thread does not change it.
    const auto machine = configuration();
    // The range is checked before the cast to int, so a huge unsigned index cannot wrap to a
    // negative one.
    if (boardIndex > 7 || machine->board(static_cast<int>(boardIndex)) == nullptr) {
        throw RvError(RV_ERR_INVALID_BOARD);
    }
    // The applet is read and the grabber built without mutex_ held. The board is only checked for
    // occupancy afterwards, under the lock.
    const AppletDescription applet = AppletDescription::load(appletPath);
    auto loaded =
        std::make_shared<Grabber>(static_cast<int>(boardIndex), appletPath, applet,
                                  machine->timestampFrequency(), defaultTriggerMode_.load());
    if (values != nullptr) loaded->applyValues(*values);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : grabbers_) {
        if (entry.second->boardIndex() == static_cast<int>(boardIndex)) {
            // If two loads race for the same board, the one that loses throws here and its grabber
            // is destroyed when loaded goes out of scope.
            throw RvError(RV_ERR_CANNOT_INIT);  // the board already runs an applet
        }
    }
    grabbers_.emplace(loaded->handle(), loaded);
    return loaded->handle();
}

std::shared_ptr<Grabber> SimLibrary::grabber(RvGrabber* handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = grabbers_.find(handle);
    if (found == grabbers_.end()) throw RvError(RV_ERR_INVALID_HANDLE);
    // A shared copy is returned, so the caller can keep using the grabber after the lock is
    // released.
    return found->second;
}

std::shared_ptr<Grabber> SimLibrary::grabberOnBoard(unsigned int boardIndex) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : grabbers_) {
        // load allows only one grabber per board, so the first match is the only one.
        if (entry.second->boardIndex() == static_cast<int>(boardIndex)) return entry.second;
    }
    throw RvError(RV_ERR_INVALID_BOARD);
}

int SimLibrary::free(RvGrabber* handle) {
    std::shared_ptr<Grabber> released;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = grabbers_.find(handle);
        if (found == grabbers_.end()) return RV_ERR_INVALID_HANDLE;
        // From its own callback a grabber cannot wait for its acquisition thread to end.
        if (found->second->isAcquisitionThread()) return RV_ERR_ACQUISITION_RUNNING;
        released = std::move(found->second);
        grabbers_.erase(found);
    }
    // Stopping happens outside the lock. The grabber is destroyed on return unless someone else
    // still holds it.
    released->stopAll();
    return RV_OK;
}

void SimLibrary::setLastError(int code, RvGrabber* handle) {
    // The library-wide error is always updated, even when a handle is given.
    lastError_ = code;
    if (handle == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = grabbers_.find(handle);
    // An unknown handle updates only the library-wide error.
    if (found != grabbers_.end()) found->second->lastError() = code;
}

int SimLibrary::lastError(RvGrabber* handle) {
    if (handle == nullptr) return lastError_;
    // An unknown handle throws RV_ERR_INVALID_HANDLE through grabber().
    return grabber(handle)->lastError().load();
}

const char* SimLibrary::intern(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A duplicate text returns the string already stored. Nodes in a std::set never move and
    // nothing is ever erased, so every pointer handed out stays valid.
    return interned_.insert(text).first->c_str();
}

}  // namespace rvsim
