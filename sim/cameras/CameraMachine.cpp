/*
 * Builds the simulated camera layout from the boards file's JSON. Each board entry gets its port
 * list and port faults, and each camera entry becomes a SimCamera with parsed parameters, pushed
 * onto its port in file order. parse turns every JSON library error into std::runtime_error, so
 * callers catch one type. load finds the file through RVSIM_CONFIG or the runtime root and falls
 * back to an empty machine on any failure. board and camera then look up the live state by index
 * and return null for anything absent.
 */
#include "sim/cameras/CameraMachine.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "sim/rvlib5/SystemServices.h"

namespace camsim {

namespace {

// "name" and "type" are required and throw when missing. The parameter starts as a command, so the
// switch only replaces it for kinds that carry a value.
CameraParameter parseParameter(const nlohmann::json& entry) {
    const std::string name = entry.at("name").get<std::string>();
    CameraParameter parameter = CameraParameter::command(name);
    switch (CameraParameter::kindFromText(entry.at("type").get<std::string>())) {
        case CameraParameter::Kind::Integer:
            parameter = CameraParameter::integer(
                name, entry.value("value", std::int64_t{0}),
                entry.value("min", std::numeric_limits<std::int64_t>::min()),
                entry.value("max", std::numeric_limits<std::int64_t>::max()));
            break;
        case CameraParameter::Kind::Float:
            parameter =
                CameraParameter::floating(name, entry.value("value", 0.0),
                                          entry.value("min", -1e300), entry.value("max", 1e300));
            break;
        case CameraParameter::Kind::Boolean:
            parameter = CameraParameter::boolean(name, entry.value("value", false));
            break;
        case CameraParameter::Kind::String:
            parameter = CameraParameter::string(name, entry.value("value", std::string()),
                                                entry.value("maxLength", std::size_t{255}));
            break;
        case CameraParameter::Kind::Enumeration: {
            auto entries = entry.at("entries").get<std::vector<std::string>>();
            // An empty list is refused because the default value is the first entry. A given
            // "value" is stored without checking it against the entries.
            if (entries.empty()) throw std::runtime_error(name + ": an enumeration needs entries");
            parameter =
                CameraParameter::enumeration(name, entries, entry.value("value", entries.front()));
            break;
        }
        case CameraParameter::Kind::Command:
            break;
    }
    // This runs after the switch, so every kind, commands included, takes the "writable" flag,
    // which defaults to true.
    parameter.setWritable(entry.value("writable", true));
    return parameter;
}

}  // namespace

CameraFault CameraMachine::faultFromText(const std::string& text) {
    if (text == "none") return CameraFault::None;
    if (text == "cannotFetch") return CameraFault::CannotFetch;
    if (text == "cannotConnect") return CameraFault::CannotConnect;
    if (text == "noInfo") return CameraFault::NoInfo;
    if (text == "nullId") return CameraFault::NullId;
    if (text == "nullName") return CameraFault::NullName;
    throw std::runtime_error("unknown camera fault \"" + text + "\"");
}

PortFault CameraMachine::portFaultFromText(const std::string& text) {
    if (text == "none") return PortFault::None;
    if (text == "discoveryFails") return PortFault::DiscoveryFails;
    if (text == "negativeCount") return PortFault::NegativeCount;
    throw std::runtime_error("unknown port fault \"" + text + "\"");
}

CameraMachine CameraMachine::parse(const std::string& text) {
    CameraMachine machine;
    try {
        const nlohmann::json document = nlohmann::json::parse(text);
        for (const auto& entry : document.at("boards")) {
            const unsigned index = entry.at("index").get<unsigned>();
            // A board index listed twice lands on the same entry. resize keeps the cameras of
            // ports that still exist, while assign resets every port fault.
            BoardCameras& board = machine.boards_[index];
            const unsigned portCount = entry.value("cameraPortCount", kDefaultPortCount);
            board.ports.resize(portCount);
            board.portFaults.assign(portCount, PortFault::None);
            for (const auto& camera : entry.value("cameras", nlohmann::json::array())) {
                const unsigned port = camera.at("port").get<unsigned>();
                // Ports count from 0, so with the default 4 ports a camera on port 4 is rejected.
                if (port >= portCount) {
                    throw std::runtime_error("camera port " + std::to_string(port) +
                                             " beyond cameraPortCount");
                }
                std::vector<CameraParameter> parameters;
                for (const auto& parameter : camera.value("parameters", nlohmann::json::array())) {
                    parameters.push_back(parseParameter(parameter));
                }
                auto simCamera = std::make_shared<SimCamera>(
                    camera.at("name").get<std::string>(),
                    camera.value("serialNumber", std::string()),
                    camera.value("actionGroups", kDefaultActionGroups), std::move(parameters));
                simCamera->fault = faultFromText(camera.value("fault", std::string("none")));
                board.ports[port].push_back(simCamera);
            }
            for (const auto& fault : entry.value("portFaults", nlohmann::json::array())) {
                const unsigned port = fault.at("port").get<unsigned>();
                if (port >= portCount) throw std::runtime_error("port fault beyond the ports");
                board.portFaults[port] = portFaultFromText(fault.at("fault").get<std::string>());
            }
        }
    } catch (const nlohmann::json::exception& error) {
        // Only JSON errors such as a missing key, a wrong type or bad syntax are rewrapped. The
        // runtime_errors thrown above pass through unchanged.
        throw std::runtime_error(error.what());
    }
    return machine;
}

CameraMachine CameraMachine::load() {
    using rvsim::SystemServices;
    std::string path = SystemServices::environmentVariable("RVSIM_CONFIG");
    if (path.empty()) {
        // The default boards file of the runtime root: <root>/share/rvsim beside <root>/bin.
        const std::string own = SystemServices::ownLibraryPath();
        // Without the library's own path there is no root to search from, so the machine stays
        // without boards.
        if (own.empty()) return CameraMachine();
        path = SystemServices::pathInFolder(SystemServices::folderOf(SystemServices::folderOf(own)),
                                            "share/rvsim/boards.json");
    }
    std::string text;
    // A file that is missing or unreadable also gives an empty machine rather than an error.
    if (!SystemServices::readFile(path, text)) return CameraMachine();
    try {
        return parse(text);
    } catch (const std::exception&) {
        return CameraMachine();
    }
}

BoardCameras* CameraMachine::board(unsigned index) {
    const auto found = boards_.find(index);
    // The pointer refers into the map, whose elements keep their addresses when other boards are
    // added.
    return found != boards_.end() ? &found->second : nullptr;
}

SimCamera* CameraMachine::camera(unsigned board, unsigned port, unsigned number) {
    BoardCameras* cameras = this->board(board);
    if (cameras == nullptr || port >= cameras->ports.size() ||
        number >= cameras->ports[port].size()) {
        return nullptr;
    }
    // The shared_ptr stays in the port list, so the raw pointer is valid as long as the machine
    // holds the camera.
    return cameras->ports[port][number].get();
}

}  // namespace camsim
