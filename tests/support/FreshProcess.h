#pragma once
// Checks that need the process as it starts: bindings of the maker's libraries are process-wide
// and for good, and earlier cases of a test program may have made them already. The checks run
// in a fresh run of the program (a GoogleTest death test re-executes it and runs this case up to
// here again, its fixture included). That run writes its failed checks to its standard error,
// which the death test shows, and ends with their number as exit code.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace vaxo::test {

template <typename Checks>
void inFreshProcess(Checks checks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::testing::TestPartResultArray failures;
            {
                ::testing::ScopedFakeTestPartResultReporter reporter(
                    ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                    &failures);
                checks();
            }
            for (int i = 0; i < failures.size(); ++i) {
                const ::testing::TestPartResult& failure = failures.GetTestPartResult(i);
                std::fprintf(stderr, "%s:%d: %s\n", failure.file_name(), failure.line_number(),
                             failure.message());
            }
            std::fflush(stderr);
            std::_Exit(failures.size());
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace vaxo::test
