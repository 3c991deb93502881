// The simulator's control interface for tests (rvlib5_sim.h).

#include "sim/include/rvlib5.h"
#include "sim/include/rvlib5_sim.h"
#include "sim/rvlib5/CallRecorder.h"
#include "sim/rvlib5/DmaChannel.h"
#include "sim/rvlib5/Grabber.h"
#include "sim/rvlib5/LiveCounts.h"
#include "sim/rvlib5/ParameterFailures.h"
#include "sim/rvlib5/RvError.h"
#include "sim/rvlib5/RvExport.h"
#include "sim/rvlib5/SimLibrary.h"

namespace {

// Runs an operation on one channel of the grabber loaded on a board, mapping failures to codes.
template <typename Operation>
int onChannel(unsigned int boardIndex, unsigned int dma, Operation&& operation) {
    // An RvError from the board lookup or from the operation is returned as its code. Any other
    // exception becomes RV_ERR_INVALID_PARAMETER.
    try {
        // The shared_ptr keeps the grabber alive for the whole operation, even if another thread
        // frees it at the same time.
        const auto grabber = rvsim::SimLibrary::instance().grabberOnBoard(boardIndex);
        return operation(grabber->channel(dma));
    } catch (const rvsim::RvError& error) {
        return error.code();
    } catch (...) {
        return RV_ERR_INVALID_PARAMETER;
    }
}

}  // namespace

RV_EXPORT int RvSim_injectFailure(const char* operation, int64_t code, int always) {
    // Any nonzero always is passed on as true. The recorder's result is returned unchanged.
    return rvsim::CallRecorder::instance().inject(operation, code, always != 0);
}

RV_EXPORT int RvSim_injectDelay(const char* operation, unsigned int milliseconds) {
    return rvsim::CallRecorder::instance().injectDelay(operation, milliseconds);
}

RV_EXPORT void RvSim_clearInjections(void) {
    rvsim::CallRecorder::instance().clearInjections();
    // Parameter-read failures are kept in a separate registry, so clearing injections must empty
    // both.
    rvsim::ParameterFailures::instance().clear();
}

RV_EXPORT int RvSim_failParameterRead(int parameter, unsigned int port, int anyInput, int32_t input,
                                      int status, int64_t value) {
    // This always reports RV_OK. Any nonzero anyInput is passed on as true.
    rvsim::ParameterFailures::instance().add(parameter, port, anyInput != 0, input, status, value);
    return RV_OK;
}

RV_EXPORT int RvSim_getLiveCounts(RvSimLiveCounts* counts) {
    // The check comes first, so a null pointer is reported before any counter is read.
    if (counts == nullptr) return RV_ERR_INVALID_PARAMETER;
    using rvsim::LiveCounts;
    counts->grabbers = LiveCounts::live(LiveCounts::Kind::Grabber);
    counts->memoryHeads = LiveCounts::live(LiveCounts::Kind::MemoryHead);
    counts->acquisitionThreads = LiveCounts::live(LiveCounts::Kind::AcquisitionThread);
    // The reclaimed figures are the totals that SimLibrary::release adds through
    // LiveCounts::addReclaimed when grabbers are left loaded at the outermost release.
    counts->reclaimedGrabbers = LiveCounts::reclaimedGrabbers();
    counts->reclaimedMemoryHeads = LiveCounts::reclaimedMemoryHeads();
    return RV_OK;
}

RV_EXPORT const char* RvSim_operationName(int index) { return rvsim::CallRecorder::name(index); }

RV_EXPORT int64_t RvSim_callCount(const char* operation) {
    return rvsim::CallRecorder::instance().callCount(operation);
}

RV_EXPORT int RvSim_lastArguments(const char* operation, int64_t* values, int capacity) {
    return rvsim::CallRecorder::instance().lastArguments(operation, values, capacity);
}

RV_EXPORT int RvSim_lastText(const char* operation, char* buffer, unsigned int* length) {
    return rvsim::CallRecorder::instance().lastText(operation, buffer, length);
}

RV_EXPORT int RvSim_setTriggerMode(unsigned int boardIndex, unsigned int dma, int mode) {
    // mode is captured by value, so the lambda does not depend on this call's stack frame.
    return onChannel(boardIndex, dma,
                     [mode](rvsim::DmaChannel& channel) { return channel.setTriggerMode(mode); });
}

RV_EXPORT void RvSim_setDefaultTriggerMode(int mode) {
    // SimLibrary::load passes this value to each Grabber it builds afterwards. Grabbers that are
    // already loaded were built with the earlier value.
    rvsim::SimLibrary::instance().setDefaultTriggerMode(mode);
}

RV_EXPORT int RvSim_trigger(unsigned int boardIndex, unsigned int dma, unsigned int count) {
    return onChannel(boardIndex, dma,
                     [count](rvsim::DmaChannel& channel) { return channel.trigger(count); });
}

RV_EXPORT int RvSim_deliverError(unsigned int boardIndex, unsigned int dma, int64_t code) {
    return onChannel(boardIndex, dma,
                     [code](rvsim::DmaChannel& channel) { return channel.deliverError(code); });
}

RV_EXPORT int RvSim_waitIdle(unsigned int boardIndex, unsigned int dma, unsigned int timeoutMs) {
    return onChannel(boardIndex, dma, [timeoutMs](rvsim::DmaChannel& channel) {
        return channel.waitIdle(timeoutMs);
    });
}

RV_EXPORT int RvSim_getCounters(unsigned int boardIndex, unsigned int dma,
                                RvSimCounters* counters) {
    // The check comes before the lookup, so a null pointer gives RV_ERR_INVALID_PARAMETER even
    // when the board has no grabber.
    if (counters == nullptr) return RV_ERR_INVALID_PARAMETER;
    return onChannel(boardIndex, dma, [counters](rvsim::DmaChannel& channel) {
        *counters = channel.counters();
        return RV_OK;
    });
}

RV_EXPORT int RvSim_boardOfGrabber(RvGrabber* grabber) {
    try {
        // On success the board index itself is the return value. Unlike onChannel, an unexpected
        // exception here is reported as RV_ERR_INVALID_HANDLE.
        return rvsim::SimLibrary::instance().grabber(grabber)->boardIndex();
    } catch (const rvsim::RvError& error) {
        return error.code();
    } catch (...) {
        return RV_ERR_INVALID_HANDLE;
    }
}
