#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "platform/ModulePath.h"
#include "platform/SharedLibrary.h"
#include "tests/support/TempRuntimeRoot.h"

namespace {

using vaxo::templates::platform::kPathSeparator;
using vaxo::templates::platform::modulePathOf;
using vaxo::templates::platform::SharedLibrary;
using vaxo::test::TempRuntimeRoot;

using Operation = int (*)();

// The test's own library: ordinals 1, 2 and 300 (no names on Windows), ordinalExportsByName.
TEST(SharedLibrary, ResolvesOrdinalsAndNamesOfItsOwnLibrary) {
    SharedLibrary library(VAXO_TEST_ORDINAL_EXPORTS_PATH, true, true);
    ASSERT_NE(library.handle(), nullptr) << library.errorText();
    EXPECT_EQ(library.lastError(), 0u);
    EXPECT_EQ(library.errorText(), "");
    for (int n : {1, 2, 300}) {
        const auto operation =
            reinterpret_cast<Operation>(library.ordinal(static_cast<std::uint16_t>(n)));
        ASSERT_NE(operation, nullptr) << n;
        EXPECT_EQ(operation(), n);
#ifdef _WIN32
        EXPECT_EQ(library.symbol(("ordinal_" + std::to_string(n)).c_str()), nullptr)
            << "exported without a name";
#endif
    }
    const auto byName = reinterpret_cast<Operation>(library.symbol("ordinalExportsByName"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName(), 7);
    EXPECT_EQ(library.ordinal(150), nullptr) << "an ordinal the library lacks";
    EXPECT_EQ(library.ordinal(301), nullptr);
    EXPECT_EQ(library.ordinal(0), nullptr);
    EXPECT_EQ(library.ordinal(65535), nullptr);
    EXPECT_EQ(library.symbol("noSuchExport"), nullptr) << "a missing export";
}

// Paths the loader cannot take: each leaves no handle, a system error code and a text naming
// the path, and nothing crashes.
struct LoadFailureCase {
    const char* name;
    // The path, below the test's temporary root (which holds bin/<broken library>).
    std::string (*path)(const TempRuntimeRoot& root);
};

std::ostream& operator<<(std::ostream& out, const LoadFailureCase& c) { return out << c.name; }

// "Ä" in UTF-8.
constexpr const char* kNonAscii = "Kamera-\xC3\x84";

// A path that is far longer than a path may be (MAX_PATH on Windows, PATH_MAX on Linux).
std::string overLongPath(const TempRuntimeRoot& root) {
    std::string relative;
    for (int i = 0; i < 40; ++i) relative += std::string(120, 'd') + "/";
    return root.path(relative + TempRuntimeRoot::libraryFile("nothing"));
}

class LoadFailure : public ::testing::TestWithParam<LoadFailureCase> {};

TEST_P(LoadFailure, KeepsNoHandleAndGivesTheReason) {
    TempRuntimeRoot root{{}};
    root.writeFile("bin/" + TempRuntimeRoot::libraryFile("broken"), "not a library\n");
    const std::string path = GetParam().path(root);
    SharedLibrary library(path, true, true);
    EXPECT_EQ(library.handle(), nullptr);
    EXPECT_NE(library.lastError(), 0u);
    EXPECT_FALSE(library.errorText().empty());
    if (path.size() < 1000) {
        EXPECT_NE(library.errorText().find(path.substr(path.find_last_of("/\\") + 1)),
                  std::string::npos)
            << library.errorText();
    }
    EXPECT_EQ(library.symbol("anything"), nullptr);
    EXPECT_EQ(library.ordinal(1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadFailure,
    ::testing::Values(
        LoadFailureCase{"MissingFile",
                        [](const TempRuntimeRoot& root) { return root.libraryPath("nothing"); }},
        LoadFailureCase{"MissingFolder",
                        [](const TempRuntimeRoot& root) {
                            return root.libraryPath("nothing", "no/such/folder");
                        }},
        LoadFailureCase{"NotALibrary",
                        [](const TempRuntimeRoot& root) { return root.libraryPath("broken"); }},
        LoadFailureCase{"OverLongPath", &overLongPath},
        LoadFailureCase{
            "NonAsciiFolderThatDoesNotExist",
            [](const TempRuntimeRoot& root) { return root.libraryPath("nothing", kNonAscii); }}),
    [](const ::testing::TestParamInfo<LoadFailureCase>& info) {
        return std::string(info.param.name);
    });

// A UTF-8 name in the encoding that the library's narrow paths use: UTF-8 on Linux, the
// system's code page on Windows (the loader is called through its ANSI entry points). Nothing
// when the code page cannot represent the name.
std::optional<std::string> systemNarrow(const std::string& utf8) {
#ifdef _WIN32
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      wide.data(), static_cast<int>(wide.size())));
    std::string narrow(wide.size() * 4, '\0');
    BOOL lossy = FALSE;
    narrow.resize(::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                        narrow.data(), static_cast<int>(narrow.size()), nullptr,
                                        &lossy));
    if (lossy) return std::nullopt;
    return narrow;
#else
    return utf8;
#endif
}

// An installation below a folder with a non-ASCII name loads, and the module names itself by
// that same path.
TEST(SharedLibrary, LoadsFromAFolderWithANonAsciiName) {
    const std::optional<std::string> folder = systemNarrow(kNonAscii);
    if (!folder) GTEST_SKIP() << "the system code page cannot represent the folder name";
    TempRuntimeRoot root{{}};
    const std::string fileName = TempRuntimeRoot::libraryFile("OrdinalExports");
    const std::filesystem::path destination =
        std::filesystem::u8path(root.root()) / std::filesystem::u8path(kNonAscii);
    std::filesystem::create_directories(destination);
    std::filesystem::copy_file(VAXO_TEST_ORDINAL_EXPORTS_PATH, destination / fileName);

    const std::string path = root.root() + kPathSeparator + *folder + kPathSeparator + fileName;
    {
        SharedLibrary library(path, true, true);
        ASSERT_NE(library.handle(), nullptr) << library.errorText();
        const void* operation = library.ordinal(300);
        ASSERT_NE(operation, nullptr);
        const std::optional<std::string> module = modulePathOf(operation);
        ASSERT_TRUE(module.has_value());
        const std::string tail = kPathSeparator + *folder + kPathSeparator + fileName;
        ASSERT_GE(module->size(), tail.size());
        EXPECT_EQ(module->substr(module->size() - tail.size()), tail);
    }
}

// A module whose path is longer than MAX_PATH (260), as a host that loads through the wide,
// extended-length entry points may place it, still names itself by its whole path.
TEST(ModulePath, OfAModuleBelowALongPathIsWhole) {
    TempRuntimeRoot root{{}};
    std::string folder;
    for (int i = 0; i < 3; ++i) folder += std::string(100, 'f') + "/";
    folder += "bin";
    const std::string fileName = TempRuntimeRoot::libraryFile("OrdinalExports");
    try {
        root.copyIn(VAXO_TEST_ORDINAL_EXPORTS_PATH, folder + "/" + fileName);
    } catch (const std::filesystem::filesystem_error& error) {
        GTEST_SKIP() << "the file system takes no path this long: " << error.what();
    }
    const std::string path = root.libraryPath("OrdinalExports", folder);
    ASSERT_GT(path.size(), 300u);
#ifdef _WIN32
    // The narrow loader entry point refuses a path this long: load as such a host would.
    const std::wstring wide = L"\\\\?\\" + std::filesystem::u8path(path).wstring();
    HMODULE module = ::LoadLibraryW(wide.c_str());
    ASSERT_NE(module, nullptr) << ::GetLastError();
    const void* inside =
        reinterpret_cast<const void*>(::GetProcAddress(module, MAKEINTRESOURCEA(1)));
#else
    SharedLibrary library(path, true, true);
    ASSERT_NE(library.handle(), nullptr) << library.errorText();
    const void* inside = library.ordinal(1);
#endif
    ASSERT_NE(inside, nullptr);
    const std::optional<std::string> modulePath = modulePathOf(inside);
    ASSERT_TRUE(modulePath.has_value());
    const std::string tail = path.substr(root.root().size());
    ASSERT_GT(modulePath->size(), tail.size());
    EXPECT_EQ(modulePath->substr(modulePath->size() - tail.size()), tail) << *modulePath;
}

}  // namespace
