// The rvlib5 operations. Each export is its body inside ExportGuard::run, which records the
// call, applies injected failures and maps failures to the operation's result.

#include <string>

#include "sim/include/rvlib5.h"
#include "sim/rvlib5/ChannelParameters.h"
#include "sim/rvlib5/ConfigurationFile.h"
#include "sim/rvlib5/DmaChannel.h"
#include "sim/rvlib5/ExportGuard.h"
#include "sim/rvlib5/Grabber.h"
#include "sim/rvlib5/MemoryHead.h"
#include "sim/rvlib5/ParameterFailures.h"
#include "sim/rvlib5/RvExport.h"
#include "sim/rvlib5/SimLibrary.h"

using rvsim::ExportGuard;
using rvsim::Operation;
using rvsim::RvError;
using rvsim::SimLibrary;

namespace {

// Every export reaches the single SimLibrary instance through this helper.
SimLibrary& library() { return SimLibrary::instance(); }

// Holding the returned shared_ptr for the length of an export body keeps the grabber object alive
// while the body uses it.
std::shared_ptr<rvsim::Grabber> grabberOf(RvGrabber* handle) { return library().grabber(handle); }

// Converts a pointer argument into the 64-bit form the guard records alongside integer arguments.
int64_t address(const void* pointer) { return ExportGuard::address(pointer); }

}  // namespace

RV_EXPORT int Rv_InitLibraries(const char* directory) {
    // The directory is recorded both as an address and as text, but initialise itself takes no
    // argument.
    return ExportGuard::run<int>(Operation::InitLibraries, nullptr, {address(directory)}, directory,
                                 [] { return ExportGuard::check(library().initialise()); });
}

RV_EXPORT void Rv_FreeLibraries(void) {
    ExportGuard::run<void>(Operation::FreeLibraries, nullptr, {}, nullptr,
                           [] { library().release(); });
}

RV_EXPORT RvGrabber* Rv_InitEx(const char* appletFile, unsigned int boardIndex, int flags) {
    return ExportGuard::run<RvGrabber*>(Operation::InitEx, nullptr,
                                        {address(appletFile), boardIndex, flags}, appletFile, [&] {
                                            // flags is only recorded. A null file name is rejected
                                            // before load, and the null third argument means no
                                            // configuration values, unlike Rv_InitConfigEx.
                                            if (appletFile == nullptr)
                                                throw RvError(RV_ERR_INVALID_PARAMETER);
                                            return library().load(appletFile, boardIndex, nullptr);
                                        });
}

RV_EXPORT RvGrabber* Rv_InitConfigEx(const char* configFile, unsigned int boardIndex, int flags) {
    return ExportGuard::run<RvGrabber*>(
        Operation::InitConfigEx, nullptr, {address(configFile), boardIndex, flags}, configFile,
        [&] {
            if (configFile == nullptr) throw RvError(RV_ERR_INVALID_PARAMETER);
            // The configuration file supplies both the applet path and the values that load
            // receives.
            const auto configuration = rvsim::ConfigurationFile::load(configFile);
            return library().load(configuration.appletPath, boardIndex, &configuration.values);
        });
}

RV_EXPORT int Rv_FreeGrabber(RvGrabber* grabber) {
    return ExportGuard::run<int>(Operation::FreeGrabber, grabber, {address(grabber)}, nullptr,
                                 [&] { return ExportGuard::check(library().free(grabber)); });
}

RV_EXPORT int Rv_getBoardType(int boardIndex) {
    return ExportGuard::run<int>(Operation::GetBoardType, nullptr, {boardIndex}, nullptr, [&] {
        const rvsim::BoardDescription* board = library().configuration()->board(boardIndex);
        // An index without a board description answers -1 instead of throwing.
        return board != nullptr ? board->type : -1;
    });
}

RV_EXPORT const char* Rv_getBoardNameByType(int boardType, int shortName) {
    return ExportGuard::run<const char*>(
        Operation::GetBoardNameByType, nullptr, {boardType, shortName}, nullptr, [&] {
            for (const auto& board : library().configuration()->boards()) {
                // The first board of that type answers; a nonzero shortName selects its short
                // name, which goes through intern before it is returned. An unknown type throws,
                // unlike Rv_getBoardType's -1.
                if (board.type == boardType) {
                    return library().intern(shortName != 0 ? board.shortName : board.name);
                }
            }
            throw RvError(RV_ERR_INVALID_BOARD);
        });
}

