#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sim/include/rvlib5.h"
#include "sim/rvlib5/ConfigurationFile.h"
#include "sim/rvlib5/SimConfiguration.h"

namespace rvsim {

class Grabber;

// The library's process-wide state: the initialisation count, the board configuration, the
// registry of loaded grabbers (at most one per board) and the last error number. Created on
// first use and never destroyed, so acquisition threads never outlive it. mutex_ guards every
// field except the atomics.
//
// Configuration: the file named by RVSIM_CONFIG, else <library folder>/../share/rvsim/boards.json
// (read again by every outermost Rv_InitLibraries, and on first use without one); none found
// means a machine without boards.
class SimLibrary {
  public:
    static constexpr const char* kConfigVariable = "RVSIM_CONFIG";

    static SimLibrary& instance();

    // Rv_InitLibraries / Rv_FreeLibraries: nested calls count; the outermost release frees the
    // grabbers still loaded (except one whose own callback is the caller) and counts them and
    // their heads in LiveCounts.
    int initialise();
    void release();

    std::shared_ptr<const SimConfiguration> configuration();

    // Loads an applet onto a board, applying configuration values (may be null); throws RvError.
    RvGrabber* load(const std::string& appletPath, unsigned int boardIndex,
                    const std::vector<ConfigurationFile::Value>* values);
    // A loaded grabber; throws RvError(RV_ERR_INVALID_HANDLE).
    std::shared_ptr<Grabber> grabber(RvGrabber* handle);
    // The grabber loaded on a board; throws RvError(RV_ERR_INVALID_BOARD).
    std::shared_ptr<Grabber> grabberOnBoard(unsigned int boardIndex);
    int free(RvGrabber* handle);

    void setLastError(int code, RvGrabber* handle);
    int lastError(RvGrabber* handle);

    // A text kept for the life of the process (names handed out as const char*).
    const char* intern(const std::string& text);

    void setDefaultTriggerMode(int mode) { defaultTriggerMode_ = mode; }

  private:
    SimLibrary() = default;
    int loadConfiguration();  // with mutex_ held

    std::mutex mutex_;
    int initCount_ = 0;
    std::shared_ptr<const SimConfiguration> configuration_;
    std::map<RvGrabber*, std::shared_ptr<Grabber>> grabbers_;
    std::set<std::string> interned_;
    std::atomic<int> lastError_{0};
    std::atomic<int> defaultTriggerMode_{-1};
};

}  // namespace rvsim
