#pragma once

#include <cstdint>
#include <exception>
#include <memory>

#include "adapter/AIKException.h"
#include "adapter/Pending.h"

class VideoChannel;

// The frame every export runs in: entry and exit traces, the errstr check, turning Pending into
// status 0 (result 4096) and any other std::exception into status 1 with its text in errstr
// (result 8192). No std::exception leaves it.
class ExportFrame {
  public:
    // acqResult: the export's acquisition-result pointer, or null for exports without one.
    ExportFrame(const char* exportName, char* errstr, std::uint32_t* acqResult = nullptr);

    template <typename Work>
    std::int32_t run(Work&& work) {
        traceEntry();
        std::int32_t status = 0;
        try {
            if (errstr_ == nullptr) throw AIKException("errstr is an invalid pointer.");
            work();
        } catch (const Pending& pending) {
            onPending(pending);
        } catch (const std::exception& failure) {
            onFailure(failure);
            status = 1;
        }
        traceExit(status);
        return status;
    }

    // The export's own pointer check: fails with the text when the pointer is null.
    static void require(const void* pointer, const char* text);
    // The open channel of the handle, held strongly by the caller for the rest of the call.
    static std::shared_ptr<VideoChannel> channel(std::uint64_t handle);
    // Copies a text into a host buffer: at most 255 characters and a NUL.
    static void copyText(char* destination, const char* text);

  private:
    void traceEntry();
    void traceExit(std::int32_t status);
    void onPending(const Pending& pending);
    void onFailure(const std::exception& failure);

    const char* exportName_;
    char* errstr_;
    std::uint32_t* acqResult_;
};