RV_EXPORT int Rv_getSystemInformation(RvGrabber* grabber, int selector, int propertyId,
                                      int argument, char* buffer, unsigned int* bufferLength) {
    return ExportGuard::run<int>(
        Operation::GetSystemInformation, grabber,
        {address(grabber), selector, propertyId, argument, address(buffer), address(bufferLength)},
        nullptr, [&] {
            std::shared_ptr<rvsim::Grabber> loaded;
            // The handle is optional here: only the applet-file selector uses it, so the other
            // selectors work with a null grabber.
            if (grabber != nullptr) loaded = grabberOf(grabber);
            switch (selector) {
                case RV_INFO_TIMESTAMP_FREQUENCY:
                    return ExportGuard::copyText(
                        std::to_string(library().configuration()->timestampFrequency()), buffer,
                        bufferLength);
                case RV_INFO_BOARD_INFORMATION: {
                    // For board information, argument is the board index.
                    const auto* board = library().configuration()->board(argument);
                    if (board == nullptr) throw RvError(RV_ERR_INVALID_BOARD);
                    return ExportGuard::copyText(board->information, buffer, bufferLength);
                }
                case RV_INFO_APPLET_FILE:
                    if (!loaded) throw RvError(RV_ERR_INVALID_HANDLE);
                    return ExportGuard::copyText(loaded->appletPath(), buffer, bufferLength);
                default:
                    throw RvError(RV_ERR_INVALID_PARAMETER);
            }
        });
}

RV_EXPORT int Rv_getParameter(RvGrabber* grabber, int parameter, void* value, unsigned int dma) {
    return ExportGuard::run<int>(Operation::GetParameter, grabber,
                                 {address(grabber), parameter, address(value), dma}, nullptr, [&] {
                                     const auto loaded = grabberOf(grabber);
                                     int status = RV_OK;
                                     // Injected failures are checked before the grabber answers,
                                     // with type RV_PARAM_INT, so an injected value is written as
                                     // 32 bits.
                                     if (rvsim::ParameterFailures::instance().apply(
                                             parameter, dma, value, RV_PARAM_INT, status)) {
                                         return ExportGuard::check(status);
                                     }
                                     loaded->getParameter(parameter, value, dma);
                                     return static_cast<int>(RV_OK);
                                 });
}

RV_EXPORT int Rv_setParameter(RvGrabber* grabber, int parameter, const void* value,
                              unsigned int dma) {
    return ExportGuard::run<int>(
        Operation::SetParameter, grabber, {address(grabber), parameter, address(value), dma},
        nullptr, [&] {
            // Text is recorded only for parameters defined as strings; unknown ids skip recording
            // and go straight to the grabber.
            const auto* definition = rvsim::ChannelParameters::find(parameter);
            if (definition != nullptr && definition->type == RV_PARAM_STRING) {
                rvsim::CallRecorder::instance().setText(Operation::SetParameter,
                                                        static_cast<const char*>(value));
            }
            grabberOf(grabber)->setParameter(parameter, value, dma);
            return RV_OK;
        });
}

RV_EXPORT int Rv_getParameterWithType(RvGrabber* grabber, int parameter, void* value,
                                      unsigned int port, int type) {
    return ExportGuard::run<int>(
        Operation::GetParameterWithType, grabber,
        {address(grabber), parameter, address(value), port, type}, nullptr, [&] {
            const auto loaded = grabberOf(grabber);
            int status = RV_OK;
            // Here the caller's type decides how wide an injected value is written.
            if (rvsim::ParameterFailures::instance().apply(parameter, port, value, type, status)) {
                return ExportGuard::check(status);
            }
            loaded->getParameterWithType(parameter, value, port, type);
            return static_cast<int>(RV_OK);
        });
}

