#pragma once

#include <memory>

#include "features/FeatureContainer.h"
#include "features/ProxyFeature.h"
#include "features/StringFeature.h"

class DmaPort;

// Read and write access by name to any frame-grabber parameter of one DMA channel: the host
// writes the parameter name into "RvFeatureKey", then reads or writes the value as text through
// "RvStringValue", "RvIntValue" or "RvFloatValue", whichever matches the parameter's type.
// Runs on the host threads that call the feature entry points; a write holds the control lock of
// the port's applet process, so that it cannot slip between a start's look at the geometry and
// the acquisition that start begins.
class RvConfigurator {
  public:
    static std::shared_ptr<RvConfigurator> create();
    RvConfigurator();
    virtual ~RvConfigurator() = default;
    RvConfigurator(const RvConfigurator&) = delete;
    RvConfigurator& operator=(const RvConfigurator&) = delete;

    void setDmaPort(std::weak_ptr<DmaPort> dmaPort);
    std::shared_ptr<FeatureContainer> features() const { return features_; }

    // The library's id of the parameter named by "RvFeatureKey", and its library value type.
    int parameterId() const;
    int parameterType() const;

    virtual void readString(char* out);
    virtual void writeString(const char* text);
    virtual void readInt(char* out);
    virtual void writeInt(const char* text);
    virtual void readFloat(char* out);
    virtual void writeFloat(const char* text);

  private:
    std::shared_ptr<DmaPort> port() const;
    // Lets the library write the parameter's value as text into the host's buffer.
    void readValue(char* out);
    template <typename T>
    void writeTyped(const char* text, int type);

    std::shared_ptr<FeatureContainer> features_;
    std::shared_ptr<StringFeature> key_;
    std::shared_ptr<ProxyFeature> stringValue_;
    std::shared_ptr<ProxyFeature> intValue_;
    std::shared_ptr<ProxyFeature> floatValue_;
    std::weak_ptr<DmaPort> dmaPort_;
};
