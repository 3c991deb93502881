#pragma once

#include <string>

namespace vaxo::test {

// A runtime root laid out in a fresh temporary directory for one test:
// <root>/bin with copies of the chosen built libraries. Removed again on destruction. Paths it
// answers use the system's own separator, as the loader reports module paths.
class TempRuntimeRoot {
  public:
    struct Contents {
        bool adapter = false;
        bool quellor = false;
        bool rvlib = false;
        // Folder below the root that receives the adapter ("bin" unless a test needs another).
        std::string adapterFolder = "bin";
    };

    explicit TempRuntimeRoot(const Contents& contents);
    ~TempRuntimeRoot();
    TempRuntimeRoot(const TempRuntimeRoot&) = delete;
    TempRuntimeRoot& operator=(const TempRuntimeRoot&) = delete;

    const std::string& root() const { return root_; }
    std::string bin() const { return path("bin"); }
    std::string adapterPath() const { return adapterPath_; }
    // Puts a file into the root (relative destination path); creates the folders on the way.
    // On Windows a hard link where the file system allows one: a root whose libraries are still
    // loaded cannot be removed there, and hundreds of left-behind copies of the libraries would
    // fill the disk. Elsewhere a copy: the Linux loader takes a hard link to a library the
    // process already holds for that library itself.
    void copyIn(const std::string& source, const std::string& relativeDestination) const;
    // Writes a new file, replacing (never writing through) what was put there before.
    void writeFile(const std::string& relativePath, const std::string& content) const;
    // <root>/<relativePath>; '/' in relativePath stands for the system's separator.
    std::string path(const std::string& relativePath) const;

    // The file name of a runtime library on this system: lib<baseName>.so, <baseName>.dll.
    static std::string libraryFile(const std::string& baseName);
    // The runtime library's path below the folder of the root ("bin" where the loader looks).
    std::string libraryPath(const std::string& baseName, const std::string& folder = "bin") const;
    // Copies a built library into <root>/bin under the runtime name of baseName.
    void copyLibrary(const std::string& source, const std::string& baseName) const;

    static std::string builtAdapter();
    static std::string builtQuellor();
    static std::string builtRvlib();
    static std::string simDataDir();

    // Whether the running test executable itself lies below a folder that names a runtime root
    // (bin, lib, ...). Its own location then wins over VAXODIR5_64, and tests that name their
    // root through the environment cannot run.
    static bool executableImpliesRoot();

  private:
    // copyIn, with the hard link on Windows only where mayLink allows it.
    void place(const std::string& source, const std::string& relativeDestination,
               bool mayLink) const;

    std::string root_;
    std::string adapterPath_;
};

// Reads a whole file; empty when it does not exist.
std::string readFile(const std::string& path);

}  // namespace vaxo::test
