#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/CurrentDirectory.h"
#include "platform/Environment.h"
#include "platform/ModulePath.h"
#include "platform/RuntimeRoot.h"
#include "tests/support/TempRuntimeRoot.h"

namespace {

using namespace vaxo::templates::platform;
using vaxo::test::TempRuntimeRoot;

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

TEST(RuntimeRoot, Vaxodir64WinsAndTrailingSeparatorsAreStripped) {
    ::setenv("VAXODIR5_64", "/D/R///", 1);
    ::setenv("VAXODIR5", "/other", 1);
    EXPECT_EQ(runtimeRootFromEnvironment(), std::optional<std::string>("/D/R"));
    EXPECT_EQ(runtimeLibraryPath(runtimeRootFromEnvironment()->c_str(), "rvlib5"),
              "/D/R/bin/librvlib5.so");
    ::unsetenv("VAXODIR5_64");
    EXPECT_EQ(runtimeRootFromEnvironment(), std::optional<std::string>("/other"));
    ::unsetenv("VAXODIR5");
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
    ::unsetenv("VAXODIR5_64");
    ::unsetenv("VAXODIR5");
    if (c.vaxodir64 != nullptr) ::setenv("VAXODIR5_64", c.vaxodir64, 1);
    if (c.vaxodir != nullptr) ::setenv("VAXODIR5", c.vaxodir, 1);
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
    ::setenv("VAXO_TEST_VARIABLE", "", 1);
    EXPECT_EQ(environmentVariable("VAXO_TEST_VARIABLE"), std::nullopt);
    ::setenv("VAXO_TEST_VARIABLE", "x", 1);
    EXPECT_EQ(environmentVariable("VAXO_TEST_VARIABLE"), std::optional<std::string>("x"));
}

// A module opened by a relative path is named by its absolute path, and so implies its root.
TEST(ModulePath, OfAModuleOpenedByARelativePathIsAbsolute) {
    TempRuntimeRoot root{{/*adapter*/ false, /*quellor*/ true}};
    const std::optional<std::string> before = currentDirectory();
    ASSERT_TRUE(before.has_value());
    ASSERT_EQ(::chdir(root.root().c_str()), 0);
    const std::optional<std::string> inRoot = currentDirectory();  // symbolic links resolved
    void* handle = ::dlopen("bin/libquellor.so", RTLD_NOW | RTLD_LOCAL);
    const void* inside = handle != nullptr ? ::dlsym(handle, "quellor_descriptor") : nullptr;
    const std::optional<std::string> module =
        inside != nullptr ? modulePathOf(inside) : std::nullopt;
    ASSERT_EQ(::chdir(before->c_str()), 0);
    ASSERT_NE(inside, nullptr) << ::dlerror();
    ASSERT_TRUE(inRoot.has_value());
    EXPECT_EQ(module, *inRoot + "/bin/libquellor.so");
    EXPECT_EQ(runtimeRootFromModulePath(module.value_or("")), inRoot);
}

TEST(RuntimeRoot, NoRootIsRetriedAndThenCached) {
    // The test executable lives in no known folder (unless the checkout does), so only the
    // environment can name a root here.
    static const int here = 0;
    if (runtimeRootFromModulePath(modulePathOf(&here).value_or(""))) {
        GTEST_SKIP() << "the build folder lies below a runtime-root-like folder";
    }
    ::unsetenv("VAXODIR5_64");
    ::unsetenv("VAXODIR5");
    EXPECT_EQ(locateRuntimeRoot(), nullptr);
    EXPECT_EQ(loadRuntimeLibrary("rvlib5", nullptr), nullptr);
    ::setenv("VAXODIR5", "/first/", 1);
    ASSERT_NE(locateRuntimeRoot(), nullptr);
    EXPECT_STREQ(locateRuntimeRoot(), "/first");
    ::setenv("VAXODIR5", "/second", 1);
    EXPECT_STREQ(locateRuntimeRoot(), "/first") << "cached once found";
}

TEST(SharedLibrary, MissingFileKeepsNoHandleAndTheSystemText) {
    SharedLibrary library("/nonexistent/libnothing.so", false, true);
    EXPECT_EQ(library.handle(), nullptr);
    EXPECT_NE(library.lastError(), 0u);
    EXPECT_NE(library.errorText().find("libnothing.so"), std::string::npos) << library.errorText();
}

}  // namespace
