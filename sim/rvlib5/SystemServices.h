#pragma once

#include <string>
#include <vector>

namespace rvsim {

// The operating-system services the simulated library needs, kept in this one place. The
// library stands for the maker's own component, so it does not share the adapter's platform
// layer.
class SystemServices {
  public:
    enum class LibraryDescription { Exported, None, NotLoadable };

    // Value of an environment variable; empty when unset.
    static std::string environmentVariable(const char* name);
    // Full path of this library's own file; empty when unknown.
    static std::string ownLibraryPath();
    // The folder part of a path, up to its last separator; empty when it has none.
    static std::string folderOf(const std::string& path);
    // name taken inside folder; name itself when it is absolute or folder is empty. Plain text
    // work on the path as given, so that it reaches the system in the same encoding.
    static std::string pathInFolder(const std::string& folder, const std::string& name);
    // Whole content of a regular file; false when it cannot be read.
    static bool readFile(const std::string& path, std::string& content);
    // The names of the regular files in a folder, in no particular order; false when the path
    // is not a folder that can be listed.
    static bool folderFiles(const std::string& folder, std::vector<std::string>& names);
    // Whether file content is a shared library image (ELF on Linux, PE on Windows).
    static bool isSharedLibraryImage(const std::string& content);
    // Loads an applet library for a moment and copies the text of its exported description
    // function "RvSimAppletDescription" (const char* (void)).
    static LibraryDescription appletLibraryDescription(const std::string& path,
                                                       std::string& description);
};

}  // namespace rvsim
