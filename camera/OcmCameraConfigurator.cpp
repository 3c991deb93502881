/*
 * Serves one named parameter of the selected camera as text. Each read fetches the typed value
 * through the GenICam library and copies it into the caller's buffer; each write converts the
 * caller's text to the type and sets it. Every operation first takes the parameter name, then the
 * selected camera, which it holds until the call returns. Any nonzero status becomes an
 * AIKException.
 */
#include "camera/OcmCameraConfigurator.h"

#include "camera/OcmCamera.h"
#include "camera/OcmError.h"
#include "camera/OcmLibrary.h"
#include "errors/AIKException.h"

namespace {
void check(std::int32_t status) {
    if (status != 0) camera::throwOcmError(status);
}
}  // namespace

std::shared_ptr<OcmCamera> OcmCameraConfigurator::ocmCamera() const {
    // The cast yields null both when camera() gives null and when the selected camera is of
    // another kind; either way the call fails.
    auto selected = std::dynamic_pointer_cast<OcmCamera>(camera());
    if (!selected) throw AIKException("The selected camera is not a GenICam camera.");
    return selected;
}

void OcmCameraConfigurator::readString(char* buffer) {
    const std::string name = parameterName();
    const auto selected = ocmCamera();
    char place[kStringReadSize] = {};
    // value starts at the zeroed place, so a success that leaves it untouched copies empty text.
    const char* value = place;
    check(camera::Ocm_getStringValue(selected->handle(), name.c_str(), &value));
    copyText(buffer, value);
}

void OcmCameraConfigurator::writeString(const char* text) {
    const std::string name = parameterName();
    const auto selected = ocmCamera();
    check(camera::Ocm_setStringValue(selected->handle(), name.c_str(), text));
}

void OcmCameraConfigurator::readInteger(char* buffer) {
    const std::string name = parameterName();
    const auto selected = ocmCamera();
    std::int64_t value = 0;
    check(camera::Ocm_getIntegerValue(selected->handle(), name.c_str(), &value));
    copyInteger(buffer, value);
}

void OcmCameraConfigurator::writeInteger(const char* text) {
    const std::string name = parameterName();
    const auto selected = ocmCamera();
    // The text is converted before the library is called; the camera is reached only if the
    // conversion returns.
    const std::int64_t value = parseInteger(text);
    check(camera::Ocm_setIntegerValue(selected->handle(), name.c_str(), value));
}

void OcmCameraConfigurator::readFloat(char* buffer) {
    const std::string name = parameterName();
    const auto selected = ocmCamera();
    double value = 0.0;
    check(camera::Ocm_getFloatValue(selected->handle(), name.c_str(), &value));
    copyFloat(buffer, value);
}

void OcmCameraConfigurator::writeFloat(const char* text) {
    const std::string name = parameterName();
    const auto selected = ocmCamera();
    const double value = parseFloat(text);
    check(camera::Ocm_setFloatValue(selected->handle(), name.c_str(), value));
}

void OcmCameraConfigurator::readBoolean(char* buffer) {
    const std::string name = parameterName();
    const auto selected = ocmCamera();
    std::int32_t value = 0;
    check(camera::Ocm_getBooleanValue(selected->handle(), name.c_str(), &value));
    // Any nonzero value the library writes is copied as true.
    copyBoolean(buffer, value != 0);
}

void OcmCameraConfigurator::writeBoolean(const char* text) {
    const std::string name = parameterName();
    const auto selected = ocmCamera();
    const bool value = parseBoolean(text);
    check(camera::Ocm_setBooleanValue(selected->handle(), name.c_str(), value ? 1 : 0));
}

void OcmCameraConfigurator::readEnumeration(char* buffer) {
    const std::string name = parameterName();
    const auto selected = ocmCamera();
    char place[kStringReadSize] = {};
    // As in readString, entry starts at the zeroed place, so a success that leaves it untouched
    // copies empty text.
    const char* entry = place;
    check(camera::Ocm_getEnumerationValue(selected->handle(), name.c_str(), &entry));
    copyText(buffer, entry);
}

void OcmCameraConfigurator::writeEnumeration(const char* text) {
    const std::string name = parameterName();
    const auto selected = ocmCamera();
    check(camera::Ocm_setEnumerationValue(selected->handle(), name.c_str(), text));
}

void OcmCameraConfigurator::executeCommand() {
    const std::string name = parameterName();
    const auto selected = ocmCamera();
    // A command carries no value: only the parameter name reaches the library.
    check(camera::Ocm_executeCommand(selected->handle(), name.c_str()));
}
