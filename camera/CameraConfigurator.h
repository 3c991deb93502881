#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "features/FeatureContainer.h"
#include "features/ProxyFeature.h"
#include "features/StringFeature.h"

class Camera;

// Access by name to any parameter of the selected camera: the host writes the parameter name
// into "CameraFeatureKey", then reads or writes the value as text through the value feature of
// its type, or executes a camera command through "CameraCommand". This base owns the seven
// features, the weak reference to the camera and the text conversions; the kind supplies the
// library calls. Made by the camera connector, which enables it while a camera is selected.
// Runs on the host's calling thread; no lock (the connector's callers serialise).
class CameraConfigurator {
  public:
    virtual ~CameraConfigurator();
    CameraConfigurator(const CameraConfigurator&) = delete;
    CameraConfigurator& operator=(const CameraConfigurator&) = delete;

    std::shared_ptr<FeatureContainer> features() const { return features_; }
    void enable();
    void disable();
    // The camera the value features address from now on; held weakly.
    void setCamera(std::weak_ptr<Camera> camera);

    virtual void readString(char* buffer) = 0;
    virtual void writeString(const char* text) = 0;
    virtual void readInteger(char* buffer) = 0;
    virtual void writeInteger(const char* text) = 0;
    virtual void readFloat(char* buffer) = 0;
    virtual void writeFloat(const char* text) = 0;
    virtual void readBoolean(char* buffer) = 0;
    virtual void writeBoolean(const char* text) = 0;
    virtual void readEnumeration(char* buffer) = 0;
    virtual void writeEnumeration(const char* text) = 0;
    virtual void executeCommand() = 0;

    // Size of the place a library string read starts at.
    static constexpr std::size_t kStringReadSize = 128;

  protected:
    CameraConfigurator();

    // The text of "CameraFeatureKey".
    std::string parameterName() const;
    // The selected camera; fails with AIKException when none was set or it has been released
    // (after a failed detection), so that nothing touches a released camera.
    std::shared_ptr<Camera> camera() const;

    // Host text to value; text that does not parse fails with AIKException
    // "Value cannot be parsed". Leading blanks are skipped and trailing characters ignored.
    static std::int64_t parseInteger(const char* text);
    static double parseFloat(const char* text);
    // Exactly "True" or "False".
    static bool parseBoolean(const char* text);
    // Value to host text: at most 255 characters and a NUL into the host's 256-byte buffer.
    static void copyInteger(char* buffer, std::int64_t value);
    // Six significant digits, the stream's default format.
    static void copyFloat(char* buffer, double value);
    static void copyBoolean(char* buffer, bool value);
    static void copyText(char* buffer, const char* text);

  private:
    std::shared_ptr<FeatureContainer> features_;
    std::shared_ptr<StringFeature> key_;
    std::shared_ptr<ProxyFeature> stringValue_;
    std::shared_ptr<ProxyFeature> integerValue_;
    std::shared_ptr<ProxyFeature> floatValue_;
    std::shared_ptr<ProxyFeature> booleanValue_;
    std::shared_ptr<ProxyFeature> enumerationValue_;
    std::shared_ptr<ProxyFeature> command_;
    std::weak_ptr<Camera> camera_;
};
