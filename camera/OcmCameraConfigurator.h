#pragma once

#include <memory>

#include "camera/CameraConfigurator.h"

class OcmCamera;

// Camera parameters by name for a camera of the GenICam camera library, with the selected
// camera's handle. Made and owned by OcmCameraConnector. Host's calling thread only.
class OcmCameraConfigurator : public CameraConfigurator {
  public:
    OcmCameraConfigurator() = default;

    void readString(char* buffer) override;
    void writeString(const char* text) override;
    void readInteger(char* buffer) override;
    void writeInteger(const char* text) override;
    void readFloat(char* buffer) override;
    void writeFloat(const char* text) override;
    void readBoolean(char* buffer) override;
    void writeBoolean(const char* text) override;
    void readEnumeration(char* buffer) override;
    void writeEnumeration(const char* text) override;
    void executeCommand() override;

  private:
    // The selected camera, held for the duration of one operation.
    std::shared_ptr<OcmCamera> ocmCamera() const;
};
