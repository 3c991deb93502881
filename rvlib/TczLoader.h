#pragma once

#include <memory>
#include <string>

#include "rvlib/AppletLoader.h"

// Loads a configuration file (a path with ".TCZ" in it, in any case, anywhere).
class TczLoader : public AppletLoader {
  public:
    // Fails with "Given path does not refer an tcz file!" for a path without ".TCZ".
    static std::shared_ptr<AppletLoader> create(const std::string& path,
                                                const std::weak_ptr<BoardWrapper>& board);
    TczLoader(std::string path, std::weak_ptr<BoardWrapper> board);

    std::shared_ptr<AppletWrapper> load() override;
};
