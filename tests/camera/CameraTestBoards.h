#pragma once
// The simulated machine the camera tests run on, and host-style access to a feature container.

#include <memory>
#include <string>

#include "features/FeatureContainer.h"

namespace vaxo::test {

// Board 0 is a GigE board (type 2897) with four camera ports: one camera with parameters of
// every kind on port 0, three cameras on port 1, none on port 2, one on port 3. Board 1 is a
// GenICam board (type 1873) with three ports: cameras on ports 0 and 2, none on port 1.
std::string cameraBoards();

// Applets: four camera ports in one process, and one process without camera ports.
constexpr const char* kFourPortApplet =
    R"({"processes": [{"cameraPorts": 4, "dmas": [{"width": 64, "height": 8}]}]})";
constexpr const char* kNoPortApplet =
    R"({"processes": [{"cameraPorts": 0, "dmas": [{"width": 64, "height": 8}]}]})";
constexpr const char* kThreePortApplet =
    R"({"processes": [{"cameraPorts": 3, "dmas": [{"width": 64, "height": 8}]}]})";

// The host's view: a feature by name, read into a 256-byte buffer.
std::string readFeature(const FeatureContainer& features, const std::string& name);
void writeFeature(const FeatureContainer& features, const std::string& name,
                  const std::string& text);
void executeFeature(const FeatureContainer& features, const std::string& name);
bool isAvailable(const FeatureContainer& features, const std::string& name);
// The names of the available features, in container order, joined by blanks.
std::string availableFeatures(const FeatureContainer& features);

}  // namespace vaxo::test