RV_EXPORT int Rv_setParameterWithType(RvGrabber* grabber, int parameter, const void* value,
                                      unsigned int dma, int type) {
    return ExportGuard::run<int>(
        Operation::SetParameterWithType, grabber,
        {address(grabber), parameter, address(value), dma, type}, nullptr, [&] {
            // Unlike Rv_setParameter, the caller's type rather than the parameter's definition
            // decides whether the text is recorded.
            if (type == RV_PARAM_STRING) {
                rvsim::CallRecorder::instance().setText(Operation::SetParameterWithType,
                                                        static_cast<const char*>(value));
            }
            grabberOf(grabber)->setParameterWithType(parameter, value, dma, type);
            return RV_OK;
        });
}

RV_EXPORT int Rv_getParameterEx(RvGrabber* grabber, int parameter, void* value, unsigned int dma,
                                RvMemHead* memHead, int64_t bufferNumber) {
    return ExportGuard::run<int>(
        Operation::GetParameterEx, grabber,
        {address(grabber), parameter, address(value), dma, address(memHead), bufferNumber}, nullptr,
        [&] {
            const auto loaded = grabberOf(grabber);
            // The channel is looked up before the parameter check, so a bad dma takes precedence.
            // Only RV_TIMESTAMP_LONG is supported, and the timestamp is written to value as 64
            // bits after timestampOf's status has been checked.
            loaded->channel(dma);
            if (parameter != RV_TIMESTAMP_LONG || value == nullptr) {
                throw RvError(RV_ERR_INVALID_PARAMETER);
            }
            uint64_t timestamp = 0;
            ExportGuard::check(loaded->head(memHead)->timestampOf(bufferNumber, timestamp));
            *static_cast<uint64_t*>(value) = timestamp;
            return RV_OK;
        });
}

RV_EXPORT int Rv_getParameterIdByName(RvGrabber* grabber, const char* name) {
    return ExportGuard::run<int>(
        Operation::GetParameterIdByName, grabber, {address(grabber), address(name)}, name, [&] {
            // The handle is looked up before name is checked, and the lookup result is not used
            // afterwards.
            grabberOf(grabber);
            if (name == nullptr) throw RvError(RV_ERR_INVALID_PARAMETER);
            const auto* definition = rvsim::ChannelParameters::find(std::string(name));
            if (definition == nullptr) {
                throw RvError(RV_ERR_INVALID_PARAMETER);
            }
            return definition->id;
        });
}

RV_EXPORT int Rv_getParameterProperty(RvGrabber* grabber, int parameter, int property, char* buffer,
                                      int* bufferLength) {
    return ExportGuard::run<int>(
        Operation::GetParameterProperty, grabber,
        {address(grabber), parameter, property, address(buffer), address(bufferLength)}, nullptr,
        [&] {
            const auto loaded = grabberOf(grabber);
            const auto* definition = rvsim::ChannelParameters::find(parameter);
            if (definition == nullptr) throw RvError(RV_ERR_INVALID_PARAMETER);
            switch (property) {
                // RV_PROP_TYPE answers the parameter's type code as decimal text.
                case RV_PROP_TYPE:
                    return ExportGuard::copyText(std::to_string(definition->type), buffer,
                                                 bufferLength);
                case RV_PROP_VALUE:
                    // This variant has no dma argument, so values are read from channel 0.
                    return ExportGuard::copyText(loaded->channel(0).text(parameter), buffer,
                                                 bufferLength);
                default:
                    throw RvError(RV_ERR_INVALID_PARAMETER);
            }
        });
}

RV_EXPORT int Rv_getParameterPropertyEx(RvGrabber* grabber, int parameter, int property,
                                        unsigned int dma, char* buffer, int* bufferLength) {
    return ExportGuard::run<int>(
        Operation::GetParameterPropertyEx, grabber,
        {address(grabber), parameter, property, dma, address(buffer), address(bufferLength)},
        nullptr, [&] {
            const auto loaded = grabberOf(grabber);
            const auto* definition = rvsim::ChannelParameters::find(parameter);
            if (definition == nullptr) throw RvError(RV_ERR_INVALID_PARAMETER);
            // The channel is looked up before the property switch, so a bad dma also fails a type
            // query.
            rvsim::DmaChannel& channel = loaded->channel(dma);
            switch (property) {
                case RV_PROP_TYPE:
                    return ExportGuard::copyText(std::to_string(definition->type), buffer,
                                                 bufferLength);
                case RV_PROP_VALUE:
                    return ExportGuard::copyText(channel.text(parameter), buffer, bufferLength);
                default:
                    throw RvError(RV_ERR_INVALID_PARAMETER);
            }
        });
}

