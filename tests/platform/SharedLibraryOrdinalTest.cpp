#include <gtest/gtest.h>

#include "platform/SharedLibrary.h"

namespace {

using vaxo::templates::platform::SharedLibrary;

// The simulated GigE camera library exports its operations only under ordinal symbols.
TEST(SharedLibraryOrdinal, ResolvesTheOrdinalSymbolAndNothingElse) {
    SharedLibrary library(VAXO_TEST_ENXLIB_PATH, true, true);
    ASSERT_NE(library.handle(), nullptr) << library.errorText();
    for (std::uint16_t ordinal : {1, 27, 44, 49}) {
        void* address = library.ordinal(ordinal);
        EXPECT_NE(address, nullptr) << ordinal;
        EXPECT_EQ(address, library.symbol(("ordinal_" + std::to_string(ordinal)).c_str()))
            << ordinal;
    }
    EXPECT_EQ(library.ordinal(5), nullptr) << "an ordinal the library lacks";
    EXPECT_EQ(library.ordinal(0), nullptr);
    EXPECT_EQ(library.symbol("Enx_initBoard"), nullptr) << "role names are not exported";
    EXPECT_NE(library.ordinal(1), library.ordinal(2));

    library.unload();
    EXPECT_EQ(library.ordinal(1), nullptr) << "nothing once unloaded";
    SharedLibrary missing("/nonexistent/libenxlib.so", true, true);
    EXPECT_EQ(missing.ordinal(1), nullptr);
}

}  // namespace
