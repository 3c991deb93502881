#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "sim/include/rvlib5.h"

class AppletWrapper;
class BoardWrapper;

namespace vaxo::tools::logging {
class Logger;
}

// Loads the applet file that the board's environment variable names onto the board through the
// frame-grabber library. The kind of file, and so the concrete loader, is chosen from its path.
// A loader lives for one board's enumeration step on the host thread that opens the channels;
// it holds the board weakly.
class AppletLoader {
  public:
    // The environment variable of board n is this prefix followed by n.
    static constexpr const char* kVariablePrefix = "VAXO_ORVEX_APPLET_";
    // Longest applet path a variable may hold: its buffer has room for this and the NUL.
    static constexpr std::size_t kMaxPathLength = 254;

    // The loader for the board's applet file: the first of DllLoader, BsxLoader, TczLoader that
    // accepts its path. Fails with the path lookup's error, or when none accepts the path.
    static std::shared_ptr<AppletLoader> createAppletLoader(
        const std::weak_ptr<BoardWrapper>& board);
    // The applet file named by the board's variable; fails when the variable is not set (or
    // empty), too long, or does not name a regular file.
    static std::string appletPathForBoard(const std::weak_ptr<BoardWrapper>& board);

    virtual vaxo::tools::logging::Logger* logger();
    virtual ~AppletLoader();
    AppletLoader(const AppletLoader&) = delete;
    AppletLoader& operator=(const AppletLoader&) = delete;

    // Configures the board with the applet and returns it, owning the library's grabber.
    virtual std::shared_ptr<AppletWrapper> load() = 0;

    const std::string& path() const { return path_; }

  protected:
    AppletLoader(std::string path, std::weak_ptr<BoardWrapper> board);

    // Whether the upper-case copy of the path contains the marker anywhere.
    static bool pathContains(const std::string& path, const char* marker);
    std::int32_t boardIndex() const;
    // Wraps the grabber handle a load returned, or fails with the library's last error when it
    // is null.
    std::shared_ptr<AppletWrapper> wrap(RvGrabber* handle);

  private:
    vaxo::tools::logging::Logger* logger_ = nullptr;
    std::weak_ptr<BoardWrapper> board_;
    std::string path_;
};
