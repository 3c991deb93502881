#pragma once

#include <memory>
#include <string>

#include "rvlib/AppletLoader.h"

// Loads an applet in library form (a path with "DLL" in it, in any case, anywhere).
class DllLoader : public AppletLoader {
  public:
    // Fails with "Path does not refer a dll applet." for a path without "DLL".
    static std::shared_ptr<AppletLoader> create(const std::string& path,
                                                const std::weak_ptr<BoardWrapper>& board);
    DllLoader(std::string path, std::weak_ptr<BoardWrapper> board);

    std::shared_ptr<AppletWrapper> load() override;
};
