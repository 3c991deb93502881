#pragma once

#include <string>

// Whether a path names a regular file. Throws for an error of the query itself other than a
// missing file. Boost.Filesystem on Linux; the standard library's on Windows, where there is no
// Boost.Filesystem build to link.

#ifdef _WIN32
#include <filesystem>
#else
#include <boost/filesystem/operations.hpp>
#endif

namespace vaxo::templates::platform {

inline bool isRegularFile(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::is_regular_file(std::filesystem::u8path(path));
#else
    return boost::filesystem::is_regular_file(boost::filesystem::path(path));
#endif
}

}  // namespace vaxo::templates::platform