RV_EXPORT int Rv_getLastErrorNumber(RvGrabber* grabber) {
    // The handle is passed only as a recorded argument, not as the guard's grabber, and lastError
    // receives it directly.
    return ExportGuard::run<int>(Operation::GetLastErrorNumber, nullptr, {address(grabber)},
                                 nullptr, [&] { return library().lastError(grabber); });
}

RV_EXPORT RvMemHead* Rv_AllocMemHead(RvGrabber* grabber, size_t totalSize, int64_t bufferCount) {
    return ExportGuard::run<RvMemHead*>(
        Operation::AllocMemHead, grabber,
        {address(grabber), static_cast<int64_t>(totalSize), bufferCount}, nullptr,
        [&] { return grabberOf(grabber)->allocateHead(totalSize, bufferCount); });
}

RV_EXPORT int Rv_AddMem(RvGrabber* grabber, void* buffer, size_t size, int64_t bufferIndex,
                        RvMemHead* memHead) {
    return ExportGuard::run<int>(
        Operation::AddMem, grabber,
        {address(grabber), address(buffer), static_cast<int64_t>(size), bufferIndex,
         address(memHead)},
        nullptr, [&] {
            // Registers buffer at bufferIndex in the head that memHead resolves to on this
            // grabber.
            return ExportGuard::check(
                grabberOf(grabber)->head(memHead)->add(bufferIndex, buffer, size));
        });
}

RV_EXPORT int Rv_DelMem(RvGrabber* grabber, RvMemHead* memHead, int64_t bufferIndex) {
    return ExportGuard::run<int>(
        Operation::DelMem, grabber, {address(grabber), address(memHead), bufferIndex}, nullptr,
        [&] { return ExportGuard::check(grabberOf(grabber)->head(memHead)->remove(bufferIndex)); });
}

RV_EXPORT int Rv_FreeMemHead(RvGrabber* grabber, RvMemHead* memHead) {
    return ExportGuard::run<int>(
        Operation::FreeMemHead, grabber, {address(grabber), address(memHead)}, nullptr,
        [&] { return ExportGuard::check(grabberOf(grabber)->freeHead(memHead)); });
}

RV_EXPORT int Rv_registerApcHandler(RvGrabber* grabber, unsigned int dma,
                                    const RvApcControl* control, int flags) {
    return ExportGuard::run<int>(
        Operation::RegisterApcHandler, grabber, {address(grabber), dma, address(control), flags},
        nullptr, [&] {
            // Handlers are registered per DMA channel.
            return ExportGuard::check(grabberOf(grabber)->channel(dma).registerHandler(control));
        });
}

RV_EXPORT int Rv_AcquireEx(RvGrabber* grabber, unsigned int dma, int64_t frameCount, int mode,
                           RvMemHead* memHead) {
    return ExportGuard::run<int>(
        Operation::AcquireEx, grabber, {address(grabber), dma, frameCount, mode, address(memHead)},
        nullptr, [&] {
            const auto loaded = grabberOf(grabber);
            rvsim::DmaChannel& channel = loaded->channel(dma);
            const auto head = loaded->head(memHead);
            // Only blocking mode is accepted, with frameCount either -1 or positive; 0 and -2 are
            // rejected. The channel and head lookups run first.
            if (mode != RV_ACQ_BLOCKING || frameCount == 0 || frameCount < -1) {
                throw RvError(RV_ERR_INVALID_PARAMETER);
            }
            return ExportGuard::check(channel.start(head, frameCount));
        });
}

