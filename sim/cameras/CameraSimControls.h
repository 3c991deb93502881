#pragma once

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "sim/cameras/CameraMachine.h"
#include "sim/cameras/SimCamera.h"

namespace camsim {

// The test controls both simulated camera libraries offer (their *_sim.h), for the library's
// exports by name to forward to. Library is the library's process-wide state (a
// SimCameraLibrary: instance(), mutex(), calls(), machine(), statuses()); every control runs under
// its lock and answers the library's own status codes.
template <typename Library>
class CameraSimControls {
  public:
    // Runs a control under the library's lock; an exception becomes the library's internal error.
    template <typename Body>
    static std::int32_t run(Body&& body) {
        Library& library = Library::instance();
        std::lock_guard<std::mutex> lock(library.mutex());
        try {
            return body(library);
        } catch (...) {
            return library.statuses().internal;
        }
    }

    // Hands a text out NUL-terminated into buffer of *length bytes; *length becomes the size with
    // the NUL, or the size needed when the buffer is missing or too small.
    static std::int32_t copyText(const Library& library, const std::string& text, char* buffer,
                                 std::uint32_t* length) {
        if (length == nullptr) return library.statuses().invalidArgument;
        const std::uint32_t needed = static_cast<std::uint32_t>(text.size() + 1);
        if (buffer == nullptr || *length < needed) {
            *length = needed;
            return library.statuses().notEnoughMemory;
        }
        std::memcpy(buffer, text.c_str(), needed);
        *length = needed;
        return library.statuses().ok;
    }

    // notInjectable, when given, names an operation that is recorded but cannot be made to fail.
    static std::int32_t injectFailure(const char* operation, std::int32_t status,
                                      std::int32_t always, const char* notInjectable = nullptr) {
        return run([&](Library& library) -> std::int32_t {
            if (operation != nullptr && notInjectable != nullptr &&
                std::strcmp(operation, notInjectable) == 0) {
                return library.statuses().invalidArgument;
            }
            return library.calls().inject(operation, status, always != 0)
                       ? library.statuses().ok
                       : library.statuses().invalidArgument;
        });
    }

    static void clearInjections() {
        run([](Library& library) -> std::int32_t {
            library.calls().clearInjections();
            return library.statuses().ok;
        });
    }

    // Faults from 0 (none) up to lastFault are the library's.
    static std::int32_t setCameraFault(std::uint32_t board, std::uint32_t port,
                                       std::uint32_t camera, std::int32_t fault,
                                       std::int32_t lastFault) {
        return run([&](Library& library) -> std::int32_t {
            SimCamera* simCamera = library.machine().camera(board, port, camera);
            if (simCamera == nullptr || fault < 0 || fault > lastFault) {
                return library.statuses().invalidArgument;
            }
            simCamera->fault = static_cast<CameraFault>(fault);
            return library.statuses().ok;
        });
    }

    static void reset() {
        run([](Library& library) -> std::int32_t {
            library.reset();
            return library.statuses().ok;
        });
    }

    // Counts is the library's live counts record: the handles that own cameras (ownerHandles of
    // the library), camera handles, connected and acquiring cameras.
    template <typename Counts>
    static std::int32_t liveCounts(Counts* counts, std::size_t (Library::*ownerHandles)() const) {
        return run([&](Library& library) -> std::int32_t {
            if (counts == nullptr) return library.statuses().invalidArgument;
            *counts = Counts{(library.*ownerHandles)(), library.cameraHandles(), 0, 0};
            library.machine().forEachCamera([&](const SimCamera& camera) {
                counts->connectedCameras += camera.connected ? 1 : 0;
                counts->acquiringCameras += camera.acquiring ? 1 : 0;
            });
            return library.statuses().ok;
        });
    }

    static std::int32_t cameraCount(std::uint32_t board, std::uint32_t port) {
        return run([&](Library& library) -> std::int32_t {
            BoardCameras* cameras = library.machine().board(board);
            if (cameras == nullptr || port >= cameras->ports.size()) {
                return library.statuses().invalidPort;
            }
            return static_cast<std::int32_t>(cameras->ports[port].size());
        });
    }

    // Runs read on the camera, which must exist (else the library's invalid argument).
    template <typename Read>
    static std::int32_t onCamera(std::uint32_t board, std::uint32_t port, std::uint32_t camera,
                                 Read&& read) {
        return run([&](Library& library) -> std::int32_t {
            SimCamera* simCamera = library.machine().camera(board, port, camera);
            if (simCamera == nullptr) return library.statuses().invalidArgument;
            return read(library, *simCamera);
        });
    }

    static std::int32_t getParameter(std::uint32_t board, std::uint32_t port, std::uint32_t camera,
                                     const char* name, char* buffer, std::uint32_t* length) {
        return onCamera(board, port, camera, [&](Library& library, SimCamera& simCamera) {
            if (name == nullptr) return library.statuses().invalidArgument;
            const CameraParameter* parameter = simCamera.parameter(name);
            if (parameter == nullptr) return library.statuses().unknownParameter;
            return copyText(library, parameter->valueText(), buffer, length);
        });
    }

    static const char* operationName(std::int32_t index) {
        Library& library = Library::instance();
        std::lock_guard<std::mutex> lock(library.mutex());
        return library.calls().name(index);
    }

    static std::int64_t callCount(const char* operation) {
        Library& library = Library::instance();
        std::lock_guard<std::mutex> lock(library.mutex());
        const std::int64_t count = library.calls().callCount(operation);
        return count < 0 ? std::int64_t{library.statuses().invalidArgument} : count;
    }

    static std::int32_t lastArguments(const char* operation, std::int64_t* values,
                                      std::int32_t capacity) {
        return run([&](Library& library) -> std::int32_t {
            const int count = library.calls().lastArguments(operation, values, capacity);
            if (count == -1) return library.statuses().invalidArgument;
            return count < 0 ? library.statuses().notDiscovered : count;
        });
    }

    static std::int32_t lastText(const char* operation, char* buffer, std::uint32_t* length) {
        return run([&](Library& library) -> std::int32_t {
            std::string text;
            if (!library.calls().lastText(operation, text)) {
                return library.statuses().invalidArgument;
            }
            return copyText(library, text, buffer, length);
        });
    }
};

}  // namespace camsim
