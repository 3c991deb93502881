/*
 * Builds the boards file that the camera tests load into the simulated machine, and gives a host's
 * view of a feature container. cameraBoards returns JSON text with one GigE board and one GenICam
 * board. The feature helpers take a container and a feature name and pass straight through to its
 * read, write, execute and availability calls. readFeature copies the result out of a fixed
 * 256-byte buffer, and availableFeatures walks the container by index.
 */
#include "tests/camera/CameraTestBoards.h"

#include <algorithm>

namespace vaxo::test {

std::string cameraBoards() {
    // A 300-character value for camera A's DeviceDescription, longer than the 256-byte buffer
    // readFeature reads into; its maxLength of 400 admits it.
    const std::string longText(300, 'x');
    return R"({"timestampFrequency": 1000000000, "boards": [
  {"index": 0, "type": 2897, "name": "Orvex VX-GEV Quad", "shortName": "VX-GEV4",
   "information": "GigE board", "cameraPortCount": 4,
   "cameras": [
     {"port": 0, "name": "Lynx A", "serialNumber": "A-1", "parameters": [
       {"name": "Gain", "type": "integer", "value": 5, "min": 0, "max": 48},
       {"name": "ExposureTime", "type": "float", "value": 1234.5678, "min": 10, "max": 1000000},
       {"name": "ReverseX", "type": "boolean", "value": false},
       {"name": "DeviceUserID", "type": "string", "value": "cam-a", "maxLength": 400},
       {"name": "DeviceDescription", "type": "string", "value": ")" +
           longText + R"(", "maxLength": 400},
       {"name": "PixelFormat", "type": "enumeration", "entries": ["Mono8", "Mono12"]},
       {"name": "UserSetLoad", "type": "command"}]},
     {"port": 1, "name": "Lynx B0"}, {"port": 1, "name": "Lynx B1"},
     {"port": 1, "name": "Lynx B2"},
     {"port": 3, "name": "Lynx D"}]},
  {"index": 1, "type": 1873, "name": "Orvex VX-CXP Quad", "shortName": "VX-CXP4",
   "information": "GenICam board", "cameraPortCount": 3,
   "cameras": [
     {"port": 0, "name": "Cx A", "parameters": [
       {"name": "Gain", "type": "integer", "value": 5, "min": 0, "max": 48},
       {"name": "ExposureTime", "type": "float", "value": 0.000123456789, "min": 0, "max": 1},
       {"name": "ReverseX", "type": "boolean", "value": true},
       {"name": "DeviceUserID", "type": "string", "value": "cx-a"},
       {"name": "PixelFormat", "type": "enumeration", "entries": ["Mono8", "Mono12"],
        "value": "Mono12"},
       {"name": "UserSetLoad", "type": "command"}]},
     {"port": 2, "name": "Cx C"}]}]})";
}

std::string readFeature(const FeatureContainer& features, const std::string& name) {
    char buffer[256];
    // Filling with 0x7f instead of zeros means a read that writes no terminator leaves no
    // accidental end of string. The conversion below needs read to end its text with a null within
    // the 256 bytes.
    std::fill(buffer, buffer + sizeof(buffer), '\x7f');
    features.read(name, buffer);
    return std::string(buffer);
}

void writeFeature(const FeatureContainer& features, const std::string& name,
                  const std::string& text) {
    features.write(name, text.c_str());
}

void executeFeature(const FeatureContainer& features, const std::string& name) {
    features.execute(name);
}

bool isAvailable(const FeatureContainer& features, const std::string& name) {
    // The pointer from getFeature by name is used unchecked, so the name must exist in the
    // container.
    return features.getFeature(name)->isAvailable();
}

std::string availableFeatures(const FeatureContainer& features) {
    std::string names;
    // Walking by index gives the names in container order, and skipping unavailable features
    // before the separator is added leaves no double blanks.
    for (unsigned i = 0; i < features.count(); ++i) {
        auto feature = features.getFeature(i);
        if (!feature->isAvailable()) continue;
        if (!names.empty()) names += ' ';
        names += feature->getName();
    }
    return names;
}

}  // namespace vaxo::test
