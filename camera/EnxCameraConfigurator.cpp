/*
 * Reads, writes and executes the selected camera's parameters through the GigE camera library, as
 * text for the base configurator. Every method follows one pattern. It takes the parameter name,
 * resolves the selected camera as an EnxCamera, makes one library call on its handle and passes
 * the status to check. Reads then give the value to the base's copy helpers to fill the caller's
 * buffer. Writes first turn the caller's text into a value with the base's parse helpers.
 */
#include "camera/EnxCameraConfigurator.h"

#include "camera/EnxCamera.h"
#include "camera/EnxError.h"
#include "camera/EnxLibrary.h"
#include "errors/AIKException.h"

namespace {
// A nonzero status becomes an AIKException with the code text; zero returns normally.
void check(std::int32_t status) {
    if (status != 0) camera::throwEnxError(status);
}
}  // namespace

std::shared_ptr<EnxCamera> EnxCameraConfigurator::enxCamera() const {
    // A null camera and a camera of another kind both give a null cast, so either case throws.
    auto selected = std::dynamic_pointer_cast<EnxCamera>(camera());
    if (!selected) throw AIKException("The selected camera is not a GigE camera.");
    return selected;
}

void EnxCameraConfigurator::readString(char* buffer) {
    const std::string name = parameterName();
    // The camera is held for the call, so it and its handle are not released while the library
    // uses the handle.
    const auto selected = enxCamera();
    // Zero-filled, so a pointer the library leaves untouched reads as empty text.
    char place[kStringReadSize] = {};
    const char* value = place;
    check(camera::Enx_getStringValue(selected->handle(), name.c_str(), &value));
    copyText(buffer, value);
}

void EnxCameraConfigurator::writeString(const char* text) {
    const std::string name = parameterName();
    const auto selected = enxCamera();
    check(camera::Enx_setStringValue(selected->handle(), name.c_str(), text));
}

void EnxCameraConfigurator::readInteger(char* buffer) {
    const std::string name = parameterName();
    const auto selected = enxCamera();
    std::int64_t value = 0;
    check(camera::Enx_getIntegerValue(selected->handle(), name.c_str(), &value));
    copyInteger(buffer, value);
}

void EnxCameraConfigurator::writeInteger(const char* text) {
    const std::string name = parameterName();
    const auto selected = enxCamera();
    const std::int64_t value = parseInteger(text);
    check(camera::Enx_setIntegerValue(selected->handle(), name.c_str(), value));
}

void EnxCameraConfigurator::readFloat(char* buffer) {
    const std::string name = parameterName();
    const auto selected = enxCamera();
    double value = 0.0;
    check(camera::Enx_getFloatValue(selected->handle(), name.c_str(), &value));
    copyFloat(buffer, value);
}

void EnxCameraConfigurator::writeFloat(const char* text) {
    const std::string name = parameterName();
    const auto selected = enxCamera();
    const double value = parseFloat(text);
    check(camera::Enx_setFloatValue(selected->handle(), name.c_str(), value));
}

void EnxCameraConfigurator::readBoolean(char* buffer) {
    const std::string name = parameterName();
    const auto selected = enxCamera();
    std::int32_t value = 0;
    // Read as a 32-bit integer, where any nonzero value copies as true.
    check(camera::Enx_getBooleanValue(selected->handle(), name.c_str(), &value));
    copyBoolean(buffer, value != 0);
}

void EnxCameraConfigurator::writeBoolean(const char* text) {
    const std::string name = parameterName();
    const auto selected = enxCamera();
    const bool value = parseBoolean(text);
    // Sent as 1 or 0.
    check(camera::Enx_setBooleanValue(selected->handle(), name.c_str(), value ? 1 : 0));
}

void EnxCameraConfigurator::readEnumeration(char* buffer) {
    const std::string name = parameterName();
    const auto selected = enxCamera();
    char place[kStringReadSize] = {};
    const char* entry = place;
    // An enumeration travels as the name of its entry, read and written as text.
    check(camera::Enx_getEnumerationValue(selected->handle(), name.c_str(), &entry));
    copyText(buffer, entry);
}

void EnxCameraConfigurator::writeEnumeration(const char* text) {
    const std::string name = parameterName();
    const auto selected = enxCamera();
    check(camera::Enx_setEnumerationValue(selected->handle(), name.c_str(), text));
}

void EnxCameraConfigurator::executeCommand() {
    const std::string name = parameterName();
    const auto selected = enxCamera();
    check(camera::Enx_executeCommand(selected->handle(), name.c_str()));
}
