/*
 * Maps the Camera interface onto handle calls of the GenICam camera library. Connecting,
 * acquisition and size setters do nothing, and name reads the description record. Each typed
 * getter or setter passes the parameter name with its value and turns any nonzero status into an
 * AIKException through check.
 */
#include "camera/OcmCamera.h"

#include "camera/OcmError.h"
#include "camera/OcmLibrary.h"

namespace {

// Where a string read starts: the library points it at its own text on success.
constexpr std::size_t kStringReadSize = 128;

// Zero is the only success status; any other value is thrown as "ocm error code: <status>".
void check(std::int32_t status) {
    if (status != 0) camera::throwOcmError(status);
}

}  // namespace

OcmCamera::OcmCamera(OcmCameraHandle handle) : handle_(handle) {}

void OcmCamera::connect() {}

void OcmCamera::disconnect() {}

void OcmCamera::startAcquisition() {}

void OcmCamera::stopAcquisition() {}

void OcmCamera::setWidth(int) {}

void OcmCamera::setHeight(int) {}

void OcmCamera::setReserved1(unsigned int) {}

void OcmCamera::setReserved2(unsigned int) {}

std::string OcmCamera::name() {
    const OcmCameraInfo* info = camera::Ocm_getCameraInfo(handle_);
    // The library answers null while unbound, so an unbound library gives an empty name rather
    // than an error.
    if (info == nullptr || info->name == nullptr) return std::string();
    return std::string(info->name);
}

bool OcmCamera::getBoolean(const std::string& parameter) {
    std::int32_t value = 0;
    check(camera::Ocm_getBooleanValue(handle_, parameter.c_str(), &value));
    // Any nonzero value the library writes reads as true.
    return value != 0;
}

std::int64_t OcmCamera::getInteger(const std::string& parameter) {
    std::int64_t value = 0;
    check(camera::Ocm_getIntegerValue(handle_, parameter.c_str(), &value));
    return value;
}

double OcmCamera::getFloat(const std::string& parameter) {
    double value = 0.0;
    check(camera::Ocm_getFloatValue(handle_, parameter.c_str(), &value));
    return value;
}

std::string OcmCamera::getString(const std::string& parameter) {
    char place[kStringReadSize] = {};
    const char* value = place;
    check(camera::Ocm_getStringValue(handle_, parameter.c_str(), &value));
    // A null pointer left by the library reads as empty text; a success that leaves value
    // untouched reads the zeroed place, which is also empty.
    return value != nullptr ? std::string(value) : std::string();
}

void OcmCamera::setBoolean(const std::string& parameter, bool value) {
    check(camera::Ocm_setBooleanValue(handle_, parameter.c_str(), value ? 1 : 0));
}

void OcmCamera::setInteger(const std::string& parameter, std::int64_t value) {
    check(camera::Ocm_setIntegerValue(handle_, parameter.c_str(), value));
}

void OcmCamera::setFloat(const std::string& parameter, double value) {
    check(camera::Ocm_setFloatValue(handle_, parameter.c_str(), value));
}

void OcmCamera::setString(const std::string& parameter, const std::string& value) {
    check(camera::Ocm_setStringValue(handle_, parameter.c_str(), value.c_str()));
}
