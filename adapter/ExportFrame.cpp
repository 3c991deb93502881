#include "adapter/ExportFrame.h"

#include <cstring>

#include "adapter/ChannelRegistry.h"
#include "adapter/LogWrap.h"
#include "logging/LogRecord.h"

namespace {
constexpr std::uint32_t kTrace = 1;
constexpr std::uint32_t kError = 5;
constexpr std::uint32_t kResultPending = 4096;
constexpr std::uint32_t kResultFailed = 8192;
constexpr std::size_t kMaxHostText = 255;
constexpr const char* kSourceFile = "VaxoOrvexAdapter";

// The interface logger, or null while no LogWrap exists (then nothing is traced).
vaxo::tools::logging::Logger* interfaceLogger() {
    LogWrap* wrap = LogWrap::current();
    return wrap != nullptr ? wrap->logger() : nullptr;
}

// Runs one logging step. A dispatcher that throws, or a record that cannot be built, costs the
// record and nothing else: the export still returns its status.
template <typename Step>
void quietly(Step&& step) noexcept {
    try {
        step();
    } catch (...) {
    }
}
}  // namespace

ExportFrame::ExportFrame(const char* exportName, int sourceLine, char* errstr,
                         std::uint32_t* acqResult)
    : exportName_(exportName), sourceLine_(sourceLine), errstr_(errstr), acqResult_(acqResult) {}

LifeLock& ExportFrame::lifeLock() {
    // Never destroyed: a host thread may still be inside an export while the process exits.
    static auto* lock = new LifeLock();
    return *lock;
}

void ExportFrame::require(const void* pointer, const char* text) {
    if (pointer == nullptr) throw AIKException(text);
}

std::shared_ptr<VideoChannel> ExportFrame::channel(std::uint64_t handle) {
    return ChannelRegistry::lookupOpen(handle);
}

void ExportFrame::copyText(char* destination, const char* text) {
    const std::size_t length = std::min(std::strlen(text), kMaxHostText);
    std::memcpy(destination, text, length);
    destination[length] = '\0';
}

void ExportFrame::traceEntry() noexcept {
    quietly([&] {
        if (auto* logger = interfaceLogger()) {
            VAXO_LOG_AT(logger, kTrace, kSourceFile, sourceLine_, "Enter " << exportName_);
        }
    });
}

void ExportFrame::traceExit(std::int32_t status) noexcept {
    quietly([&] {
        if (auto* logger = interfaceLogger()) {
            VAXO_LOG_AT(logger, kTrace, kSourceFile, sourceLine_,
                        "Leave " << exportName_ << ": " << status);
        }
    });
}

void ExportFrame::onPending(const Pending& pending) noexcept {
    if (acqResult_ != nullptr) *acqResult_ = kResultPending;
    quietly([&] {
        if (auto* logger = interfaceLogger()) {
            VAXO_LOG_SHORT(logger, kError, exportName_ << " panding: " << pending.what());
        }
    });
}

void ExportFrame::onFailure(const char* text) noexcept {
    if (acqResult_ != nullptr) *acqResult_ = kResultFailed;
    if (errstr_ != nullptr) copyText(errstr_, text);
    quietly([&] {
        if (auto* logger = interfaceLogger()) {
            VAXO_LOG_SHORT(logger, kError, exportName_ << " exception: " << text);
        }
    });
}

void ExportFrame::openLogging() noexcept {
    // Without a LogWrap the export simply runs untraced.
    quietly([] { LogWrap::create(); });
}

void ExportFrame::closeWhenIdle() noexcept {
    if (ChannelRegistry::exists() && ChannelRegistry::instance().openCount() != 0) return;
    ChannelRegistry::destroy();
    LogWrap::destroy();
}
