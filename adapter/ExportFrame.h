#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "errors/AIKException.h"
#include "errors/Pending.h"

class AdapterSession;
class ChannelRegistry;
class VideoChannel;
namespace vaxo::tools::logging {
class Logger;
}

// The frame every export runs in: entry and exit traces, the errstr check, turning Pending into
// status 0 (result 4096) and any other failure into status 1 with its text in errstr (result
// 8192). No exception leaves it, whatever the work or the logging underneath throws.
//
// The registry and the LogWrap live in the adapter's session between a GetVideoChannel and the
// last ReleaseVideoChannel. A host may still call from another thread while those two run (a
// display thread polling while the job closes), so every export is counted in to the session for
// its whole call, which keeps the registry and so every channel of it; it never waits for
// another export.
class ExportFrame {
  public:
    // sourceLine: the export's own line (__LINE__), which its trace records carry.
    // acqResult: the export's acquisition-result pointer, or null for exports without one.
    ExportFrame(const char* exportName, int sourceLine, char* errstr,
                std::uint32_t* acqResult = nullptr);
    // Counts the export out of its session: the last export out of a released session tears it
    // down, after its exit trace.
    ~ExportFrame();
    ExportFrame(const ExportFrame&) = delete;
    ExportFrame& operator=(const ExportFrame&) = delete;

    // An export on an open channel: work(frame) finds the channel of the handle through
    // frame.channel().
    template <typename Work>
    std::int32_t run(std::uint64_t handle, Work&& work) noexcept {
        holdSession(handle);
        return runHeld(std::forward<Work>(work));
    }

    // GetVideoChannel's frame: the session is made first when none exists, with its LogWrap,
    // and work builds its registry through registry(). A failed call that leaves no channel
    // open tears down again what it built, so that no boards stay behind.
    template <typename Work>
    std::int32_t runOpening(Work&& work) noexcept {
        if (!beginOpening()) return 1;
        const std::int32_t status = runHeld(std::forward<Work>(work));
        finishOpening();
        return status;
    }

    // ReleaseVideoChannel's frame: after the exit trace, the registry and then logging are torn
    // down when no channel is left open and no other export uses them.
    template <typename Work>
    std::int32_t runClosing(std::uint64_t handle, Work&& work) noexcept {
        return run(handle, std::forward<Work>(work));
    }

    // The channel the export's handle had open when the export began, alive for the rest of
    // the call; "Invalid channelID" when it was not open.
    VideoChannel& channel() const;
    // GetVideoChannel's registry, built (with its boards) by the open that made the session.
    ChannelRegistry& registry();
    // Opens or closes a handle of the session's registry (GetVideoChannel, ReleaseVideoChannel).
    void openChannel(std::uint64_t handle);
    void closeChannel(std::uint64_t handle);
    // The interface logger of the session, or null when nothing is traced.
    vaxo::tools::logging::Logger* logger() const;

    // The export's own pointer check: fails with the text when the pointer is null.
    static void require(const void* pointer, const char* text);
    // Copies a text into a host buffer: at most 255 characters and a NUL.
    static void copyText(char* destination, const char* text);

    // The text of a failure that is no std::exception.
    static constexpr const char* kUnknownFailure = "Unknown exception";

  private:
    // The frame itself, with the session held.
    template <typename Work>
    std::int32_t runHeld(Work&& work) noexcept {
        // Decided once, so that every entry trace has its exit trace.
        const bool traced = tracing();
        if (traced) writeTrace("Enter", nullptr);
        std::int32_t status = 0;
        try {
            if (errstr_ == nullptr) throw AIKException("errstr is an invalid pointer.");
            work(*this);
        } catch (const Pending& pending) {
            onPending(pending);
        } catch (const std::exception& failure) {
            onFailure(failure.what());
            status = 1;
        } catch (...) {
            onFailure(kUnknownFailure);
            status = 1;
        }
        if (traced) writeTrace("Leave", &status);
        return status;
    }

    void holdSession(std::uint64_t handle) noexcept;
    // False (with the failure reported) when no session could be had at all.
    bool beginOpening() noexcept;
    void finishOpening() noexcept;
    // Tracing and logging set-up never decide an export's status: what they throw is dropped.
    bool tracing() const noexcept;
    // The trace record "<what> <export>" or, with a status, "<what> <export>: <status>".
    [[gnu::cold]] void writeTrace(const char* what, const std::int32_t* status) noexcept;
    void onPending(const Pending& pending) noexcept;
    void onFailure(const char* text) noexcept;

    const char* exportName_;
    int sourceLine_;
    char* errstr_;
    std::uint32_t* acqResult_;
    // The session the export uses, or null.
    AdapterSession* session_ = nullptr;
    // Whether the export is counted in to session_ (every export but a first open).
    bool counted_ = false;
    // A first open's own new session, until it is published or torn down.
    std::shared_ptr<AdapterSession> built_;
    VideoChannel* channel_ = nullptr;
};
