#pragma once

#include <memory>
#include <string>

#include "rvlib/AppletLoader.h"

// Loads an applet container file (a path with "BSX" in it, in any case, anywhere).
class BsxLoader : public AppletLoader {
  public:
    // Fails with "Path does not refer to a bsx file!" for a path without "BSX".
    static std::shared_ptr<AppletLoader> create(const std::string& path,
                                                const std::weak_ptr<BoardWrapper>& board);
    BsxLoader(std::string path, std::weak_ptr<BoardWrapper> board);

    std::shared_ptr<AppletWrapper> load() override;
};
