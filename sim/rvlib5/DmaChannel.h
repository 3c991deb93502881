#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/include/rvlib5.h"
#include "sim/include/rvlib5_sim.h"
#include "sim/rvlib5/ChannelParameters.h"

namespace rvsim {

class FrameGenerator;
class MemoryHead;

// One DMA channel of a loaded applet: its parameters, its callback registration and, while
// acquiring, the acquisition thread that writes frames into the buffers of a memory head.
//
// Threads: host threads call every public operation; the acquisition thread (one per started
// acquisition) runs run() and calls the registered callback with no lock held, so a callback may
// call back into the library, stop included. mutex_ guards every field below it and is taken
// before a memory head's own; cv_ wakes the acquisition thread (stop, trigger, error, parameter
// change, a batch of handed-back buffers) and waitIdle() callers.
class DmaChannel {
  public:
    DmaChannel(int boardIndex, int dmaId, const DmaDescription& dma, double frameRate,
               int appletTriggerMode, int triggerMode, uint64_t timestampFrequency);
    ~DmaChannel();
    DmaChannel(const DmaChannel&) = delete;
    DmaChannel& operator=(const DmaChannel&) = delete;

    int dmaId() const { return dmaId_; }

    // Parameter access (see ChannelParameters); geometry writes fail with
    // RV_ERR_ACQUISITION_RUNNING while acquiring. Throw RvError.
    void read32(int id, void* value) const;
    void write32(int id, const void* value);
    void readTyped(int id, void* value, int type) const;
    void writeTyped(int id, const void* value, int type);
    std::string text(int id) const;
    void writeText(int id, const std::string& text);

    // Null control removes the handler.
    int registerHandler(const RvApcControl* control);
    // frameCount -1: no limit; n > 0: n frames, then the channel stays idle until stopped.
    int start(const std::shared_ptr<MemoryHead>& head, int64_t frameCount);
    // Ends the acquisition into head; returns after the acquisition thread has ended, so no
    // callback runs afterwards. Called from this channel's own callback it returns at once and
    // the thread ends when the callback returns.
    int stop(const MemoryHead* head);
    bool isRunning() const;
    // Ends any acquisition, whatever its head, and joins its thread (the grabber is going away).
    void shutdown();
    // Whether the calling thread is this channel's acquisition thread (inside its callback).
    bool isAcquisitionThread() const;
    int handBack(MemoryHead& head, int64_t index);
    int64_t lostFrames() const;

    // Control interface.
    int setTriggerMode(int mode);
    int trigger(unsigned int count);
    int deliverError(int64_t code);
    int waitIdle(unsigned int timeoutMs);
    RvSimCounters counters() const;

  private:
    using Clock = std::chrono::steady_clock;

    void run(uint64_t runId, std::shared_ptr<MemoryHead> head,
             std::shared_ptr<FrameGenerator> generator, int64_t frameCount);
    void prepare(FrameGenerator& generator) const;  // with mutex_ held
    // Writes "board <b> DMA <d>: cannot play images<detail>" to the simulator's log.
    void logRefusal(const std::string& detail) const;
    uint64_t ticks(Clock::time_point time) const;
    bool idle() const;  // with mutex_ held

    const int boardIndex_;
    const int dmaId_;
    const int appletTriggerMode_;
    const uint64_t timestampFrequency_;

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    ChannelParameters parameters_;
    RvApcControl handler_{};
    bool hasHandler_ = false;
    bool running_ = false;
    uint64_t runId_ = 0;  // the acquisition thread runs while this equals the id it was given
    std::shared_ptr<MemoryHead> head_;  // head of the running acquisition
    uint64_t pendingTriggers_ = 0;
    std::deque<int64_t> pendingErrors_;
    bool busy_ = false;  // the acquisition thread is writing a frame or inside the callback
    bool callbackInFlight_ = false;  // a handler copied under mutex_ is about to run or running
    // Free-running at frame rate 0 with no free buffer, the acquisition thread looks at the ring
    // again at growing intervals, as a board's DMA engine finds handed-back buffers itself, so a
    // hand-back costs no wake-up. starved_: it is waiting so; a hand-back that frees wakeBatch_
    // buffers of its head wakes it at once.
    bool starved_ = false;
    std::size_t wakeBatch_ = 1;
    RvSimCounters counters_{};
    std::thread thread_;
};

}  // namespace rvsim
