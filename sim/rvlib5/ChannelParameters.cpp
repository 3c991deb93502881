/*
 * Holds one DMA channel's settable parameters and serves them through three access paths: raw
 * 32-bit reads and writes, typed reads and writes, and text. Each path looks up a Definition in
 * kCatalog by id through require, checks the caller's type and the writable flag, then converts
 * through Wide into integer() for reads or into storeInteger, storeDouble or storeString for
 * writes. Every range rule lives in the store methods, so a rule added there covers every write
 * path. Failures throw RvError: RV_ERR_INVALID_PARAMETER for an unknown id, a type mismatch or a
 * read-only parameter, and RV_ERR_INVALID_VALUE for a value out of range.
 */
#include "sim/rvlib5/ChannelParameters.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "sim/include/rvlib5.h"
#include "sim/rvlib5/PixelFormat.h"
#include "sim/rvlib5/RvError.h"

namespace rvsim {

namespace {

// Each entry gives id, name, declared type and whether it is writable; PayloadSize is the one
// read-only entry, because it is derived from the geometry.
const ChannelParameters::Definition kCatalog[] = {
    {RV_WIDTH, "Width", RV_PARAM_UINT, true},
    {RV_HEIGHT, "Height", RV_PARAM_UINT, true},
    {RV_XOFFSET, "XOffset", RV_PARAM_UINT, true},
    {RV_YOFFSET, "YOffset", RV_PARAM_UINT, true},
    {RV_FORMAT, "PixelFormat", RV_PARAM_INT, true},
    {ChannelParameters::kTriggerMode, "TriggerMode", RV_PARAM_INT, true},
    {ChannelParameters::kFrameRate, "FrameRate", RV_PARAM_DOUBLE, true},
    {ChannelParameters::kTimestampOffset, "TimestampOffset", RV_PARAM_INT64, true},
    {ChannelParameters::kPatternStep, "PatternStep", RV_PARAM_UINT64, true},
    {ChannelParameters::kChannelLabel, "ChannelLabel", RV_PARAM_STRING, true},
    {ChannelParameters::kPayloadSize, "PayloadSize", RV_PARAM_SIZE_T, false},
    {ChannelParameters::kImages, "Images", RV_PARAM_STRING, true},
    {ChannelParameters::kPictureNumbers, "PictureNumbers", RV_PARAM_INT, true},
};

// Length limits exclude the terminating NUL; the timestamp offset is bounded to plus or minus
// 2^62.
constexpr std::size_t kMaxLabelLength = 255;
constexpr std::size_t kMaxImagesLength = 32767;
constexpr int64_t kMaxTimestampOffset = int64_t{1} << 62;

bool isSigned(int type) { return type == RV_PARAM_INT || type == RV_PARAM_INT64; }

// Value types that are passed the same way: a type-7 parameter is written as type 4.
int passedAs(int type) { return type == RV_PARAM_SIZE_T ? RV_PARAM_UINT64 : type; }

std::string wideText(__int128 value) {
    const bool negative = value < 0;
    // The magnitude is negated in unsigned arithmetic so that the most negative value does not
    // overflow.
    unsigned __int128 magnitude =
        negative ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
    std::string digits;
    // Digits are prepended from the least significant one: 120 gives "0", "20", then "120". The
    // do-while makes 0 give "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    return negative ? "-" + digits : digits;
}

}  // namespace

const ChannelParameters::Definition* ChannelParameters::find(int id) {
    for (const auto& definition : kCatalog) {
        if (definition.id == id) return &definition;
    }
    return nullptr;
}

const ChannelParameters::Definition* ChannelParameters::find(const std::string& name) {
    for (const auto& definition : kCatalog) {
        if (name == definition.name) return &definition;
    }
    return nullptr;
}

// Shared by every access path, so an id missing from kCatalog fails the same way everywhere.
const ChannelParameters::Definition& ChannelParameters::require(int id) {
    const Definition* definition = find(id);
    if (definition == nullptr) throw RvError(RV_ERR_INVALID_PARAMETER);
    return *definition;
}

ChannelParameters::ChannelParameters(const DmaDescription& dma, double frameRate, int triggerMode)
    : geometry_(dma.geometry),
      maxWidth_(dma.maxWidth),
      maxHeight_(dma.maxHeight),
      triggerMode_(triggerMode),
      frameRate_(frameRate),
      images_(dma.images),
      pictureNumbers_(dma.pictureNumbers) {}

std::size_t ChannelParameters::payloadSize() const {
    // Widened to size_t before multiplying so the product of two 32-bit values does not wrap at 32
    // bits: 1024 x 1024 at 2 bytes per pixel gives 2097152.
    return std::size_t{geometry_.width} * geometry_.height *
           PixelFormat::bytesPerPixel(geometry_.format);
}

// Every integer-valued parameter is widened to Wide. FrameRate, ChannelLabel and Images are not
// handled here and throw.
ChannelParameters::Wide ChannelParameters::integer(int id) const {
    switch (id) {
        case RV_WIDTH:
            return geometry_.width;
        case RV_HEIGHT:
            return geometry_.height;
        case RV_XOFFSET:
            return geometry_.xOffset;
        case RV_YOFFSET:
            return geometry_.yOffset;
        case RV_FORMAT:
            return geometry_.format;
        case kTriggerMode:
            return triggerMode_;
        case kTimestampOffset:
            return timestampOffset_;
        case kPatternStep:
            return patternStep_;
        case kPayloadSize:
            return payloadSize();
        case kPictureNumbers:
            return pictureNumbers_;
        default:
            throw RvError(RV_ERR_INVALID_PARAMETER);
    }
}

// The value is range-checked in Wide before any narrowing, so a 64-bit write of 2^32 + 1 to Width
// is rejected instead of truncated to 1.
void ChannelParameters::storeInteger(int id, Wide value) {
    auto inRange = [value](Wide low, Wide high) {
        if (value < low || value > high) throw RvError(RV_ERR_INVALID_VALUE);
    };
    switch (id) {
        case RV_WIDTH:
            inRange(1, maxWidth_);
            geometry_.width = static_cast<uint32_t>(value);
            break;
        case RV_HEIGHT:
            inRange(1, maxHeight_);
            geometry_.height = static_cast<uint32_t>(value);
            break;
        case RV_XOFFSET:
            // Offsets are limited by the sensor size alone, not by the current width or height.
            inRange(0, Wide{maxWidth_} - 1);
            geometry_.xOffset = static_cast<uint32_t>(value);
            break;
        case RV_YOFFSET:
            inRange(0, Wide{maxHeight_} - 1);
            geometry_.yOffset = static_cast<uint32_t>(value);
            break;
        case RV_FORMAT:
            // Bounded to int32 first so that the cast passed to isKnown is exact.
            inRange(INT32_MIN, INT32_MAX);
            if (!PixelFormat::isKnown(static_cast<int>(value))) throw RvError(RV_ERR_INVALID_VALUE);
            geometry_.format = static_cast<int>(value);
            break;
        case kTriggerMode:
            inRange(0, 1);
            triggerMode_ = static_cast<int>(value);
            break;
        case kTimestampOffset:
            inRange(-kMaxTimestampOffset, kMaxTimestampOffset);
            timestampOffset_ = static_cast<int64_t>(value);
            break;
        case kPatternStep:
            inRange(0, 65535);
            patternStep_ = static_cast<uint64_t>(value);
            break;
        case kPictureNumbers:
            inRange(-1, 1);
            pictureNumbers_ = static_cast<int>(value);
            break;
        default:
            throw RvError(RV_ERR_INVALID_PARAMETER);
    }
}

void ChannelParameters::storeDouble(int id, double value) {
    if (id != kFrameRate) throw RvError(RV_ERR_INVALID_PARAMETER);
    // The negated range also rejects NaN.
    if (!(value >= 0.0 && value <= 1e6)) throw RvError(RV_ERR_INVALID_VALUE);
    frameRate_ = value;
}

void ChannelParameters::storeString(int id, const char* text) {
    // Only the two string parameters reach here, and a null pointer is refused before strlen.
    if ((id != kChannelLabel && id != kImages) || text == nullptr) {
        throw RvError(RV_ERR_INVALID_PARAMETER);
    }
    const std::size_t length = std::strlen(text);
    if (length > (id == kImages ? kMaxImagesLength : kMaxLabelLength)) {
        throw RvError(RV_ERR_INVALID_VALUE);
    }
    (id == kImages ? images_ : channelLabel_) = text;
}

// Doubles and strings have no 32-bit form. Wider values pass only when they fit: TimestampOffset 5
// reads, 2^40 throws RV_ERR_INVALID_VALUE, and a PayloadSize above UINT32_MAX fails the same way.
void ChannelParameters::read32(int id, void* value) const {
    const Definition& definition = require(id);
    if (definition.type == RV_PARAM_DOUBLE || definition.type == RV_PARAM_STRING) {
        throw RvError(RV_ERR_INVALID_PARAMETER);
    }
    const Wide current = integer(id);
    if (isSigned(definition.type)) {
        if (current < INT32_MIN || current > INT32_MAX) throw RvError(RV_ERR_INVALID_VALUE);
        const int32_t narrow = static_cast<int32_t>(current);
        std::memcpy(value, &narrow, sizeof narrow);
    } else {
        if (current > UINT32_MAX) throw RvError(RV_ERR_INVALID_VALUE);
        const uint32_t narrow = static_cast<uint32_t>(current);
        std::memcpy(value, &narrow, sizeof narrow);
    }
}

// For a string parameter, value is taken as the text itself, a const char*, not as 4 bytes. Other
// types read 32 bits, signed or unsigned by the declared type, so a 64-bit parameter can be set
// only within 32-bit range.
void ChannelParameters::write32(int id, const void* value) {
    const Definition& definition = require(id);
    if (!definition.writable || definition.type == RV_PARAM_DOUBLE) {
        throw RvError(RV_ERR_INVALID_PARAMETER);
    }
    if (definition.type == RV_PARAM_STRING) {
        storeString(id, static_cast<const char*>(value));
    } else if (isSigned(definition.type)) {
        int32_t narrow;
        std::memcpy(&narrow, value, sizeof narrow);
        storeInteger(id, narrow);
    } else {
        uint32_t narrow;
        std::memcpy(&narrow, value, sizeof narrow);
        storeInteger(id, narrow);
    }
}

// The caller's type must match the declared one, with SIZE_T and UINT64 interchangeable, and
// strings must go through text(). The casts below need no checks because matching types keep
// stored values in range.
void ChannelParameters::readTyped(int id, void* value, int type) const {
    const Definition& definition = require(id);
    if (passedAs(type) != passedAs(definition.type) || type == RV_PARAM_STRING) {
        throw RvError(RV_ERR_INVALID_PARAMETER);
    }
    // FrameRate is the only double parameter, so the type check leaves no other id here.
    if (type == RV_PARAM_DOUBLE) {
        std::memcpy(value, &frameRate_, sizeof frameRate_);
        return;
    }
    const Wide current = integer(id);
    switch (type) {
        case RV_PARAM_INT: {
            const int32_t v = static_cast<int32_t>(current);
            std::memcpy(value, &v, sizeof v);
            break;
        }
        case RV_PARAM_UINT: {
            const uint32_t v = static_cast<uint32_t>(current);
            std::memcpy(value, &v, sizeof v);
            break;
        }
        case RV_PARAM_INT64: {
            const int64_t v = static_cast<int64_t>(current);
            std::memcpy(value, &v, sizeof v);
            break;
        }
        // Covers UINT64 and SIZE_T, both written as a uint64_t.
        default: {
            const uint64_t v = static_cast<uint64_t>(current);
            std::memcpy(value, &v, sizeof v);
            break;
        }
    }
}

void ChannelParameters::writeTyped(int id, const void* value, int type) {
    const Definition& definition = require(id);
    // Unlike write32, a null value is refused here.
    if (passedAs(type) != passedAs(definition.type) || !definition.writable || value == nullptr) {
        throw RvError(RV_ERR_INVALID_PARAMETER);
    }
    switch (type) {
        case RV_PARAM_INT: {
            int32_t v;
            std::memcpy(&v, value, sizeof v);
            storeInteger(id, v);
            break;
        }
        case RV_PARAM_UINT: {
            uint32_t v;
            std::memcpy(&v, value, sizeof v);
            storeInteger(id, v);
            break;
        }
        case RV_PARAM_INT64: {
            int64_t v;
            std::memcpy(&v, value, sizeof v);
            storeInteger(id, v);
            break;
        }
        case RV_PARAM_DOUBLE: {
            double v;
            std::memcpy(&v, value, sizeof v);
            storeDouble(id, v);
            break;
        }
        case RV_PARAM_STRING:
            storeString(id, static_cast<const char*>(value));
            break;
        default: {
            uint64_t v;
            std::memcpy(&v, value, sizeof v);
            storeInteger(id, v);
            break;
        }
    }
}

std::string ChannelParameters::text(int id) const {
    const Definition& definition = require(id);
    if (definition.type == RV_PARAM_STRING) return id == kImages ? images_ : channelLabel_;
    if (definition.type == RV_PARAM_DOUBLE) {
        char buffer[64];
        // to_chars gives the shortest form that reads back exactly: 30.0 gives "30".
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, frameRate_);
        return std::string(buffer, result.ptr);
    }
    return wideText(integer(id));
}

