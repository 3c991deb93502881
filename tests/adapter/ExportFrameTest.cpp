/*
 * Checks how ExportFrame::run turns the outcome of its work callable into what a host export hands
 * back. Success and Pending give status 0, while a thrown failure or a null error buffer gives
 * status 1. An error text is copied into the host's buffer. Where a result pointer is passed,
 * Pending sets it to 4096 and the failure cases here set it to 8192. Each test first fills the
 * buffer with a marker byte, so any write shows up, including one past a cut text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "adapter/ExportFrame.h"

namespace {

constexpr char kUntouched = '#';

// Three hundred bytes, more than the 256 that a 255-character text and its NUL need, so byte 256
// shows whether the cut wrote any further.
struct HostBuffer {
    char text[300];
    HostBuffer() { std::memset(text, kUntouched, sizeof(text)); }
};

TEST(ExportFrame, CutsALongErrorTextAt255Characters) {
    HostBuffer errstr;
    const std::string longText(300, 'x');
    const std::int32_t status =
        ExportFrame("ReadValue", __LINE__, errstr.text).run(7, [&](ExportFrame&) {
            throw AIKException(longText);
        });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(std::string(errstr.text), std::string(255, 'x'));
    EXPECT_EQ(errstr.text[255], '\0');
    EXPECT_EQ(errstr.text[256], kUntouched);
}

TEST(ExportFrame, PendingIsStatusZeroWithResult4096AndLeavesErrstrAlone) {
    HostBuffer errstr;
    std::uint32_t result = 0;
    const std::int32_t status =
        ExportFrame("GetImage", __LINE__, errstr.text, &result).run(7, [](ExportFrame&) {
            throw Pending("No image arrived within the given timeout.");
        });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(result, 4096u);
    EXPECT_EQ(errstr.text[0], kUntouched);
}

TEST(ExportFrame, NullErrstrFailsAndStillSetsTheAcquisitionResult) {
    std::uint32_t result = 0;
    bool workRan = false;
    const std::int32_t status =
        ExportFrame("GetImage", __LINE__, nullptr, &result).run(7, [&](ExportFrame&) {
            workRan = true;
        });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(result, 8192u);
    EXPECT_FALSE(workRan);
}

TEST(ExportFrame, RuntimeErrorsReachTheHostLikeAdapterFailures) {
    HostBuffer errstr;
    const std::int32_t status =
        ExportFrame("GetVideoChannel", __LINE__, errstr.text).run(7, [](ExportFrame&) {
            throw std::runtime_error("index is not valid");
        });
    EXPECT_EQ(status, 1);
    EXPECT_STREQ(errstr.text, "index is not valid");
}

TEST(ExportFrame, AFailureThatIsNoStdExceptionIsStatusOneWithAText) {
    HostBuffer errstr;
    std::uint32_t result = 0;
    const std::int32_t status =
        ExportFrame("GetImage", __LINE__, errstr.text, &result).run(7, [](ExportFrame&) {
            throw 42;
        });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(result, 8192u);
    EXPECT_STREQ(errstr.text, "Unknown exception");
}

TEST(ExportFrame, SuccessLeavesErrstrUntouched) {
    HostBuffer errstr;
    std::uint32_t result = 77;
    const std::int32_t status =
        ExportFrame("WaitForIntegration", __LINE__, errstr.text, &result).run(7, [&](ExportFrame&) {
            // The callable sets the result itself, and run keeps the 0 it wrote in place of the 77
            // from before.
            result = 0;
        });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(errstr.text[0], kUntouched);
}

TEST(ExportFrame, UnknownHandleIsAnInvalidChannelId) {
    HostBuffer errstr;
    const std::int32_t status =
        ExportFrame("StartAcquisition", __LINE__, errstr.text).run(7, [](ExportFrame& frame) {
            // No channel is opened in these tests, so handle 7 names none and channel() fails with
            // the text checked below.
            frame.channel();
        });
    EXPECT_EQ(status, 1);
    EXPECT_STREQ(errstr.text, "Invalid channelID");
}

}  // namespace
