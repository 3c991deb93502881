/*
 * Binds the GenICam camera library through one OrdinalLibrary and forwards each of its operations
 * to the ordinal resolved for it. One list of role names and ordinals feeds both the index
 * enumeration and the operation table, so the two stay in the same order. Each wrapper calls
 * through the binding and names the result to give while the library cannot be bound.
 */
#include "camera/OcmLibrary.h"

// Every operation the adapter binds: role name and ordinal, in one list.
// clang-format off
#define VAXO_OCM_OPERATIONS(X)     \
    X(Ocm_open, 1)                 \
    X(Ocm_close, 2)                \
    X(Ocm_discover, 3)             \
    X(Ocm_getPortCount, 25)        \
    X(Ocm_getCamera, 26)           \
    X(Ocm_getCameraInfo, 5)        \
    X(Ocm_connectCamera, 7)        \
    X(Ocm_setIntegerValue, 31)     \
    X(Ocm_getIntegerValue, 32)     \
    X(Ocm_setBooleanValue, 33)     \
    X(Ocm_getBooleanValue, 34)     \
    X(Ocm_setFloatValue, 35)       \
    X(Ocm_getFloatValue, 36)       \
    X(Ocm_setStringValue, 37)      \
    X(Ocm_getStringValue, 38)      \
    X(Ocm_setEnumerationValue, 39) \
    X(Ocm_getEnumerationValue, 43) \
    X(Ocm_executeCommand, 41)
// clang-format on

namespace camera {
namespace {

// Each operation's index is its position in the list, not its ordinal: op_Ocm_open is 0,
// op_Ocm_getPortCount is 3 with ordinal 25, and operationCount ends as 18.
enum Operation : int {
#define VAXO_OCM_ENUM(name, ordinal) op_##name,
    VAXO_OCM_OPERATIONS(VAXO_OCM_ENUM)
#undef VAXO_OCM_ENUM
        operationCount
};

// Row i holds the stringized role name and ordinal of enumerator i, so the index passed to call
// selects the matching ordinal; the name appears in binding errors such as "lacks ordinal 25
// (Ocm_getPortCount)".
const OrdinalLibrary::Operation operations[operationCount] = {
#define VAXO_OCM_ENTRY(name, ordinal) {#name, ordinal},
    VAXO_OCM_OPERATIONS(VAXO_OCM_ENTRY)
#undef VAXO_OCM_ENTRY
};

}  // namespace

// Built on first use as a function-local static, whose initialization C++ makes thread-safe; the
// trailing space in the description lets the path follow it in error text.
OrdinalLibrary& ocmLibrary() {
    static OrdinalLibrary library("The GenICam camera library ", "vaxo_genicam", operations,
                                  operationCount);
    return library;
}

// Binds once; later calls return true at once without loading the library again.
bool bindOcmLibrary(std::string* error) { return ocmLibrary().bind(error); }

// Pastes the operation's name into its function type Ocm_<name>_fn and its index op_Ocm_<name>,
// then returns what call gives: the library's result, or missing while unbound.
#define VAXO_OCM_CALL(name, missing, ...) \
    return ocmLibrary().call<Ocm_##name##_fn>(op_Ocm_##name, missing, __VA_ARGS__)

std::int32_t Ocm_open(RvGrabber* grabber, std::int32_t flags, OcmLibraryHandle* library) {
    VAXO_OCM_CALL(open, kOcmLibraryNotBound, grabber, flags, library);
}

std::int32_t Ocm_close(OcmLibraryHandle library) {
    VAXO_OCM_CALL(close, kOcmLibraryNotBound, library);
}

std::int32_t Ocm_discover(OcmLibraryHandle library, std::int32_t maxCameras, std::int32_t timeoutMs,
                          std::int32_t flags) {
    VAXO_OCM_CALL(discover, kOcmLibraryNotBound, library, maxCameras, timeoutMs, flags);
}

std::int32_t Ocm_getPortCount(OcmLibraryHandle library) {
    VAXO_OCM_CALL(getPortCount, kOcmLibraryNotBound, library);
}

std::int32_t Ocm_getCamera(OcmLibraryHandle library, std::uint32_t port, OcmCameraHandle* camera) {
    VAXO_OCM_CALL(getCamera, kOcmLibraryNotBound, library, port, camera);
}

const OcmCameraInfo* Ocm_getCameraInfo(OcmCameraHandle camera) {
    // The only wrapper whose unbound answer is a null record rather than a status.
    VAXO_OCM_CALL(getCameraInfo, nullptr, camera);
}

std::int32_t Ocm_connectCamera(OcmCameraHandle camera) {
    VAXO_OCM_CALL(connectCamera, kOcmLibraryNotBound, camera);
}

std::int32_t Ocm_setIntegerValue(OcmCameraHandle camera, const char* name, std::int64_t value) {
    VAXO_OCM_CALL(setIntegerValue, kOcmLibraryNotBound, camera, name, value);
}

std::int32_t Ocm_getIntegerValue(OcmCameraHandle camera, const char* name, std::int64_t* value) {
    VAXO_OCM_CALL(getIntegerValue, kOcmLibraryNotBound, camera, name, value);
}

std::int32_t Ocm_setBooleanValue(OcmCameraHandle camera, const char* name, std::int32_t value) {
    VAXO_OCM_CALL(setBooleanValue, kOcmLibraryNotBound, camera, name, value);
}

std::int32_t Ocm_getBooleanValue(OcmCameraHandle camera, const char* name, std::int32_t* value) {
    VAXO_OCM_CALL(getBooleanValue, kOcmLibraryNotBound, camera, name, value);
}

std::int32_t Ocm_setFloatValue(OcmCameraHandle camera, const char* name, double value) {
    VAXO_OCM_CALL(setFloatValue, kOcmLibraryNotBound, camera, name, value);
}

std::int32_t Ocm_getFloatValue(OcmCameraHandle camera, const char* name, double* value) {
    VAXO_OCM_CALL(getFloatValue, kOcmLibraryNotBound, camera, name, value);
}

std::int32_t Ocm_setStringValue(OcmCameraHandle camera, const char* name, const char* value) {
    VAXO_OCM_CALL(setStringValue, kOcmLibraryNotBound, camera, name, value);
}

std::int32_t Ocm_getStringValue(OcmCameraHandle camera, const char* name, const char** value) {
    VAXO_OCM_CALL(getStringValue, kOcmLibraryNotBound, camera, name, value);
}

std::int32_t Ocm_setEnumerationValue(OcmCameraHandle camera, const char* name, const char* entry) {
    VAXO_OCM_CALL(setEnumerationValue, kOcmLibraryNotBound, camera, name, entry);
}

std::int32_t Ocm_getEnumerationValue(OcmCameraHandle camera, const char* name, const char** entry) {
    VAXO_OCM_CALL(getEnumerationValue, kOcmLibraryNotBound, camera, name, entry);
}

std::int32_t Ocm_executeCommand(OcmCameraHandle camera, const char* name) {
    VAXO_OCM_CALL(executeCommand, kOcmLibraryNotBound, camera, name);
}

}  // namespace camera
