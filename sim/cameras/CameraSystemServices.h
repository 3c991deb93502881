#pragma once

#include <string>

namespace camsim {

// The operating-system services the simulated camera libraries need, kept in this one place.
class CameraSystemServices {
  public:
    // Value of an environment variable; empty when unset.
    static std::string environmentVariable(const char* name);
    // Full path of the library file this code is linked into; empty when unknown.
    static std::string ownLibraryPath();
    // name taken inside the folder of this library's file, as pathInFolder of the frame-grabber
    // library's services does; empty when the library's path is unknown.
    static std::string besideOwnLibrary(const std::string& name);
    // Whole content of a regular file; false when it cannot be read.
    static bool readFile(const std::string& path, std::string& content);
};

}  // namespace camsim
