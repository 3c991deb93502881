#pragma once

#include "camera/Camera.h"
#include "sim/include/enxlib.h"

// A GigE camera reached through the GigE camera library's camera handle. Made only by
// EnxCamPort::detectCameras; the port's connection owns it, the configurator and the action
// commands refer to it weakly. Releasing it frees the handle. Host's calling thread only.
class EnxCamera : public Camera {
  public:
    explicit EnxCamera(EnxCameraHandle handle);
    // Frees the handle, connected or not: a disconnected camera's handle is still the library's
    // until it is freed.
    ~EnxCamera() override;

    EnxCameraHandle handle() const { return handle_; }

    void connect() override;
    void disconnect() override;
    void startAcquisition() override;
    void stopAcquisition() override;
    void setWidth(int width) override;
    void setHeight(int height) override;
    void setReserved1(unsigned int value) override;
    void setReserved2(unsigned int value) override;
    // The name of the camera's description record; empty when the library gives no record.
    std::string name() override;

    bool getBoolean(const std::string& parameter) override;
    std::int64_t getInteger(const std::string& parameter) override;
    double getFloat(const std::string& parameter) override;
    std::string getString(const std::string& parameter) override;
    // The GigE camera takes its parameters through the configurator only; these do nothing.
    void setBoolean(const std::string& parameter, bool value) override;
    void setInteger(const std::string& parameter, std::int64_t value) override;
    void setFloat(const std::string& parameter, double value) override;
    void setString(const std::string& parameter, const std::string& value) override;

  private:
    EnxCameraHandle handle_;
};