RV_EXPORT int Rv_stopAcquireEx(RvGrabber* grabber, unsigned int dma, RvMemHead* memHead,
                               int flags) {
    return ExportGuard::run<int>(Operation::StopAcquireEx, grabber,
                                 {address(grabber), dma, address(memHead), flags}, nullptr, [&] {
                                     const auto loaded = grabberOf(grabber);
                                     rvsim::DmaChannel& channel = loaded->channel(dma);
                                     const auto head = loaded->head(memHead);
                                     // stop receives the raw head pointer, while the local
                                     // shared_ptr keeps the head alive during the call.
                                     return ExportGuard::check(channel.stop(head.get()));
                                 });
}

RV_EXPORT int64_t Rv_getImageEx(RvGrabber* grabber, int selector, int64_t pictureNumber,
                                unsigned int dma, unsigned int timeout, RvMemHead* memHead) {
    return ExportGuard::run<int64_t>(
        Operation::GetImageEx, grabber,
        {address(grabber), selector, pictureNumber, dma, timeout, address(memHead)}, nullptr,
        [&]() -> int64_t {
            const auto loaded = grabberOf(grabber);
            loaded->channel(dma);
            const auto head = loaded->head(memHead);
            // Only buffer-number queries are served, and a negative answer from bufferOf becomes
            // RV_ERR_INVALID_VALUE.
            if (selector != RV_IMAGE_BUFFER_NUMBER) throw RvError(RV_ERR_INVALID_PARAMETER);
            const int64_t buffer = head->bufferOf(pictureNumber);
            if (buffer < 0) throw RvError(RV_ERR_INVALID_VALUE);
            return buffer;
        });
}

RV_EXPORT void* Rv_getImagePtrEx(RvGrabber* grabber, int64_t pictureNumber, unsigned int dma,
                                 RvMemHead* memHead) {
    return ExportGuard::run<void*>(Operation::GetImagePtrEx, grabber,
                                   {address(grabber), pictureNumber, dma, address(memHead)},
                                   nullptr, [&]() -> void* {
                                       const auto loaded = grabberOf(grabber);
                                       loaded->channel(dma);
                                       uint8_t* data = loaded->head(memHead)->dataOf(pictureNumber);
                                       // A picture with no data pointer becomes
                                       // RV_ERR_INVALID_VALUE.
                                       if (data == nullptr) throw RvError(RV_ERR_INVALID_VALUE);
                                       return data;
                                   });
}

RV_EXPORT int64_t Rv_getStatusEx(RvGrabber* grabber, int selector, int64_t value, unsigned int dma,
                                 RvMemHead* memHead) {
    return ExportGuard::run<int64_t>(Operation::GetStatusEx, grabber,
                                     {address(grabber), selector, value, dma, address(memHead)},
                                     nullptr, [&]() -> int64_t {
                                         const auto loaded = grabberOf(grabber);
                                         rvsim::DmaChannel& channel = loaded->channel(dma);
                                         switch (selector) {
                                             case RV_STATUS_LOST_FRAMES:
                                                 // Lost frames come from the channel. The head is
                                                 // looked up only for blocked buffers, so a bad
                                                 // memHead fails only that selector.
                                                 return channel.lostFrames();
                                             case RV_STATUS_BLOCKED_BUFFERS:
                                                 return loaded->head(memHead)->blockedCount();
                                             default:
                                                 throw RvError(RV_ERR_INVALID_PARAMETER);
                                         }
                                     });
}

RV_EXPORT int Rv_setStatusEx(RvGrabber* grabber, int selector, int64_t value, unsigned int dma,
                             RvMemHead* memHead) {
    return ExportGuard::run<int>(Operation::SetStatusEx, grabber,
                                 {address(grabber), selector, value, dma, address(memHead)},
                                 nullptr, [&] {
                                     const auto loaded = grabberOf(grabber);
                                     rvsim::DmaChannel& channel = loaded->channel(dma);
                                     const auto head = loaded->head(memHead);
                                     // Only RV_STATUS_UNBLOCK is accepted. value counts from 1
                                     // while handBack takes value - 1, so value 1 hands back 0.
                                     if (selector != RV_STATUS_UNBLOCK)
                                         throw RvError(RV_ERR_INVALID_PARAMETER);
                                     return ExportGuard::check(channel.handBack(*head, value - 1));
                                 });
}
