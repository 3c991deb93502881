/*
 * Keeps the simulated vaxo_genicam library's state: one record per opened board and one per
 * fetched port, each handed out as a raw pointer that is itself the handle. open ties a handle to
 * the board of the given grabber, as the frame-grabber simulator reports it, and allows one handle
 * per board. The machine is re-read only when no handle is open. A handle must be discovered
 * before portCount or fetchCamera succeed. fetchCamera makes at most one record per port and
 * registers it with the base class; close and reset delete the records.
 */
#include "sim/vaxo_genicam/OcmSimLibrary.h"

#include <memory>

#include "sim/include/rvlib5_sim.h"

namespace ocmsim {

namespace {

// The names match the Operation enum in OcmSimLibrary.h position by position: Open is 0 and
// "Ocm_open", GetEnumerationValue is 17 and the last of the 18 names.
std::vector<std::string> operationNames() {
    return {"Ocm_open",
            "Ocm_close",
            "Ocm_discover",
            "Ocm_getCameraInfo",
            "Ocm_connectCamera",
            "Ocm_getPortCount",
            "Ocm_getCamera",
            "Ocm_setIntegerValue",
            "Ocm_getIntegerValue",
            "Ocm_setBooleanValue",
            "Ocm_getBooleanValue",
            "Ocm_setFloatValue",
            "Ocm_getFloatValue",
            "Ocm_setStringValue",
            "Ocm_getStringValue",
            "Ocm_setEnumerationValue",
            "Ocm_executeCommand",
            "Ocm_getEnumerationValue"};
}

}  // namespace

// C++ initialises the function-local static once, on the first call, even when several threads
// call at the same time.
OcmSimLibrary& OcmSimLibrary::instance() {
    // Never destroyed: exports may run while the process exits.
    static OcmSimLibrary* library = new OcmSimLibrary();
    return *library;
}

OcmSimLibrary::OcmSimLibrary() : SimCameraLibrary(operationNames(), kStatuses) {}

std::int32_t OcmSimLibrary::open(RvGrabber* grabber, OcmLibraryHandle* handle) {
    // The null handle pointer is refused before the grabber is looked up.
    if (handle == nullptr) return OCM_ERR_INVALID_ARGUMENT;
    // The frame-grabber library this one is linked against tells the grabber's board.
    const int boardIndex = RvSim_boardOfGrabber(grabber);
    // A negative board index is refused as an invalid grabber.
    if (boardIndex < 0) return OCM_ERR_INVALID_GRABBER;
    // Re-reading only when no handle is open keeps the machine fixed while any handle refers to
    // its boards; after reset, libraries_ is empty, so the next open re-reads.
    if (libraries_.empty()) reloadMachine();
    if (machine().board(static_cast<unsigned>(boardIndex)) == nullptr) return OCM_ERR_OPEN_FAILED;
    // There is at most one handle per board: a second open of board 0 while the first is open
    // fails with OCM_ERR_OPEN_FAILED.
    for (const OcmLibraryRecord* open : libraries_) {
        if (open->boardIndex == static_cast<unsigned>(boardIndex)) return OCM_ERR_OPEN_FAILED;
    }
    // The unique_ptr frees the record if the insert throws; after release, the caller's handle
    // owns it until close or reset deletes it.
    auto record = std::make_unique<OcmLibraryRecord>();
    record->boardIndex = static_cast<unsigned>(boardIndex);
    libraries_.insert(record.get());
    *handle = record.release();
    return OCM_OK;
}

std::int32_t OcmSimLibrary::close(OcmLibraryHandle handle) {
    // Membership is checked before any use, so a closed or unknown pointer gives
    // OCM_ERR_INVALID_HANDLE without being dereferenced.
    OcmLibraryRecord* record = library(handle);
    if (record == nullptr) return OCM_ERR_INVALID_HANDLE;
    while (!record->cameras.empty()) releaseCamera(record->cameras.begin()->second);
    libraries_.erase(record);
    delete record;
    return OCM_OK;
}

OcmLibraryRecord* OcmSimLibrary::library(OcmLibraryHandle handle) {
    // Only the pointer value is compared; the record is not read.
    return libraries_.count(handle) != 0 ? handle : nullptr;
}

std::int32_t OcmSimLibrary::portCount(OcmLibraryRecord& library) {
    if (!library.discovered) return OCM_ERR_NOT_DISCOVERED;
    // The board is not null-checked here because open proved it exists, and the machine is not
    // re-read while this handle is open.
    return static_cast<std::int32_t>(machine().board(library.boardIndex)->ports.size());
}

std::int32_t OcmSimLibrary::fetchCamera(OcmLibraryRecord& library, std::uint32_t port,
                                        OcmCameraHandle* handle) {
    if (handle == nullptr) return OCM_ERR_INVALID_ARGUMENT;
    const std::int32_t count = portCount(library);
    // A negative count is an error code, such as OCM_ERR_NOT_DISCOVERED, and is passed on
    // unchanged.
    if (count < 0) return count;
    // With 2 ports, port 2 and above give OCM_ERR_INVALID_PORT.
    if (port >= static_cast<std::uint32_t>(count)) return OCM_ERR_INVALID_PORT;
    // The library offers the first camera of each port.
    camsim::SimCamera* camera = machine().camera(library.boardIndex, port, 0);
    if (camera == nullptr || camera->fault == camsim::CameraFault::CannotFetch) {
        return OCM_ERR_NO_CAMERA;
    }
    // A port already fetched returns the same handle, so repeated fetches of the same port share
    // one record.
    const auto found = library.cameras.find(port);
    if (found != library.cameras.end()) {
        *handle = found->second;
        return OCM_OK;
    }
    auto record = std::make_unique<OcmCameraRecord>();
    record->library = &library;
    record->port = port;
    record->camera = camera;
    // For example, board 1 and port 2 give "vaxo-gc:1:2".
    record->id = "vaxo-gc:" + std::to_string(library.boardIndex) + ":" + std::to_string(port);
    record->vendor = "Orvex";
    // The record goes into both the library's map and the base class, and releaseCamera undoes
    // both.
    library.cameras[port] = record.get();
    addCamera(record.get());
    *handle = record.release();
    return OCM_OK;
}

const OcmCameraInfo* OcmSimLibrary::describe(OcmCameraRecord& record) {
    const camsim::CameraFault fault = record.camera->fault;
    if (fault == camsim::CameraFault::NoInfo) return nullptr;
    // The info is rebuilt on every call, so a fault set after an earlier call shows in the next
    // one; the id and vendor pointers point into strings owned by the record.
    record.info.id = fault == camsim::CameraFault::NullId ? nullptr : record.id.c_str();
    record.info.name =
        fault == camsim::CameraFault::NullName ? nullptr : record.camera->name().c_str();
    record.info.vendor = record.vendor.c_str();
    record.info.serialNumber = record.camera->serialNumber().c_str();
    return &record.info;
}

void OcmSimLibrary::releaseCamera(OcmCameraRecord* record) {
    // The entry leaves the library's map before the record is handed to forgetCamera.
    record->library->cameras.erase(record->port);
    forgetCamera(record);
}

void OcmSimLibrary::reset() {
    // Library records are deleted directly rather than through close, so no releaseCamera runs per
    // camera; the camera records are left to forgetAll.
    for (OcmLibraryRecord* record : libraries_) delete record;
    libraries_.clear();
    forgetAll();
}

}  // namespace ocmsim
