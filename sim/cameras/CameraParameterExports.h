/*
 * Each export wraps its work in Guard::run. Guard::run records the call with the handle, name and
 * pointer arguments as integer addresses and the name as text, then runs a lambda on the library.
 * Checks run in a fixed order: first a null output or input pointer, then inside onParameter the
 * null name, the handle's connection through connectedCamera, the parameter lookup and finally the
 * typed access. library.statuses().of maps the resulting Access to the library's code. Text writes
 * replace the recorded text with "name=value". Text reads copy the value into a per-handle store,
 * so the returned pointer outlives the call.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "sim/cameras/CameraParameter.h"
#include "sim/cameras/SimCamera.h"

namespace camsim {

// The operations both simulated camera libraries offer on the parameters of a connected camera:
// typed reads and writes by name and commands, each run inside the library's export guard and
// recorded under the library's own operation. Guard is the library's CameraExportGuard, Library
// its process-wide state (a SimCameraLibrary) and CameraHandle its camera handle type.
template <typename Guard, typename Library, typename CameraHandle>
class CameraParameterExports {
  public:
    static std::int32_t setInteger(int operation, CameraHandle camera, const char* name,
                                   std::int64_t value) {
        // The written integer is itself logged as an argument, so tests can read it back with
        // lastArguments.
        return Guard::template run<std::int32_t>(
            operation, {address(camera), address(name), value}, name,
            [&](Library& library) -> std::int32_t {
                return onParameter(library, camera, name, [&](CameraParameter& parameter) {
                    return parameter.setInteger(value);
                });
            });
    }

    static std::int32_t getInteger(int operation, CameraHandle camera, const char* name,
                                   std::int64_t* value) {
        return Guard::template run<std::int32_t>(
            operation, {address(camera), address(name), address(value)}, name,
            [&](Library& library) -> std::int32_t {
                // A null output is refused before the camera is looked up, so it answers
                // invalidArgument even for a dead handle.
                if (value == nullptr) return library.statuses().invalidArgument;
                return onParameter(library, camera, name, [&](CameraParameter& parameter) {
                    return parameter.getInteger(*value);
                });
            });
    }

    static std::int32_t setBoolean(int operation, CameraHandle camera, const char* name,
                                   std::int32_t value) {
        return Guard::template run<std::int32_t>(
            operation, {address(camera), address(name), value}, name,
            [&](Library& library) -> std::int32_t {
                return onParameter(library, camera, name, [&](CameraParameter& parameter) {
                    // Any nonzero value means true, so 2 stores true, and getBoolean gives back 1.
                    return parameter.setBoolean(value != 0);
                });
            });
    }

    static std::int32_t getBoolean(int operation, CameraHandle camera, const char* name,
                                   std::int32_t* value) {
        return Guard::template run<std::int32_t>(
            operation, {address(camera), address(name), address(value)}, name,
            [&](Library& library) -> std::int32_t {
                if (value == nullptr) return library.statuses().invalidArgument;
                return onParameter(library, camera, name, [&](CameraParameter& parameter) {
                    bool truth = false;
                    const Access access = parameter.getBoolean(truth);
                    // The output is written only on success, so a failed read leaves the caller's
                    // variable as it was.
                    if (access == Access::Ok) *value = truth ? 1 : 0;
                    return access;
                });
            });
    }

    static std::int32_t setFloat(int operation, CameraHandle camera, const char* name,
                                 double value) {
        return Guard::template run<std::int32_t>(
            operation, {address(camera), address(name), static_cast<std::int64_t>(value)}, name,
            [&](Library& library) -> std::int32_t {
                // This is recorded before the parameter is looked up, so a refused or unknown
                // write still shows name=value. A null name logs as "=value".
                recordWrittenText(library, operation, name, std::to_string(value));
                return onParameter(library, camera, name, [&](CameraParameter& parameter) {
                    return parameter.setFloat(value);
                });
            });
    }

    static std::int32_t getFloat(int operation, CameraHandle camera, const char* name,
                                 double* value) {
        return Guard::template run<std::int32_t>(
            operation, {address(camera), address(name), address(value)}, name,
            [&](Library& library) -> std::int32_t {
                if (value == nullptr) return library.statuses().invalidArgument;
                return onParameter(library, camera, name, [&](CameraParameter& parameter) {
                    return parameter.getFloat(*value);
                });
            });
    }

    static std::int32_t setString(int operation, CameraHandle camera, const char* name,
                                  const char* value) {
        return Guard::template run<std::int32_t>(
            operation, {address(camera), address(name), address(value)}, name,
            [&](Library& library) -> std::int32_t {
                // Checked first, because the value is turned into a std::string both for the log
                // and for setString.
                if (value == nullptr) return library.statuses().invalidArgument;
                recordWrittenText(library, operation, name, value);
                return onParameter(library, camera, name, [&](CameraParameter& parameter) {
                    return parameter.setString(value);
                });
            });
    }

    static std::int32_t getString(int operation, CameraHandle camera, const char* name,
                                  const char** value) {
        return readText(operation, camera, name, value, CameraParameter::Kind::String);
    }

    static std::int32_t setEnumeration(int operation, CameraHandle camera, const char* name,
                                       const char* entry) {
        return Guard::template run<std::int32_t>(
            operation, {address(camera), address(name), address(entry)}, name,
            [&](Library& library) -> std::int32_t {
                if (entry == nullptr) return library.statuses().invalidArgument;
                recordWrittenText(library, operation, name, entry);
                return onParameter(library, camera, name, [&](CameraParameter& parameter) {
                    return parameter.setEntry(entry);
                });
            });
    }

    static std::int32_t getEnumeration(int operation, CameraHandle camera, const char* name,
                                       const char** entry) {
        return readText(operation, camera, name, entry, CameraParameter::Kind::Enumeration);
    }

    static std::int32_t executeCommand(int operation, CameraHandle camera, const char* name) {
        return Guard::template run<std::int32_t>(
            operation, {address(camera), address(name)}, name,
            [&](Library& library) -> std::int32_t {
                // Commands bypass onParameter. The camera executes by name, and its result goes
                // through statuses().of like any parameter access.
                if (name == nullptr) return library.statuses().invalidArgument;
                SimCamera* simCamera = nullptr;
                // A nonzero status from connectedCamera is answered as it is; 0 means simCamera
                // has been set.
                if (const std::int32_t status = library.connectedCamera(camera, simCamera)) {
                    return status;
                }
                return library.statuses().of(simCamera->execute(name));
            });
    }

    // Runs an access on a parameter of a connected camera: null name, dead handle, unconnected
    // camera and unknown parameter answer their statuses.
    template <typename Accessor>
    static std::int32_t onParameter(Library& library, CameraHandle handle, const char* name,
                                    Accessor&& access) {
        if (name == nullptr) return library.statuses().invalidArgument;
        SimCamera* camera = nullptr;
        if (const std::int32_t status = library.connectedCamera(handle, camera)) return status;
        CameraParameter* parameter = camera->parameter(name);
        // Unknown names never reach the accessor, so every accessor gets a real parameter.
        if (parameter == nullptr) return library.statuses().unknownParameter;
        return library.statuses().of(access(*parameter));
    }

    static std::int64_t address(const void* pointer) { return Guard::address(pointer); }

  private:
    // Hands out a string or entry value; the text stays valid until the next read of the same
    // parameter through the same handle or the handle's release.
    static std::int32_t readText(int operation, CameraHandle camera, const char* name,
                                 const char** value, CameraParameter::Kind kind) {
        return Guard::template run<std::int32_t>(
            operation, {address(camera), address(name), address(value)}, name,
            [&](Library& library) -> std::int32_t {
                if (value == nullptr) return library.statuses().invalidArgument;
                return onParameter(library, camera, name, [&](CameraParameter& parameter) {
                    const std::string* text = nullptr;
                    // getText accepts both String and Enumeration, so this extra check is what
                    // makes getString on an enumeration answer WrongType.
                    if (parameter.kind() != kind) return Access::WrongType;
                    const Access access = parameter.getText(text);
                    if (access == Access::Ok) {
                        // The store library.camera gives for this handle is keyed by name. A later
                        // read of the same parameter overwrites kept and may move its buffer,
                        // while reads of other names leave it untouched.
                        std::string& kept = library.camera(camera)->texts[name];
                        kept = *text;
                        *value = kept.c_str();
                    }
                    return access;
                });
            });
    }

    // A write of a text records "name=value" as the call's text.
    static void recordWrittenText(Library& library, int operation, const char* name,
                                  const std::string& value) {
        // A null name becomes an empty prefix, so the text still holds the value, for example
        // "=2.750000".
        library.calls().setText(operation, std::string(name != nullptr ? name : "") + "=" + value);
    }
};

}  // namespace camsim
