#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/cameras/SimCamera.h"

namespace camsim {

// The cameras on the camera ports of one board.
struct BoardCameras {
    std::vector<std::vector<std::shared_ptr<SimCamera>>> ports;  // per port, cameras in order
    std::vector<PortFault> portFaults;                           // one per port
};

// The cameras of the simulated machine, per board index, as the boards file describes them (the
// file the frame-grabber library reads too). Holds their live state; each camera library keeps
// its own machine.
class CameraMachine {
  public:
    static constexpr unsigned kDefaultPortCount = 4;
    static constexpr unsigned kDefaultActionGroups = 4;

    // Parses the boards file text; throws std::runtime_error naming the problem.
    static CameraMachine parse(const std::string& text);
    // The machine of the boards file: RVSIM_CONFIG, else <library folder>/../share/rvsim/
    // boards.json. A file that is missing or malformed means a machine without boards.
    static CameraMachine load();

    // Null for a board the file does not list.
    BoardCameras* board(unsigned index);
    // Null for an unknown board, port or camera number.
    SimCamera* camera(unsigned board, unsigned port, unsigned number);

    template <typename Visit>
    void forEachCamera(Visit&& visit) const {
        for (const auto& board : boards_) {
            for (const auto& port : board.second.ports) {
                for (const auto& camera : port) visit(*camera);
            }
        }
    }

    static CameraFault faultFromText(const std::string& text);
    static PortFault portFaultFromText(const std::string& text);

  private:
    std::map<unsigned, BoardCameras> boards_;
};

}  // namespace camsim
