/*
 * Tests the layer that binds the frame-grabber library's entry points at run time. Every case that
 * depends on whether the binding is made runs in a fresh process, with the runtime-root
 * environment variables cleared first. One case checks that no entry point binds before a root is
 * named. Another checks that a library exporting only some operations still binds. A third checks
 * the text built from an rv error code.
 */
#include <gtest/gtest.h>

#include "rvlib/RvError.h"
#include "rvlib/RvLibrary.h"
#include "tests/support/FreshProcess.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/TempRuntimeRoot.h"

namespace {

using vaxo::test::inFreshProcess;
using vaxo::test::TempRuntimeRoot;

// Environment that earlier cases of the program set, which a fresh run inherits.
void clearRuntimeEnvironment() {
    // These variables can name a runtime root. Clearing them keeps an earlier case's root from
    // binding the fresh process.
    for (const char* name : {"VAXODIR5_64", "VAXODIR5", "RVSIM_CONFIG"}) {
        vaxo::test::unsetEnvironment(name);
    }
}

TEST(RvLibrary, WithoutRootEveryOperationAnswersNotLoadedUntilARootIsNamed) {
    // A root can be implied by where the executable lies, and then the unbound state could not be
    // observed.
    if (TempRuntimeRoot::executableImpliesRoot()) {
        GTEST_SKIP() << "the test executable lies below a runtime-root-like folder";
    }
    // The frame-grabber binding must not be made yet.
    inFreshProcess([] {
        clearRuntimeEnvironment();
        EXPECT_FALSE(rvlib::isBound());
        // While unbound, each entry point answers -2130, and the pointer-returning ones answer
        // nullptr.
        EXPECT_EQ(Rv_InitLibraries(nullptr), -2130);
        EXPECT_EQ(Rv_getBoardType(0), -2130);
        EXPECT_EQ(Rv_InitConfigEx("x.tcz", 0, 0), nullptr);
        Rv_FreeLibraries();  // does nothing, and does not crash
        EXPECT_FALSE(rvlib::isBound());

        TempRuntimeRoot root{{false, false, true}};
        // Naming the root through VAXODIR5 is enough for the next call to bind.
        vaxo::test::setEnvironment("VAXODIR5", root.root());
        EXPECT_EQ(Rv_InitLibraries(nullptr), 0);
        EXPECT_TRUE(rvlib::isBound());
        Rv_FreeLibraries();
    });
}

TEST(RvLibrary, ALibraryLackingOperationsStillBinds) {
    // The binding must be made from this library, not the full one.
    inFreshProcess([] {
        clearRuntimeEnvironment();
        TempRuntimeRoot root{{false, false, false}};
        // The copy stands under the name rvlib5, so the binding is made from this three-operation
        // library. Rv_getBoardType(3) returning 4242 shows the calls reach it.
        root.copyLibrary(VAXO_TEST_PARTIAL_RVLIB, "rvlib5");
        EXPECT_EQ(Rv_InitLibraries(root.root().c_str()), 0);
        EXPECT_EQ(Rv_getBoardType(3), 4242);
        // Operations this library lacks answer -2130 or nullptr, and binding does not fail because
        // of them.
        EXPECT_EQ(Rv_AcquireEx(nullptr, 0, -1, 2, nullptr), -2130);
        EXPECT_EQ(Rv_getImagePtrEx(nullptr, 1, 0, nullptr), nullptr);
        EXPECT_EQ(Rv_InitConfigEx("x.tcz", 0, 0), nullptr);
        Rv_FreeLibraries();
    });
}

TEST(RvLibrary, ErrorTextCarriesTheSignedCode) {
    // The code keeps its sign in the text.
    EXPECT_EQ(rvlib::rvErrorText(-2070), "rv error code: -2070");
    try {
        rvlib::throwRvError(-5);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "rv error code: -5");
    }
}

}  // namespace