// The whole text must parse: "12x" and " 12" fail because from_chars neither skips whitespace nor
// accepts trailing characters. An unsigned parameter rejects "-1", and a signed one rejects values
// beyond int64 as out of range.
void ChannelParameters::writeText(int id, const std::string& text) {
    const Definition& definition = require(id);
    if (!definition.writable) throw RvError(RV_ERR_INVALID_PARAMETER);
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (definition.type == RV_PARAM_STRING) {
        storeString(id, text.c_str());
    } else if (definition.type == RV_PARAM_DOUBLE) {
        double value = 0;
        const auto result = std::from_chars(begin, end, value);
        if (result.ec != std::errc() || result.ptr != end) throw RvError(RV_ERR_INVALID_VALUE);
        storeDouble(id, value);
    } else if (isSigned(definition.type)) {
        int64_t value = 0;
        const auto result = std::from_chars(begin, end, value);
        if (result.ec != std::errc() || result.ptr != end) throw RvError(RV_ERR_INVALID_VALUE);
        // Parsed as 64 bits, so storeInteger's range check still applies: "70000" for PatternStep
        // is rejected there.
        storeInteger(id, value);
    } else {
        uint64_t value = 0;
        const auto result = std::from_chars(begin, end, value);
        if (result.ec != std::errc() || result.ptr != end) throw RvError(RV_ERR_INVALID_VALUE);
        storeInteger(id, value);
    }
}

}  // namespace rvsim
