#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "adapter/LifeLock.h"
#include "errors/AIKException.h"
#include "errors/Pending.h"

class VideoChannel;

// The frame every export runs in: entry and exit traces, the errstr check, turning Pending into
// status 0 (result 4096) and any other failure into status 1 with its text in errstr (result
// 8192). No exception leaves it, whatever the work or the logging underneath throws.
//
// The registry and the LogWrap live between a GetVideoChannel and the last ReleaseVideoChannel.
// A host may still call from another thread while those two run (a display thread polling while
// the job closes), so every export holds the adapter's life lock: shared for the ordinary
// exports, exclusive for the two that create and destroy what the others use.
class ExportFrame {
  public:
    // sourceLine: the export's own line (__LINE__), which its trace records carry.
    // acqResult: the export's acquisition-result pointer, or null for exports without one.
    ExportFrame(const char* exportName, int sourceLine, char* errstr,
                std::uint32_t* acqResult = nullptr);

    template <typename Work>
    std::int32_t run(Work&& work) noexcept {
        std::shared_lock<LifeLock> life(lifeLock());
        return runHeld(std::forward<Work>(work));
    }

    // GetVideoChannel's frame: creates the LogWrap first when none exists. A failed call that
    // leaves no channel open tears down again what it built, so that no boards stay behind.
    template <typename Work>
    std::int32_t runOpening(Work&& work) noexcept {
        std::unique_lock<LifeLock> life(lifeLock());
        openLogging();
        const std::int32_t status = runHeld(std::forward<Work>(work));
        if (status != 0) closeWhenIdle();
        return status;
    }

    // ReleaseVideoChannel's frame: after the exit trace, tears the registry and then logging
    // down when no channel is left open.
    template <typename Work>
    std::int32_t runClosing(Work&& work) noexcept {
        std::unique_lock<LifeLock> life(lifeLock());
        const std::int32_t status = runHeld(std::forward<Work>(work));
        closeWhenIdle();
        return status;
    }

    // The export's own pointer check: fails with the text when the pointer is null.
    static void require(const void* pointer, const char* text);
    // The open channel of the handle, held strongly by the caller for the rest of the call.
    static std::shared_ptr<VideoChannel> channel(std::uint64_t handle);
    // Copies a text into a host buffer: at most 255 characters and a NUL.
    static void copyText(char* destination, const char* text);

    // The text of a failure that is no std::exception.
    static constexpr const char* kUnknownFailure = "Unknown exception";

  private:
    // The frame itself, with the life lock already held in the mode the export needs.
    template <typename Work>
    std::int32_t runHeld(Work&& work) noexcept {
        traceEntry();
        std::int32_t status = 0;
        try {
            if (errstr_ == nullptr) throw AIKException("errstr is an invalid pointer.");
            work();
        } catch (const Pending& pending) {
            onPending(pending);
        } catch (const std::exception& failure) {
            onFailure(failure.what());
            status = 1;
        } catch (...) {
            onFailure(kUnknownFailure);
            status = 1;
        }
        traceExit(status);
        return status;
    }

    static LifeLock& lifeLock();
    // Tracing and logging set-up never decide an export's status: what they throw is dropped.
    void traceEntry() noexcept;
    void traceExit(std::int32_t status) noexcept;
    void onPending(const Pending& pending) noexcept;
    void onFailure(const char* text) noexcept;
    static void openLogging() noexcept;
    // Destroys the registry and then the LogWrap when no channel is open.
    static void closeWhenIdle() noexcept;

    const char* exportName_;
    int sourceLine_;
    char* errstr_;
    std::uint32_t* acqResult_;
};
