#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ModulePath.h"
#include "platform/RuntimeRoot.h"

namespace {

using namespace vaxo::templates::platform;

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
    ::testing::Values(ModulePathCase{"/R/bin/libA.so", "/R"},
                      ModulePathCase{"/R/BIN/libA.so", "/R"},
                      ModulePathCase{"/R//bin//libA.so", "/R"},
                      ModulePathCase{"/R/Hardware Applets/X/libA.so", "/R"},
                      ModulePathCase{"/R/hardware applets/libA.so", "/R"},
                      ModulePathCase{"/opt/R/Lib64/sub/deeper/libA.so", "/opt/R"},
                      ModulePathCase{"/R/dll/libA.so", "/R"},
                      ModulePathCase{"/a/lib/b/bin/libA.so", "/a/lib/b"},
                      ModulePathCase{"/R/binary/libA.so", std::nullopt},
                      ModulePathCase{"/elsewhere/libA.so", std::nullopt},
                      ModulePathCase{"libA.so", std::nullopt}, ModulePathCase{"", std::nullopt}));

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
