#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/rvlib5/AppletDescription.h"
#include "sim/rvlib5/FrameGeometry.h"

namespace rvsim {

// The parameters of one DMA channel: the geometry (ids 100 to 700) and the named parameters of
// the simulator, with their library value types and limits. Not synchronised: the owning
// DmaChannel guards it with its mutex. Failures throw RvError.
class ChannelParameters {
  public:
    // Ids of the simulator's named parameters (the geometry uses the rvlib5.h ids).
    enum : int {
        kTriggerMode = 5000,
        kFrameRate = 5001,
        kTimestampOffset = 5002,
        kPatternStep = 5003,
        kChannelLabel = 5004,
        kPayloadSize = 5005,
        kImages = 5006,
        kPictureNumbers = 5007,
    };

    struct Definition {
        int id;
        const char* name;
        int type;  // library value type code (RV_PARAM_*)
        bool writable;
    };

    // Definition of a channel parameter by id or name; null when there is none.
    static const Definition* find(int id);
    static const Definition* find(const std::string& name);

    ChannelParameters(const DmaDescription& dma, double frameRate, int triggerMode);

    // Rv_getParameter / Rv_setParameter: a 32-bit value, or for a string parameter the text
    // pointer itself (write only).
    void read32(int id, void* value) const;
    void write32(int id, const void* value);
    // Rv_getParameterWithType / Rv_setParameterWithType: the value in the given type (a
    // parameter of type 7 also takes type 4; strings are written as a text pointer, type 6).
    void readTyped(int id, void* value, int type) const;
    void writeTyped(int id, const void* value, int type);
    // The value as text (property RV_PROP_VALUE) and writing it from text (configuration files).
    std::string text(int id) const;
    void writeText(int id, const std::string& text);

    FrameGeometry geometry() const { return geometry_; }
    std::size_t payloadSize() const;
    int triggerMode() const { return triggerMode_; }
    double frameRate() const { return frameRate_; }
    int64_t timestampOffset() const { return timestampOffset_; }
    uint64_t patternStep() const { return patternStep_; }
    // The images the channel plays; empty: the test pattern.
    const std::string& images() const { return images_; }
    // Whether frames carry their picture number in their first 8 bytes.
    bool writesPictureNumbers() const {
        return pictureNumbers_ == 1 || (pictureNumbers_ == -1 && images_.empty());
    }

  private:
    using Wide = __int128;

    static const Definition& require(int id);
    Wide integer(int id) const;
    void storeInteger(int id, Wide value);
    void storeDouble(int id, double value);
    void storeString(int id, const char* text);

    FrameGeometry geometry_;
    uint32_t maxWidth_;
    uint32_t maxHeight_;
    int triggerMode_;
    double frameRate_;
    int64_t timestampOffset_ = 0;
    uint64_t patternStep_ = 1;
    std::string channelLabel_;
    std::string images_;
    int pictureNumbers_;
};

}  // namespace rvsim
