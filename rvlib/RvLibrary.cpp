/*
 * Loads the frame-grabber library at run time and exports its C functions as forwarding stubs. One
 * X-macro list produces both the operation enum and the matching table of symbol names, so an
 * operation's index finds its name. Binding loads "rvlib5" and fills an atomic table of entry
 * addresses. Each stub fetches its entry, binding first while the table is unbound, and calls it.
 * When the entry is missing, the stub returns a fixed fallback: null for functions that return
 * pointers, RV_ERR_LIBRARY_NOT_LOADED otherwise. A non-null Rv_InitEx entry serves as the flag
 * that the table is bound.
 */
#include "rvlib/RvLibrary.h"

#include <atomic>
#include <memory>

#include "platform/RuntimeRoot.h"

// Every library operation the adapter binds, in one list.
#define VAXO_RV_OPERATIONS(X)                                                                      \
    X(Rv_InitLibraries)                                                                            \
    X(Rv_FreeLibraries) X(Rv_InitEx) X(Rv_InitConfigEx) X(Rv_FreeGrabber) X(Rv_getBoardType)       \
        X(Rv_getBoardNameByType) X(Rv_getSystemInformation) X(Rv_getParameter) X(Rv_setParameter)  \
            X(Rv_getParameterWithType) X(Rv_setParameterWithType) X(Rv_getParameterEx)             \
                X(Rv_getParameterIdByName) X(Rv_getParameterProperty) X(Rv_getParameterPropertyEx) \
                    X(Rv_getLastErrorNumber) X(Rv_AllocMemHead) X(Rv_AddMem) X(Rv_DelMem)          \
                        X(Rv_FreeMemHead) X(Rv_registerApcHandler) X(Rv_AcquireEx)                 \
                            X(Rv_stopAcquireEx) X(Rv_getImageEx) X(Rv_getImagePtrEx)               \
                                X(Rv_getStatusEx) X(Rv_setStatusEx)

namespace rvlib {
namespace {

// Enumerators follow the list order, and operationCount equals the number of operations, which
// sizes both tables.
enum Operation : int {
#define VAXO_RV_ENUM(name) op_##name,
    VAXO_RV_OPERATIONS(VAXO_RV_ENUM)
#undef VAXO_RV_ENUM
        operationCount
};

// Each name is the stringified macro argument, so the symbol is looked up under exactly the
// exported name.
const char* const operationNames[operationCount] = {
#define VAXO_RV_NAME(name) #name,
    VAXO_RV_OPERATIONS(VAXO_RV_NAME)
#undef VAXO_RV_NAME
};

// The entry table. Two threads binding at once both write the same addresses; atomics keep that
// well-defined. Entries are never cleared.
std::atomic<void*> entries[operationCount];

// The entry of an operation, binding the library first while it is unbound.
template <typename Function>
Function entry(Operation operation) {
    // Binding here passes no directory; if binding fails the entry stays null, and the caller
    // falls back to its missing answer.
    if (!isBound()) bindRvLibrary(nullptr);
    return reinterpret_cast<Function>(entries[operation].load(std::memory_order_acquire));
}

}  // namespace

// This pairs with the release store of Rv_InitEx in bindRvLibrary, so a thread that sees true also
// sees every other entry.
bool isBound() { return entries[op_Rv_InitEx].load(std::memory_order_acquire) != nullptr; }

// Returns RV_ERR_LIBRARY_NOT_LOADED only when the module cannot be loaded; otherwise it returns 0,
// and a symbol that comes back null leaves its stub answering with the fallback.
int bindRvLibrary(const char* directory) {
    std::unique_ptr<vaxo::templates::platform::SharedLibrary> library =
        vaxo::templates::platform::loadRuntimeLibrary("rvlib5", directory);
    if (!library) return RV_ERR_LIBRARY_NOT_LOADED;
    // Rv_InitEx marks the table as bound, so it is stored last.
    for (int operation = operationCount - 1; operation >= 0; --operation) {
        if (operation == op_Rv_InitEx) continue;
        // Release stores ensure that a thread which acquires the Rv_InitEx entry sees the entries
        // written before it.
        entries[operation].store(library->symbol(operationNames[operation]),
                                 std::memory_order_release);
    }
    entries[op_Rv_InitEx].store(library->symbol("Rv_InitEx"), std::memory_order_release);
    // The object goes, the module stays loaded for the life of the process.
    return 0;
}

}  // namespace rvlib

