/*
 * Loads the test library named by VAXO_TEST_ENXLIB_PATH and checks lookup by ordinal. The listed
 * ordinals resolve; on Windows they have no name, and on Linux each equals its ordinal_<n> symbol.
 * An absent ordinal, 0, an unloaded library and a missing file give null.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/SharedLibrary.h"
#include "tests/support/TempRuntimeRoot.h"

namespace {

using vaxo::templates::platform::SharedLibrary;
using vaxo::test::TempRuntimeRoot;

// The simulated GigE camera library exports its operations only by ordinal (on Linux under the
// ordinal_<n> symbols that stand for them).
TEST(SharedLibraryOrdinal, ResolvesTheOrdinalSymbolAndNothingElse) {
    SharedLibrary library(VAXO_TEST_ENXLIB_PATH, true, true);
    ASSERT_NE(library.handle(), nullptr) << library.errorText();
    for (std::uint16_t ordinal : {1, 27, 44, 49}) {
        void* address = library.ordinal(ordinal);
        EXPECT_NE(address, nullptr) << ordinal;
        const std::string name = "ordinal_" + std::to_string(ordinal);
#ifdef _WIN32
        EXPECT_EQ(library.symbol(name.c_str()), nullptr) << ordinal << ": exported without a name";
#else
        EXPECT_EQ(address, library.symbol(name.c_str())) << ordinal;
#endif
    }
    EXPECT_EQ(library.ordinal(5), nullptr) << "an ordinal the library lacks";
    EXPECT_EQ(library.ordinal(0), nullptr);
    // A function name not exported as a symbol is not found by name.
    EXPECT_EQ(library.symbol("Enx_initBoard"), nullptr) << "role names are not exported";
    EXPECT_NE(library.ordinal(1), library.ordinal(2));

    library.unload();
    // After unload the same object answers null instead of a stale address.
    EXPECT_EQ(library.ordinal(1), nullptr) << "nothing once unloaded";
    SharedLibrary missing("/nonexistent/" + TempRuntimeRoot::libraryFile("enxlib"), true, true);
    EXPECT_EQ(missing.ordinal(1), nullptr);
}

}  // namespace
