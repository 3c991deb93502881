#pragma once

#include "camera/Camera.h"
#include "sim/include/vaxo_genicam.h"

// A camera reached through the GenICam camera library. The library connects it at detection and
// keeps it connected until the library handle is closed, so connecting, disconnecting, starting,
// stopping and size changes do nothing here. Made by OcmCamPort::detectCameras and owned by the
// port's connection; the handle stays the library's. Host's calling thread only.
class OcmCamera : public Camera {
  public:
    explicit OcmCamera(OcmCameraHandle handle);

    OcmCameraHandle handle() const { return handle_; }

    void connect() override;
    void disconnect() override;
    void startAcquisition() override;
    void stopAcquisition() override;
    void setWidth(int width) override;
    void setHeight(int height) override;
    void setReserved1(unsigned int value) override;
    void setReserved2(unsigned int value) override;
    // The name of the camera's description record; empty when the library gives none.
    std::string name() override;

    bool getBoolean(const std::string& parameter) override;
    std::int64_t getInteger(const std::string& parameter) override;
    double getFloat(const std::string& parameter) override;
    std::string getString(const std::string& parameter) override;
    void setBoolean(const std::string& parameter, bool value) override;
    void setInteger(const std::string& parameter, std::int64_t value) override;
    void setFloat(const std::string& parameter, double value) override;
    void setString(const std::string& parameter, const std::string& value) override;

  private:
    OcmCameraHandle handle_;
};