namespace {
// The answer of an operation whose entry is missing.
constexpr int kNotLoaded = RV_ERR_LIBRARY_NOT_LOADED;
}  // namespace

// The macro declares a local named function, so it is used once per stub body. decltype of the
// exported function gives the loaded symbol the stub's own signature.
#define VAXO_RV_CALL(name, missing, ...)                               \
    auto function = rvlib::entry<decltype(&::name)>(rvlib::op_##name); \
    return function != nullptr ? function(__VA_ARGS__) : missing

extern "C" {

// This stub skips entry() so that the first binding uses the caller's directory; once the table is
// bound, the directory only reaches the library's own function.
int Rv_InitLibraries(const char* directory) {
    if (!rvlib::isBound()) rvlib::bindRvLibrary(directory);
    auto function = reinterpret_cast<decltype(&::Rv_InitLibraries)>(
        rvlib::entries[rvlib::op_Rv_InitLibraries].load(std::memory_order_acquire));
    return function != nullptr ? function(directory) : kNotLoaded;
}

// With nothing to return, a missing entry makes this stub do nothing.
void Rv_FreeLibraries(void) {
    auto function = rvlib::entry<decltype(&::Rv_FreeLibraries)>(rvlib::op_Rv_FreeLibraries);
    if (function != nullptr) function();
}

// Pointer-returning stubs answer null when the library is absent.
RvGrabber* Rv_InitEx(const char* appletFile, unsigned int boardIndex, int flags) {
    VAXO_RV_CALL(Rv_InitEx, nullptr, appletFile, boardIndex, flags);
}

RvGrabber* Rv_InitConfigEx(const char* configFile, unsigned int boardIndex, int flags) {
    VAXO_RV_CALL(Rv_InitConfigEx, nullptr, configFile, boardIndex, flags);
}

int Rv_FreeGrabber(RvGrabber* grabber) { VAXO_RV_CALL(Rv_FreeGrabber, kNotLoaded, grabber); }

int Rv_getBoardType(int boardIndex) { VAXO_RV_CALL(Rv_getBoardType, kNotLoaded, boardIndex); }

const char* Rv_getBoardNameByType(int boardType, int shortName) {
    VAXO_RV_CALL(Rv_getBoardNameByType, nullptr, boardType, shortName);
}

int Rv_getSystemInformation(RvGrabber* grabber, int selector, int propertyId, int argument,
                            char* buffer, unsigned int* bufferLength) {
    VAXO_RV_CALL(Rv_getSystemInformation, kNotLoaded, grabber, selector, propertyId, argument,
                 buffer, bufferLength);
}

int Rv_getParameter(RvGrabber* grabber, int parameter, void* value, unsigned int dma) {
    VAXO_RV_CALL(Rv_getParameter, kNotLoaded, grabber, parameter, value, dma);
}

int Rv_setParameter(RvGrabber* grabber, int parameter, const void* value, unsigned int dma) {
    VAXO_RV_CALL(Rv_setParameter, kNotLoaded, grabber, parameter, value, dma);
}

int Rv_getParameterWithType(RvGrabber* grabber, int parameter, void* value, unsigned int port,
                            int type) {
    VAXO_RV_CALL(Rv_getParameterWithType, kNotLoaded, grabber, parameter, value, port, type);
}

int Rv_setParameterWithType(RvGrabber* grabber, int parameter, const void* value, unsigned int dma,
                            int type) {
    VAXO_RV_CALL(Rv_setParameterWithType, kNotLoaded, grabber, parameter, value, dma, type);
}

int Rv_getParameterEx(RvGrabber* grabber, int parameter, void* value, unsigned int dma,
                      RvMemHead* memHead, int64_t bufferNumber) {
    VAXO_RV_CALL(Rv_getParameterEx, kNotLoaded, grabber, parameter, value, dma, memHead,
                 bufferNumber);
}

int Rv_getParameterIdByName(RvGrabber* grabber, const char* name) {
    VAXO_RV_CALL(Rv_getParameterIdByName, kNotLoaded, grabber, name);
}

int Rv_getParameterProperty(RvGrabber* grabber, int parameter, int property, char* buffer,
                            int* bufferLength) {
    VAXO_RV_CALL(Rv_getParameterProperty, kNotLoaded, grabber, parameter, property, buffer,
                 bufferLength);
}

int Rv_getParameterPropertyEx(RvGrabber* grabber, int parameter, int property, unsigned int dma,
                              char* buffer, int* bufferLength) {
    VAXO_RV_CALL(Rv_getParameterPropertyEx, kNotLoaded, grabber, parameter, property, dma, buffer,
                 bufferLength);
}

int Rv_getLastErrorNumber(RvGrabber* grabber) {
    VAXO_RV_CALL(Rv_getLastErrorNumber, kNotLoaded, grabber);
}

RvMemHead* Rv_AllocMemHead(RvGrabber* grabber, size_t totalSize, int64_t bufferCount) {
    VAXO_RV_CALL(Rv_AllocMemHead, nullptr, grabber, totalSize, bufferCount);
}

int Rv_AddMem(RvGrabber* grabber, void* buffer, size_t size, int64_t bufferIndex,
              RvMemHead* memHead) {
    VAXO_RV_CALL(Rv_AddMem, kNotLoaded, grabber, buffer, size, bufferIndex, memHead);
}

int Rv_DelMem(RvGrabber* grabber, RvMemHead* memHead, int64_t bufferIndex) {
    VAXO_RV_CALL(Rv_DelMem, kNotLoaded, grabber, memHead, bufferIndex);
}

int Rv_FreeMemHead(RvGrabber* grabber, RvMemHead* memHead) {
    VAXO_RV_CALL(Rv_FreeMemHead, kNotLoaded, grabber, memHead);
}

int Rv_registerApcHandler(RvGrabber* grabber, unsigned int dma, const RvApcControl* control,
                          int flags) {
    VAXO_RV_CALL(Rv_registerApcHandler, kNotLoaded, grabber, dma, control, flags);
}

int Rv_AcquireEx(RvGrabber* grabber, unsigned int dma, int64_t frameCount, int mode,
                 RvMemHead* memHead) {
    VAXO_RV_CALL(Rv_AcquireEx, kNotLoaded, grabber, dma, frameCount, mode, memHead);
}

int Rv_stopAcquireEx(RvGrabber* grabber, unsigned int dma, RvMemHead* memHead, int flags) {
    VAXO_RV_CALL(Rv_stopAcquireEx, kNotLoaded, grabber, dma, memHead, flags);
}

// The int fallback widens to int64_t here, as it also does for Rv_getStatusEx.
int64_t Rv_getImageEx(RvGrabber* grabber, int selector, int64_t pictureNumber, unsigned int dma,
                      unsigned int timeout, RvMemHead* memHead) {
    VAXO_RV_CALL(Rv_getImageEx, kNotLoaded, grabber, selector, pictureNumber, dma, timeout,
                 memHead);
}

// Returns null when the library is absent, the same value as an image pointer that cannot be had.
void* Rv_getImagePtrEx(RvGrabber* grabber, int64_t pictureNumber, unsigned int dma,
                       RvMemHead* memHead) {
    VAXO_RV_CALL(Rv_getImagePtrEx, nullptr, grabber, pictureNumber, dma, memHead);
}

int64_t Rv_getStatusEx(RvGrabber* grabber, int selector, int64_t value, unsigned int dma,
                       RvMemHead* memHead) {
    VAXO_RV_CALL(Rv_getStatusEx, kNotLoaded, grabber, selector, value, dma, memHead);
}

int Rv_setStatusEx(RvGrabber* grabber, int selector, int64_t value, unsigned int dma,
                   RvMemHead* memHead) {
    VAXO_RV_CALL(Rv_setStatusEx, kNotLoaded, grabber, selector, value, dma, memHead);
}

}  // extern "C"
