/*
 * Wraps one GigE camera handle: each operation calls the matching library function and turns a
 * nonzero status into an exception. Connection, acquisition, size and parameter reads go to the
 * library, while the reserved setters and parameter setters do nothing. The object owns the handle
 * from construction and frees it in the destructor.
 */
#include "camera/EnxCamera.h"

#include "camera/EnxError.h"
#include "camera/EnxLibrary.h"

namespace {
// Where a string read starts: the library points it at its own text on success.
constexpr std::size_t kStringReadSize = 128;
}  // namespace

EnxCamera::EnxCamera(EnxCameraHandle handle) : handle_(handle) {}

// Runs whether or not connect succeeded. The status of the free is ignored because the destructor
// is noexcept by default, so throwing here would end the program.
EnxCamera::~EnxCamera() { camera::Enx_freeCamera(handle_); }

void EnxCamera::connect() {
    const std::int32_t status = camera::Enx_connectCamera(handle_);
    if (status != 0) camera::throwEnxError(status);
}

void EnxCamera::disconnect() {
    const std::int32_t status = camera::Enx_disconnectCamera(handle_);
    if (status != 0) camera::throwEnxError(status);
}

void EnxCamera::startAcquisition() {
    const std::int32_t status = camera::Enx_startAcquisition(handle_);
    // Acquisition failures and width failures carry the library's description as
    // std::runtime_error; the other calls throw AIKException with only the code.
    if (status != 0) camera::throwEnxDescribed("Enx_startAcquisition failed: ", status);
}

void EnxCamera::stopAcquisition() {
    const std::int32_t status = camera::Enx_stopAcquisition(handle_);
    if (status != 0) camera::throwEnxDescribed("Enx_stopAcquisition failed: ", status);
}

void EnxCamera::setWidth(int width) {
    const std::int32_t status = camera::Enx_setIntegerValue(handle_, "Width", width);
    if (status != 0) camera::throwEnxDescribed("Enx cannot set width: ", status);
}

void EnxCamera::setHeight(int height) {
    const std::int32_t status = camera::Enx_setIntegerValue(handle_, "Height", height);
    if (status != 0) camera::throwEnxError(status);
}

void EnxCamera::setReserved1(unsigned int) {}

void EnxCamera::setReserved2(unsigned int) {}

std::string EnxCamera::name() {
    const EnxCameraInfo* info = camera::Enx_getCameraInfo(handle_);
    // A missing record gives an empty name rather than an exception.
    if (info == nullptr) return std::string();
    // The name lies at byte offset 32 of the record.
    const char* name = reinterpret_cast<const char*>(info) + 32;
    return std::string(name);
}

bool EnxCamera::getBoolean(const std::string& parameter) {
    std::int32_t value = 0;
    const std::int32_t status = camera::Enx_getBooleanValue(handle_, parameter.c_str(), &value);
    if (status != 0) camera::throwEnxError(status);
    // The library reports a boolean as a 32-bit integer, and any nonzero value reads as true.
    return value != 0;
}

std::int64_t EnxCamera::getInteger(const std::string& parameter) {
    std::int64_t value = 0;
    const std::int32_t status = camera::Enx_getIntegerValue(handle_, parameter.c_str(), &value);
    if (status != 0) camera::throwEnxError(status);
    return value;
}

double EnxCamera::getFloat(const std::string& parameter) {
    double value = 0.0;
    const std::int32_t status = camera::Enx_getFloatValue(handle_, parameter.c_str(), &value);
    if (status != 0) camera::throwEnxError(status);
    return value;
}

std::string EnxCamera::getString(const std::string& parameter) {
    // The buffer is zero-filled, so if the library reports success without moving the pointer, the
    // result is an empty string.
    char place[kStringReadSize] = {};
    const char* value = place;
    const std::int32_t status = camera::Enx_getStringValue(handle_, parameter.c_str(), &value);
    if (status != 0) camera::throwEnxError(status);
    // A null pointer from the library also yields an empty string.
    return value != nullptr ? std::string(value) : std::string();
}

void EnxCamera::setBoolean(const std::string&, bool) {}

void EnxCamera::setInteger(const std::string&, std::int64_t) {}

void EnxCamera::setFloat(const std::string&, double) {}

void EnxCamera::setString(const std::string&, const std::string&) {}
