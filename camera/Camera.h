#pragma once

#include <cstdint>
#include <string>

// One camera found on a camera port, as its camera library reaches it. Made by a port's
// detectCameras() and owned through shared pointers: the port's connection strategy holds it,
// the camera configurator refers to it weakly. Called on the host's calling thread only.
class Camera {
  public:
    Camera() = default;
    // Virtual so that a camera may also be released through this interface.
    virtual ~Camera();
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    virtual void connect() = 0;
    // Called when the connection that holds the camera is released.
    virtual void disconnect() = 0;
    virtual void startAcquisition() = 0;
    virtual void stopAcquisition() = 0;
    virtual void setWidth(int width) = 0;
    virtual void setHeight(int height) = 0;
    virtual void setReserved1(unsigned int value) = 0;
    virtual void setReserved2(unsigned int value) = 0;
    // The name the connector shows in "CameraName".
    virtual std::string name() = 0;

    // Parameter access by name. The host reaches camera parameters through the camera
    // configurator instead, which calls the library with the camera's handle.
    virtual bool getBoolean(const std::string& parameter) = 0;
    virtual std::int64_t getInteger(const std::string& parameter) = 0;
    virtual double getFloat(const std::string& parameter) = 0;
    virtual std::string getString(const std::string& parameter) = 0;
    virtual void setBoolean(const std::string& parameter, bool value) = 0;
    virtual void setInteger(const std::string& parameter, std::int64_t value) = 0;
    virtual void setFloat(const std::string& parameter, double value) = 0;
    virtual void setString(const std::string& parameter, const std::string& value) = 0;
};
