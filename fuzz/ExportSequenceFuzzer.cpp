// Bytes decoded into a sequence of export calls against the simulated machine of FuzzRuntime
// (software-triggered, so frames arrive only when the sequence triggers them). After every call:
// the status is 0 or 1; errstr is written only on failure, and then NUL-terminated; texts written
// to host buffers are NUL-terminated within 256 bytes; the acquisition result agrees with the
// status; nothing outside the host's buffers and structures, nor any field the adapter must not
// touch, changed. Every input ends by releasing every channel, after which the simulator must
// hold nothing.
//
// GetImage memory is sized as an independent host sizes it: from the width, height and pixel
// format code of the channel's last describing GetImageAttributes, through the host's own table
// of codes (tests/support/HostPixelFormats.h), and placed so that the byte after the last one
// faults on any access. A delivered image must fill exactly that memory; an image of a code the
// table does not know must be refused without a byte written.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "adapter/HostStructures.h"
#include "fuzz/FuzzRuntime.h"
#include "fuzz/GuardedMemory.h"
#include "tests/support/GuardedHostMemory.h"
#include "tests/support/HostPixelFormats.h"

namespace {

using vaxo::fuzz::FuzzRuntime;
using vaxo::fuzz::GuardedMemory;
using vaxo::fuzz::GuardedStruct;

// Stops the run with the failed condition and its line, so that a finding says what broke.
#define require(condition)                                                                       \
    ((condition) ? void(0)                                                                       \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

// With VAXO_FUZZ_TRACE set, the calls that shape images are printed as they are made, so that
// the run of a finding shows what led to it.
__attribute__((format(printf, 1, 2))) void trace(const char* format, ...) {
    static const bool enabled = std::getenv("VAXO_FUZZ_TRACE") != nullptr;
    if (!enabled) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}

// The reason of a failed call, for the trace.
const char* reason(std::int32_t status, const char* error) {
    return status == 0 || error == nullptr ? "" : error;
}

// Value texts worth trying besides arbitrary ones: entries of the enumerations, numbers at the
// edges, the frame-grabber parameter names for "RvFeatureKey".
const char* const kValues[] = {"NewestOnly",
                               "OldestFirstOverwrite",
                               "OldestFirst",
                               "NoTransformation",
                               "RGB8PackedToPlanar",
                               "0",
                               "1",
                               "2",
                               "3",
                               "16",
                               "64",
                               "-1",
                               "4294967295",
                               "18446744073709551616",
                               "True",
                               "Width",
                               "Height",
                               "XOffset",
                               "YOffset",
                               "PixelFormat",
                               "TriggerMode",
                               "FrameRate",
                               "ChannelLabel",
                               "PayloadSize",
                               "TimestampOffset",
                               "PatternStep",
                               "",
                               "1e300",
                               "abc"};

// Image memory as a host allocates it from the attributes: exactly the bytes described, the
// byte after the last on a page that faults on any access, so that an overrun of even one byte
// stops the run at the write itself. Guard bytes in front of it show a write before the start.
//
// It starts as 5A everywhere but for a last byte A5. Untouched means still exactly that, which
// a call that wrote nothing cannot fail. Whether a delivered image reached the end is told from
// the last three bytes: content may hold 5A or A5 anywhere, so one marker cannot tell "not
// written" from "written with the marker's value", but no frame of the simulator ends in
// 5A 5A A5 (docs/simulator.md, "Test pattern"; the picture number covers only the first 8
// bytes). Gray8 ends in v, v+1, v+2 (modulo 256), or in v, v, v+1 when the width is 2; Gray16
// and RGB48 end in a 16-bit value whose two bytes are equal (v * 257); RGB24 ends in blue (64 or
// 192), green, red; RGBA32 in 255; RGB30 in 0 (bits 32 to 39 of its word); planar RGB8 in its
// blue plane (64 or 192). So those three bytes still standing after a delivery mean that the
// image stopped at least three bytes short (or is no image of the described kind), never a
// false alarm. A shortfall of one or two bytes goes unseen; images under 24 bytes, whose end
// may lie in the picture number, get only the guard.
class ImageMemory {
  public:
    static constexpr std::size_t kLead = 64;
    static constexpr std::uint8_t kLeadByte = 0xC3;
    static constexpr std::uint8_t kMarker = 0x5A;
    static constexpr std::uint8_t kLastMarker = 0xA5;
    static constexpr std::size_t kTailChecked = 24;

    explicit ImageMemory(std::size_t size) : size_(size), pages_(kLead + size) {
        std::memset(pages_.data(), kLeadByte, kLead);
        std::memset(data(), kMarker, size_);
        if (size_ > 0) data()[size_ - 1] = kLastMarker;
    }

    // With size 0 this is the first byte of the faulting page: any write stops the run.
    unsigned char* data() { return pages_.data() + kLead; }
    const unsigned char* data() const { return pages_.data() + kLead; }
    std::size_t size() const { return size_; }

    bool leadIntact() const {
        for (std::size_t i = 0; i < kLead; ++i) {
            if (pages_.data()[i] != kLeadByte) return false;
        }
        return true;
    }
    // Whether every byte still holds what was put there before the call.
    bool untouched() const {
        for (std::size_t i = 0; i + 1 < size_; ++i) {
            if (data()[i] != kMarker) return false;
        }
        return size_ == 0 || data()[size_ - 1] == kLastMarker;
    }
    // False only when the last three bytes are as they were put there (see above).
    bool endWritten() const {
        if (size_ < kTailChecked) return true;
        const unsigned char* end = data() + size_;
        return !(end[-3] == kMarker && end[-2] == kMarker && end[-1] == kLastMarker);
    }

  private:
    std::size_t size_;
    vaxo::test::GuardedHostMemory pages_;
};

// What the last describing GetImageAttributes of a channel said, as the host keeps it.
struct Description {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t code = 0;
    std::size_t bytes = 0;  // width * height * bytes per pixel of the code
    bool sized = false;     // the code is in the host's table
    // No GetImage on the channel since: GetImage answers for the described image, which it
    // delivers as described, or refuses without writing (also when acquisition was restarted or
    // the ring re-made in between).
    bool thisCycle = true;
    // No call since that may re-make a ring or change a geometry, format or transformation: every
    // image the channel can still deliver is of the described kind. A host that allocated its
    // memory once reuses it for those.
    bool sameImages = true;
};

class Session {
  public:
    explicit Session(FuzzedDataProvider& input)
        : input_(input), runtime_(FuzzRuntime::instance()), host_(runtime_.host()) {}

    void run() {
        for (int step = 0; step < 64 && input_.remaining_bytes() > 0; ++step) call();
        for (std::uint64_t handle = 1; handle <= FuzzRuntime::kChannelCount; ++handle) {
            GuardedMemory errstr(256);
            checkStatus(host_.ReleaseVideoChannel(errstr.text(), handle), errstr);
        }
        require(runtime_.simulatorIdle());
    }

  private:
    void call() {
        GuardedMemory errstr(256);
        // A null errstr now and then: the call must fail without writing anything.
        char* const error =
            input_.ConsumeIntegralInRange<int>(0, 15) == 0 ? nullptr : errstr.text();
        switch (input_.ConsumeIntegralInRange<int>(0, 18)) {
            case 0:
                return getVideoChannel(error, errstr);
            case 1: {
                const std::uint64_t channel = handle();
                imagesMayChange();
                described_.erase(channel);
                const std::int32_t status = host_.ReleaseVideoChannel(error, channel);
                if (status == 0) open_.erase(channel);
                trace("ReleaseVideoChannel %llu: %d %s", ull(channel), status,
                      reason(status, error));
                return simple(status, error, errstr);
            }
            case 2:
                return setupCommonParams(error, errstr);
            case 3: {
                imagesMayChange();
                const std::uint64_t channel = handle();
                const std::int32_t status = host_.StartAcquisition(error, channel);
                trace("StartAcquisition %llu: %d %s", ull(channel), status, reason(status, error));
                return simple(status, error, errstr);
            }
            case 4: {
                const std::uint64_t channel = handle();
                const std::int32_t status = host_.StopAcquisition(error, channel);
                trace("StopAcquisition %llu: %d %s", ull(channel), status, reason(status, error));
                return simple(status, error, errstr);
            }
            case 5:
                return waitForIntegration(error, errstr);
            case 6:
                return getImageAttributes(error, errstr, handle(), false);
            case 7:
                return getImage(error, errstr, handle(), false);
            case 8: {
                imagesMayChange();
                const std::string name = featureName();
                return simple(host_.ExecuteCommand(error, handle(), nullableText(name)), error,
                              errstr);
            }
            case 9:
                return readValue(error, errstr);
            case 10:
                return writeValue(error, errstr);
            case 11:
                return getFeatureName(error, errstr);
            case 12:
                return getFeatureType(error, errstr);
            case 13:
                return getFeatureAttr(error, errstr);
            case 14:
                return getValidEnum(error, errstr);
            case 15:
                return geometryWrite(error, errstr);
            case 16:
                return hostCycle(error, errstr);
            default: {
                const std::int32_t index =
                    input_.ConsumeIntegralInRange<std::int32_t>(0, FuzzRuntime::kChannelCount - 2);
                const unsigned count = input_.ConsumeIntegralInRange<unsigned>(1, 8);
                trace("trigger channel index %d: %u frames, %d", index, count,
                      runtime_.trigger(index, count));
                return;
            }
        }
    }

    static unsigned long long ull(std::uint64_t value) { return value; }

    // After a call that may re-make a ring or change what a channel delivers, memory sized once
    // is no longer known to fit the next image; only a description of the current image counts.
    void imagesMayChange() {
        for (auto& entry : described_) entry.second.sameImages = false;
    }

    // A size or offset around the sensor's: mostly one the library takes, often one it refuses.
    std::int64_t geometryValue(bool offset) {
        const std::uint32_t sensor = FuzzRuntime::kSensorSize;
        switch (input_.ConsumeIntegralInRange<int>(0, 7)) {
            case 0:
            case 1:
            case 2:
                return offset ? input_.ConsumeIntegralInRange<std::uint32_t>(0, 8)
                              : input_.ConsumeIntegralInRange<std::uint32_t>(1, 16);
            case 3:
                return offset ? input_.ConsumeIntegralInRange<std::uint32_t>(0, sensor - 1)
                              : input_.ConsumeIntegralInRange<std::uint32_t>(1, sensor);
            case 4:
                return input_.ConsumeIntegralInRange<std::uint32_t>(sensor, 2 * sensor);
            case 5:
                return 100000;
            case 6:
                return offset ? -1 : 0;
            default:
                return input_.ConsumeIntegral<std::int64_t>();
        }
    }

    // A geometry write as a host makes it through the library's own parameters: "RvFeatureKey"
    // names the parameter, "RvIntValue" writes it.
    void geometryWrite(char* error, GuardedMemory& errstr) {
        static const char* const kKeys[] = {"Width", "Height", "XOffset", "YOffset", "PixelFormat"};
        const std::uint64_t channel = handle();
        const std::size_t key = input_.ConsumeIntegralInRange<std::size_t>(0, 4);
        std::int64_t value = 0;
        if (key == 4) {
            // The RV_FORMAT values are 1 to 6; 0 and 7 lie next to them.
            value = input_.ConsumeIntegralInRange<int>(0, 7) != 0
                        ? input_.ConsumeIntegralInRange<std::int64_t>(0, 7)
                        : input_.ConsumeIntegral<std::int32_t>();
        } else {
            value = geometryValue(key >= 2);
        }
        const std::string text = std::to_string(value);
        imagesMayChange();
        const std::int32_t keyStatus = host_.WriteValue(error, channel, "RvFeatureKey", kKeys[key]);
        simple(keyStatus, error, errstr);
        GuardedMemory valueError(256);
        char* const second = error == nullptr ? nullptr : valueError.text();
        const std::int32_t status = host_.WriteValue(second, channel, "RvIntValue", text.c_str());
        trace("RvFeatureKey %s, RvIntValue %s on %llu: %d %d %s", kKeys[key], text.c_str(),
              ull(channel), keyStatus, status, reason(status, second));
        simple(status, second, valueError);
    }

    // One image as a host takes it: a frame triggered on the channel, its attributes, the image,
    // with valid pointers throughout.
    void hostCycle(char* error, GuardedMemory& errstr) {
        const std::uint64_t channel = handle();
        // Handles count from 1 in channel order.
        if (channel >= 1 && channel < FuzzRuntime::kChannelCount) {
            const unsigned count = input_.ConsumeIntegralInRange<unsigned>(1, 2);
            trace("trigger channel index %llu: %u frames, %d", ull(channel - 1), count,
                  runtime_.trigger(static_cast<std::int32_t>(channel - 1), count));
        }
        getImageAttributes(error, errstr, channel, true);
        GuardedMemory imageError(256);
        getImage(error == nullptr ? nullptr : imageError.text(), imageError, channel, true);
    }

    // Mostly a handle the sequence opened, often one that may be open, sometimes any number.
    std::uint64_t handle() {
        const int choice = input_.ConsumeIntegralInRange<int>(0, 15);
        if (choice == 0) return input_.ConsumeIntegral<std::uint64_t>();
        if (choice <= 3 || open_.empty()) {
            return input_.ConsumeIntegralInRange<std::uint64_t>(0, FuzzRuntime::kChannelCount + 1);
        }
        return *std::next(open_.begin(),
                          static_cast<std::ptrdiff_t>(
                              input_.ConsumeIntegralInRange<std::size_t>(0, open_.size() - 1)));
    }

    std::string featureName() {
        const auto& names = runtime_.featureNames();
        const std::size_t choice = input_.ConsumeIntegralInRange<std::size_t>(0, names.size() + 1);
        if (choice < names.size()) return names[choice];
        return input_.ConsumeRandomLengthString(300);
    }

    std::string valueText() {
        const std::size_t count = sizeof(kValues) / sizeof(kValues[0]);
        const std::size_t choice = input_.ConsumeIntegralInRange<std::size_t>(0, count);
        if (choice < count) return kValues[choice];
        return input_.ConsumeRandomLengthString(300);
    }

    // The text itself, or null now and then.
    const char* nullableText(const std::string& text) {
        return input_.ConsumeIntegralInRange<int>(0, 31) == 0 ? nullptr : text.c_str();
    }

    // The status is 0 or 1; errstr is written only on failure, with a NUL-terminated text.
    static void checkStatus(std::int32_t status, const GuardedMemory& errstr) {
        require(status == 0 || status == 1);
        errstr.requireGuardsIntact();
        if (status == 0) {
            require(errstr.untouched());
        } else {
            require(errstr.holdsHostText());
        }
    }

    // Without errstr the call fails and has nowhere to write its reason.
    static void simple(std::int32_t status, const char* error, const GuardedMemory& errstr) {
        if (error == nullptr) {
            require(status == 1 && errstr.untouched());
        } else {
            checkStatus(status, errstr);
        }
    }

    // The acquisition result agrees with the status: 0 or 4096 (no image yet) on success, 8192
    // on failure.
    static void checkResult(std::int32_t status, GuardedStruct<std::uint32_t>& result, bool given) {
        result.memory().requireGuardsIntact();
        if (!given) return;
        const std::uint32_t value = *result.get();
        require(status == 0 ? (value == 0 || value == 4096) : value == 8192);
    }

    void getVideoChannel(char* error, GuardedMemory& errstr) {
        GuardedStruct<ChannelDescriptor> descriptor;
        const int choice = input_.ConsumeIntegralInRange<int>(0, 3);
        descriptor->hostField = choice == 0   ? 608
                                : choice == 1 ? input_.ConsumeIntegral<std::int32_t>()
                                              : 609;
        const bool given = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const std::int32_t index =
            input_.ConsumeIntegralInRange<int>(0, 7) == 0
                ? input_.ConsumeIntegral<std::int32_t>()
                : input_.ConsumeIntegralInRange<std::int32_t>(-1, FuzzRuntime::kChannelCount);
        const std::int32_t status =
            host_.GetVideoChannel(error, index, given ? descriptor.get() : nullptr);
        trace("GetVideoChannel %d: %d %s", index, status, reason(status, error));
        simple(status, error, errstr);
        descriptor.memory().requireGuardsIntact();
        ChannelDescriptor& d = *descriptor.get();
        // Fields the adapter never touches.
        require(descriptor.untouched(d.reserved4) && descriptor.untouched(d.reserved32) &&
                descriptor.untouched(d.reserved600) && descriptor.untouched(d.reserved632));
        if (d.hostField <= 608) {
            require(descriptor.untouched(d.getFeatureName) &&
                    descriptor.untouched(d.releaseVideoChannel));
        }
        if (status == 0) {
            require(std::memchr(d.name, 0, sizeof(d.name)) != nullptr);
            require(std::memchr(d.boardInformation, 0, sizeof(d.boardInformation)) != nullptr);
            require(d.failed == 0 || d.failed == 1);
            require(d.handle >= 1 && d.handle <= FuzzRuntime::kChannelCount);
            // A channel opened anew has described nothing yet.
            described_.erase(d.handle);
            open_.insert(d.handle);
        }
        imagesMayChange();
    }

    // Common parameters that the library refuses more often than it takes them: a width or
    // height of 0 or beyond the sensor, so that a height is often refused after the width was
    // written (100 x 100000, say).
    void setupCommonParams(char* error, GuardedMemory& errstr) {
        GuardedStruct<csAIK_CommonParams> params;
        params->width = static_cast<std::uint32_t>(geometryValue(false));
        params->height = static_cast<std::uint32_t>(geometryValue(false));
        params->xOffset = static_cast<std::uint32_t>(geometryValue(true));
        params->yOffset = static_cast<std::uint32_t>(geometryValue(true));
        const csAIK_CommonParams before = *params.get();
        const bool given = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const std::uint64_t channel = handle();
        const std::int32_t status =
            host_.SetupCommonParams(error, channel, given ? params.get() : nullptr);
        trace("SetupCommonParams %llu %ux%u at %u,%u: %d %s", ull(channel), before.width,
              before.height, before.xOffset, before.yOffset, status, reason(status, error));
        simple(status, error, errstr);
        params.memory().requireGuardsIntact();
        require(std::memcmp(params.get(), &before, sizeof(before)) == 0);
        imagesMayChange();
    }

    void waitForIntegration(char* error, GuardedMemory& errstr) {
        GuardedStruct<std::uint32_t> result;
        const bool given = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const std::int32_t status =
            host_.WaitForIntegration(error, handle(), given ? result.get() : nullptr);
        simple(status, error, errstr);
        checkResult(status, result, given);
    }

    // wellFormed: valid attributes and result pointers, as in a host's cycle.
    void getImageAttributes(char* error, GuardedMemory& errstr, std::uint64_t channel,
                            bool wellFormed) {
        GuardedStruct<csAIK_ImageAttributes> attributes;
        GuardedStruct<std::uint32_t> result;
        attributes->hostField = input_.ConsumeBool() ? 44 : 45;
        const bool givenAttributes = wellFormed || input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const bool givenResult = wellFormed || input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const std::int32_t status =
            host_.GetImageAttributes(error, channel, givenAttributes ? attributes.get() : nullptr,
                                     givenResult ? result.get() : nullptr);
        simple(status, error, errstr);
        checkResult(status, result, givenResult);
        attributes.memory().requireGuardsIntact();
        const csAIK_ImageAttributes& a = *attributes.get();
        require(attributes.untouched(a.reserved44));
        if (a.hostField <= 44) require(attributes.untouched(a.timestamp));
        if (status == 0 && givenAttributes && givenResult && *result.get() == 0) {
            // The copies of the size describe one image, which no sensor window exceeds.
            require(a.width2 == a.width && a.width3 == a.width && a.height3 == a.height);
            require(a.width <= FuzzRuntime::kSensorSize && a.height <= FuzzRuntime::kSensorSize);
            Description description;
            description.width = a.width;
            description.height = a.height;
            description.code = a.pixelFormat;
            description.bytes = vaxo::test::hostImageBytes(a.width, a.height, a.pixelFormat);
            description.sized = vaxo::test::hostPixelFormat(a.pixelFormat).bytesPerPixel != 0;
            described_[channel] = description;
            trace("GetImageAttributes %llu: %ux%u code %d", ull(channel), a.width, a.height,
                  a.pixelFormat);
        } else {
            // Without a description of the current image the last one no longer counts as this
            // image's.
            const auto known = described_.find(channel);
            if (known != described_.end()) known->second.thisCycle = false;
        }
    }

    void getImage(char* error, GuardedMemory& errstr, std::uint64_t channel, bool wellFormed) {
        GuardedStruct<std::uint32_t> result;
        const bool givenResult = wellFormed || input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const auto known = described_.find(channel);
        const bool described =
            known != described_.end() && (known->second.thisCycle || known->second.sameImages);
        if (!described) {
            // A host that knows no size has no memory to give; the adapter must refuse to write
            // through a null pointer.
            const std::int32_t status =
                host_.GetImage(error, channel, nullptr, givenResult ? result.get() : nullptr);
            simple(status, error, errstr);
            checkResult(status, result, givenResult);
            if (known != described_.end()) known->second.thisCycle = false;
            return;
        }
        const Description description = known->second;
        known->second.thisCycle = false;
        // A code outside the host's table sizes no image: the smallest memory, on the faulting
        // page itself, where GetImage must refuse without a byte written.
        ImageMemory memory(description.sized ? description.bytes : 0);
        const bool nullMemory =
            description.sized && !wellFormed && input_.ConsumeIntegralInRange<int>(0, 15) == 0;
        trace("GetImage %llu into %zu bytes for %ux%u code %d (%s)", ull(channel), memory.size(),
              description.width, description.height, description.code,
              description.thisCycle ? "described this cycle" : "described before");
        const std::int32_t status =
            host_.GetImage(error, channel, nullMemory ? nullptr : memory.data(),
                           givenResult ? result.get() : nullptr);
        trace("GetImage %llu: %d result %u %s", ull(channel), status,
              givenResult ? *result.get() : 0u, reason(status, error));
        simple(status, error, errstr);
        checkResult(status, result, givenResult);
        require(memory.leadIntact());
        const bool delivered = status == 0 && givenResult && *result.get() == 0;
        // Says what a failing check below is about.
        const auto context = [&](bool holds) {
            if (holds) return;
            std::fprintf(stderr,
                         "GetImage %llu: status %d, result %u, %zu bytes given for %ux%u "
                         "code %d, described %s\n",
                         ull(channel), status, givenResult ? *result.get() : 0u, memory.size(),
                         description.width, description.height, description.code,
                         description.thisCycle ? "this cycle" : "before the last GetImage");
        };
        if (!description.sized) {
            // The described image cannot be delivered. Only after another GetImage may the
            // channel have no image left at all (status 0, result 4096).
            const bool refused =
                status == 1 || (!description.thisCycle && givenResult && !delivered);
            context(refused);
            require(refused);
            return;
        }
        if (delivered && !nullMemory) {
            context(memory.endWritten());
            require(memory.endWritten());
        } else if (status == 1 || (givenResult && *result.get() == 4096)) {
            context(memory.untouched());
            require(memory.untouched());
        }
    }

    void readValue(char* error, GuardedMemory& errstr) {
        GuardedMemory value(256);
        const std::string name = featureName();
        const bool given = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const std::int32_t status =
            host_.ReadValue(error, handle(), nullableText(name), given ? value.text() : nullptr);
        simple(status, error, errstr);
        value.requireGuardsIntact();
        if (status == 0) require(value.holdsHostText());
    }

    void writeValue(char* error, GuardedMemory& errstr) {
        const std::string name = featureName();
        const std::string text = valueText();
        if (!FuzzRuntime::hostMayWrite(name, text)) return;
        imagesMayChange();
        const std::uint64_t channel = handle();
        const char* const namePointer = nullableText(name);
        const char* const textPointer = nullableText(text);
        const std::int32_t status = host_.WriteValue(error, channel, namePointer, textPointer);
        trace("WriteValue %s = %s on %llu: %d %s", namePointer ? namePointer : "(null)",
              textPointer ? textPointer : "(null)", ull(channel), status, reason(status, error));
        simple(status, error, errstr);
    }

    void getFeatureName(char* error, GuardedMemory& errstr) {
        GuardedMemory name(256);
        const std::uint32_t index = input_.ConsumeBool()
                                        ? input_.ConsumeIntegralInRange<std::uint32_t>(0, 64)
                                        : input_.ConsumeIntegral<std::uint32_t>();
        const bool given = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const std::int32_t status =
            host_.GetFeatureName(error, handle(), index, given ? name.text() : nullptr);
        simple(status, error, errstr);
        name.requireGuardsIntact();
        if (status == 0) {
            require(name.holdsHostText());
        } else {
            require(name.untouched());
        }
    }

    void getFeatureType(char* error, GuardedMemory& errstr) {
        GuardedStruct<std::int32_t> type;
        const std::string name = featureName();
        const bool given = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const std::int32_t status =
            host_.GetFeatureType(error, handle(), nullableText(name), given ? type.get() : nullptr);
        simple(status, error, errstr);
        type.memory().requireGuardsIntact();
        if (status == 0) {
            require(*type.get() >= -1 && *type.get() <= 6);
        } else {
            require(type.memory().untouched());
        }
    }

    void getFeatureAttr(char* error, GuardedMemory& errstr) {
        GuardedMemory text(256);
        const std::string name = featureName();
        const std::uint32_t code = input_.ConsumeBool()
                                       ? input_.ConsumeIntegralInRange<std::uint32_t>(0, 5)
                                       : input_.ConsumeIntegral<std::uint32_t>();
        const bool given = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const std::int32_t status = host_.GetFeatureAttr(error, handle(), nullableText(name), code,
                                                         given ? text.text() : nullptr);
        simple(status, error, errstr);
        text.requireGuardsIntact();
        if (status == 0) {
            require(code >= 1 && code <= 4 && text.holdsHostText());
        } else {
            require(text.untouched());
        }
    }

    void getValidEnum(char* error, GuardedMemory& errstr) {
        GuardedMemory text(256);
        const std::string name = featureName();
        const std::uint32_t index = input_.ConsumeBool()
                                        ? input_.ConsumeIntegralInRange<std::uint32_t>(0, 4)
                                        : input_.ConsumeIntegral<std::uint32_t>();
        const bool given = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const std::int32_t status = host_.GetValidEnum(error, handle(), nullableText(name), index,
                                                       given ? text.text() : nullptr);
        simple(status, error, errstr);
        text.requireGuardsIntact();
        if (status == 0) {
            require(text.holdsHostText());
        } else {
            require(text.untouched());
        }
    }

    FuzzedDataProvider& input_;
    FuzzRuntime& runtime_;
    vaxo::test::AdapterHost& host_;
    // Per open channel handle, what its last describing GetImageAttributes said.
    std::map<std::uint64_t, Description> described_;
    // The handles the sequence opened and has not released.
    std::set<std::uint64_t> open_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzRuntime::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Session(input).run();
    return 0;
}
