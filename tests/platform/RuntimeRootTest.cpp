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

#include "platform/CurrentDirectory.h"
#include "platform/Environment.h"
#include "platform/ModulePath.h"
#include "platform/RuntimeRoot.h"
#include "platform/SharedLibrary.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/TempRuntimeRoot.h"

namespace {

using namespace vaxo::templates::platform;
using vaxo::test::setEnvironment;
using vaxo::test::TempRuntimeRoot;
using vaxo::test::unsetEnvironment;

// Sets a variable to exactly this value. On Windows the C runtime removes a variable set to an
// empty value, while the system keeps an empty one: the system's copy is set as well, so that an
// empty variable really exists there.
void setExactly(const char* name, const char* value) {
    setEnvironment(name, value);
#ifdef _WIN32
    ::SetEnvironmentVariableA(name, value);
#endif
}

struct ModulePathCase {
    const char* modulePath;
    std::optional<std::string> root;
};

std::ostream& operator<<(std::ostream& out, const ModulePathCase& c) { return out << c.modulePath; }

class RootFromModulePath : public ::testing::TestWithParam<ModulePathCase> {};

TEST_P(RootFromModulePath, CutsTheFirstKnownAncestorFolder) {
    EXPECT_EQ(runtimeRootFromModulePath(GetParam().modulePath), GetParam().root);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RootFromModulePath,
    ::testing::Values(
        ModulePathCase{"/R/bin/libA.so", "/R"}, ModulePathCase{"/R/BIN/libA.so", "/R"},
        ModulePathCase{"/R//bin//libA.so", "/R"},
        ModulePathCase{"/R/Hardware Applets/X/libA.so", "/R"},
        ModulePathCase{"/R/hardware applets/libA.so", "/R"},
        ModulePathCase{"/opt/R/Lib64/sub/deeper/libA.so", "/opt/R"},
        ModulePathCase{"/R/dll/libA.so", "/R"}, ModulePathCase{"/a/lib/b/bin/libA.so", "/a/lib/b"},
        ModulePathCase{"/R/binary/libA.so", std::nullopt},
        ModulePathCase{"/elsewhere/libA.so", std::nullopt}, ModulePathCase{"libA.so", std::nullopt},
        ModulePathCase{"bin/libA.so", std::nullopt}, ModulePathCase{"/bin/libA.so", ""},
        ModulePathCase{"", std::nullopt}));

#ifdef _WIN32
// Windows paths: backslashes (and slashes, also mixed), drive letters, server shares.
INSTANTIATE_TEST_SUITE_P(
    Windows, RootFromModulePath,
    ::testing::Values(
        ModulePathCase{"C:\\Vaxo\\Runtime\\bin\\VaxoOrvexAdapter.dll", "C:\\Vaxo\\Runtime"},
        ModulePathCase{"C:\\R\\BIN\\A.dll", "C:\\R"},
        ModulePathCase{"C:\\R\\\\bin\\\\A.dll", "C:\\R"}, ModulePathCase{"C:/R/bin/A.dll", "C:/R"},
        ModulePathCase{"C:\\R/Bin\\A.dll", "C:\\R"},
        ModulePathCase{"C:\\R\\Hardware Applets\\X\\A.dll", "C:\\R"},
        ModulePathCase{"D:\\R\\HARDWARE APPLETS\\A.dll", "D:\\R"},
        ModulePathCase{"C:\\Program Files\\R\\Lib64\\sub\\A.dll", "C:\\Program Files\\R"},
        ModulePathCase{"C:\\R\\Dll\\A.dll", "C:\\R"},
        ModulePathCase{"C:\\a\\lib\\b\\bin\\A.dll", "C:\\a\\lib\\b"},
        ModulePathCase{"\\\\server\\share\\R\\bin\\A.dll", "\\\\server\\share\\R"},
        ModulePathCase{"C:\\R\\binary\\A.dll", std::nullopt},
        ModulePathCase{"C:\\elsewhere\\A.dll", std::nullopt},
        ModulePathCase{"bin\\A.dll", std::nullopt}, ModulePathCase{"C:\\bin\\A.dll", "C:"}));
#endif

// The system's own form of a root, its form with trailing separators, and a library below it.
#ifdef _WIN32
constexpr const char* kRoot = "C:\\D\\R";
constexpr const char* kRootWithSeparators = "C:\\D\\R\\/\\";
constexpr const char* kRvlibBelowRoot = "C:\\D\\R\\bin\\rvlib5.dll";
#else
constexpr const char* kRoot = "/D/R";
constexpr const char* kRootWithSeparators = "/D/R///";
constexpr const char* kRvlibBelowRoot = "/D/R/bin/librvlib5.so";
#endif

TEST(RuntimeRoot, Vaxodir64WinsAndTrailingSeparatorsAreStripped) {
    setEnvironment("VAXODIR5_64", kRootWithSeparators);
    setEnvironment("VAXODIR5", "/other");
    EXPECT_EQ(runtimeRootFromEnvironment(), std::optional<std::string>(kRoot));
    EXPECT_EQ(runtimeLibraryPath(runtimeRootFromEnvironment()->c_str(), "rvlib5"), kRvlibBelowRoot);
    unsetEnvironment("VAXODIR5_64");
    EXPECT_EQ(runtimeRootFromEnvironment(), std::optional<std::string>("/other"));
    unsetEnvironment("VAXODIR5");
    EXPECT_EQ(runtimeRootFromEnvironment(), std::nullopt);
}

// Which variable names the root; an empty one counts as not set.
struct EnvironmentCase {
    const char* name;
    const char* vaxodir64;  // null: not set
    const char* vaxodir;
    std::optional<std::string> root;
};

std::ostream& operator<<(std::ostream& out, const EnvironmentCase& c) { return out << c.name; }

class RootFromEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(RootFromEnvironment, ReadsTheFirstNonEmptyVariable) {
    const EnvironmentCase& c = GetParam();
    unsetEnvironment("VAXODIR5_64");
    unsetEnvironment("VAXODIR5");
    if (c.vaxodir64 != nullptr) setExactly("VAXODIR5_64", c.vaxodir64);
    if (c.vaxodir != nullptr) setExactly("VAXODIR5", c.vaxodir);
    EXPECT_EQ(runtimeRootFromEnvironment(), c.root);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RootFromEnvironment,
    ::testing::Values(EnvironmentCase{"Vaxodir64Wins", "/D/R///", "/other", "/D/R"},
                      EnvironmentCase{"VaxodirAlone", nullptr, "/other", "/other"},
                      EnvironmentCase{"EmptyVaxodir64FallsBackToVaxodir", "", "/other", "/other"},
                      EnvironmentCase{"BothEmpty", "", "", std::nullopt},
                      EnvironmentCase{"EmptyVaxodirAlone", nullptr, "", std::nullopt},
                      EnvironmentCase{"NeitherSet", nullptr, nullptr, std::nullopt}),
    [](const ::testing::TestParamInfo<EnvironmentCase>& info) {
        return std::string(info.param.name);
    });

TEST(Environment, EmptyCountsAsNotSet) {
    setExactly("VAXO_TEST_VARIABLE", "");
    EXPECT_EQ(environmentVariable("VAXO_TEST_VARIABLE"), std::nullopt);
    setExactly("VAXO_TEST_VARIABLE", "x");
    EXPECT_EQ(environmentVariable("VAXO_TEST_VARIABLE"), std::optional<std::string>("x"));
    unsetEnvironment("VAXO_TEST_VARIABLE");
    EXPECT_EQ(environmentVariable("VAXO_TEST_VARIABLE"), std::nullopt);
}

// Values of every length come back whole, also those longer than a first guess of the size or
// than a path (Windows allows up to 32767 characters).
TEST(Environment, LongValuesComeBackWhole) {
    for (std::size_t length : {255u, 256u, 257u, 4097u, 32000u}) {
        std::string value(length, 'v');
        value.back() = 'e';  // a cut value would lack the last character
        setEnvironment("VAXO_TEST_VARIABLE", value);
        EXPECT_EQ(environmentVariable("VAXO_TEST_VARIABLE"), std::optional<std::string>(value))
            << length;
    }
    unsetEnvironment("VAXO_TEST_VARIABLE");
}

// A module opened by a relative path is named by its absolute path, and so implies its root.
TEST(ModulePath, OfAModuleOpenedByARelativePathIsAbsolute) {
    TempRuntimeRoot root{{/*adapter*/ false, /*quellor*/ true}};
    const std::optional<std::string> before = currentDirectory();
    ASSERT_TRUE(before.has_value());
    std::filesystem::current_path(root.root());
    const std::optional<std::string> inRoot = currentDirectory();  // symbolic links resolved
    const std::string fileName = TempRuntimeRoot::libraryFile("quellor");
#ifdef _WIN32
    // ".\\": below the current directory, not along the library search path.
    SharedLibrary library(".\\bin\\" + fileName, false, true);
#else
    SharedLibrary library("bin/" + fileName, false, true);
#endif
    const void* inside = library.symbol("quellor_descriptor");
    const std::optional<std::string> module =
        inside != nullptr ? modulePathOf(inside) : std::nullopt;
    std::filesystem::current_path(*before);
    ASSERT_NE(inside, nullptr) << library.errorText();
    ASSERT_TRUE(inRoot.has_value());
    EXPECT_EQ(module, *inRoot + kPathSeparator + "bin" + kPathSeparator + fileName);
    EXPECT_EQ(runtimeRootFromModulePath(module.value_or("")), inRoot);
}

TEST(RuntimeRoot, NoRootIsRetriedAndThenCached) {
    // The test executable lives in no known folder (unless the checkout does), so only the
    // environment can name a root here.
    static const int here = 0;
    if (runtimeRootFromModulePath(modulePathOf(&here).value_or(""))) {
        GTEST_SKIP() << "the build folder lies below a runtime-root-like folder";
    }
    unsetEnvironment("VAXODIR5_64");
    unsetEnvironment("VAXODIR5");
    EXPECT_EQ(locateRuntimeRoot(), nullptr);
    EXPECT_EQ(loadRuntimeLibrary("rvlib5", nullptr), nullptr);
    setEnvironment("VAXODIR5", "/first/");
    ASSERT_NE(locateRuntimeRoot(), nullptr);
    EXPECT_STREQ(locateRuntimeRoot(), "/first");
    setEnvironment("VAXODIR5", "/second");
    EXPECT_STREQ(locateRuntimeRoot(), "/first") << "cached once found";
}

}  // namespace
