/*
 * Implements the export frame's out-of-line steps: counting an export in and out of the adapter's
 * session, the first open's build-or-join of a session, reaching the channel and registry, and the
 * trace and failure reporting that runHeld calls. holdSession fixes the channel for the whole call
 * before any work runs, and the destructor counts out only what holdSession or beginOpening
 * counted in. A Pending writes result 4096; any other failure writes 8192 and its text to errstr.
 * Each logging step is wrapped so that nothing it throws escapes a noexcept member.
 */
#include "adapter/ExportFrame.h"

#include <cstring>

#include "adapter/AdapterSession.h"
#include "adapter/VideoChannel.h"
#include "logging/LogRecord.h"

namespace {
constexpr std::uint32_t kTrace = 1;
constexpr std::uint32_t kError = 5;
// Written to the host's acqResult when it has one: 4096 after a Pending, 8192 after any other
// failure.
constexpr std::uint32_t kResultPending = 4096;
constexpr std::uint32_t kResultFailed = 8192;
constexpr std::size_t kMaxHostText = 255;
constexpr const char* kSourceFile = "VaxoOrvexAdapter";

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

ExportFrame::~ExportFrame() {
    // Only a frame that counted itself in counts out; a failed enter, or a first open that built
    // its own session, leaves counted_ false.
    if (counted_) AdapterSession::leave();
}

void ExportFrame::holdSession(std::uint64_t handle) noexcept {
    session_ = AdapterSession::enter();
    // With no session, channel_ stays null, so a later channel() call fails with "Invalid
    // channelID".
    if (session_ == nullptr) return;
    counted_ = true;
    channel_ = session_->findOpen(handle);
}

bool ExportFrame::beginOpening() noexcept {
    try {
        built_ = AdapterSession::beginOpening(session_);
        // A first open that built a new session is not counted in; one that joined an existing
        // session is counted in and counts out in the destructor.
        counted_ = !built_;
        return true;
    } catch (const std::exception& failure) {
        onFailure(failure.what());
    } catch (...) {
        onFailure(kUnknownFailure);
    }
    return false;
}

void ExportFrame::finishOpening() noexcept { AdapterSession::finishOpening(session_, built_); }

VideoChannel& ExportFrame::channel() const {
    if (channel_ == nullptr) throw AIKException("Invalid channelID");
    return *channel_;
}

ChannelRegistry& ExportFrame::registry() {
    if (built_) session_->build();
    return session_->registry();
}

void ExportFrame::openChannel(std::uint64_t handle) { session_->open(handle); }

void ExportFrame::closeChannel(std::uint64_t handle) { session_->close(handle); }

vaxo::tools::logging::Logger* ExportFrame::logger() const {
    return session_ != nullptr ? session_->logger() : nullptr;
}

void ExportFrame::require(const void* pointer, const char* text) {
    if (pointer == nullptr) throw AIKException(text);
}

void ExportFrame::copyText(char* destination, const char* text) {
    // Example: a 300-character text copies 255 characters and puts the NUL at index 255, so the
    // destination needs 256 bytes, as the descriptor's name fields have.
    const std::size_t length = std::min(std::strlen(text), kMaxHostText);
    std::memcpy(destination, text, length);
    destination[length] = '\0';
}

// Whether the export's traces are written: on every call, so the record is built elsewhere.
bool ExportFrame::tracing() const noexcept {
    vaxo::tools::logging::Logger* logger = this->logger();
    try {
        return logger != nullptr && logger->isEnabled(kTrace);
    } catch (...) {
        return false;
    }
}

void ExportFrame::writeTrace(const char* what, const std::int32_t* status) noexcept {
    quietly([&] {
        vaxo::tools::logging::Logger* logger = this->logger();
        if (status == nullptr) {
            VAXO_LOG_AT(logger, kTrace, kSourceFile, sourceLine_, what << " " << exportName_);
        } else {
            VAXO_LOG_AT(logger, kTrace, kSourceFile, sourceLine_,
                        what << " " << exportName_ << ": " << *status);
        }
    });
}

void ExportFrame::onPending(const Pending& pending) noexcept {
    // The status stays 0 for a Pending; only the result code marks it.
    if (acqResult_ != nullptr) *acqResult_ = kResultPending;
    quietly([&] {
        if (auto* logger = this->logger()) {
            VAXO_LOG_SHORT(logger, kError, exportName_ << " panding: " << pending.what());
        }
    });
}

void ExportFrame::onFailure(const char* text) noexcept {
    if (acqResult_ != nullptr) *acqResult_ = kResultFailed;
    // errstr may be null here when beginOpening fails before runHeld has checked it.
    if (errstr_ != nullptr) copyText(errstr_, text);
    quietly([&] {
        if (auto* logger = this->logger()) {
            VAXO_LOG_SHORT(logger, kError, exportName_ << " exception: " << text);
        }
    });
}
