// Bytes decoded into a sequence of export calls against the simulated machine of FuzzRuntime
// (software-triggered, so frames arrive only when the sequence triggers them). After every call:
// the status is 0 or 1; errstr is written only on failure, and then NUL-terminated; texts written
// to host buffers are NUL-terminated within 256 bytes; the acquisition result agrees with the
// status; nothing outside the host's buffers and structures, nor any field the adapter must not
// touch, changed. Every input ends by releasing every channel, after which the simulator must
// hold nothing.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "adapter/HostStructures.h"
#include "fuzz/FuzzRuntime.h"
#include "fuzz/GuardedMemory.h"

namespace {

using vaxo::fuzz::FuzzRuntime;
using vaxo::fuzz::GuardedMemory;
using vaxo::fuzz::GuardedStruct;

// Stops the run with the failed condition and its line, so that a finding says what broke.
#define require(condition)                                                                       \
    ((condition) ? void(0)                                                                       \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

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

// Bytes per pixel of a host format code, as a host sizes its image memory. The planar code
// covers RGB24 and RGB48 and an unknown code RGB30, so the larger size is given for those.
std::size_t bytesPerPixel(std::int32_t code) {
    switch (code) {
        case 0:
            return 1;
        case 1:
            return 4;
        case 7:
            return 3;
        case 9:
            return 2;
        case 11:
        case 2:
        case -1:
            return 6;
        default:
            return 0;
    }
}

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
        switch (input_.ConsumeIntegralInRange<int>(0, 15)) {
            case 0:
                return getVideoChannel(error, errstr);
            case 1:
                return simple(host_.ReleaseVideoChannel(error, handle()), error, errstr);
            case 2:
                return setupCommonParams(error, errstr);
            case 3:
                imageSizes_.clear();
                return simple(host_.StartAcquisition(error, handle()), error, errstr);
            case 4:
                return simple(host_.StopAcquisition(error, handle()), error, errstr);
            case 5:
                return waitForIntegration(error, errstr);
            case 6:
                return getImageAttributes(error, errstr);
            case 7:
                return getImage(error, errstr);
            case 8: {
                imageSizes_.clear();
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
            default: {
                const std::int32_t index =
                    input_.ConsumeIntegralInRange<std::int32_t>(0, FuzzRuntime::kChannelCount - 2);
                runtime_.trigger(index, input_.ConsumeIntegralInRange<unsigned>(1, 8));
                return;
            }
        }
    }

    // Mostly a handle that may be open, sometimes any number.
    std::uint64_t handle() {
        if (input_.ConsumeIntegralInRange<int>(0, 15) == 0)
            return input_.ConsumeIntegral<std::uint64_t>();
        return input_.ConsumeIntegralInRange<std::uint64_t>(0, FuzzRuntime::kChannelCount + 1);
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
        }
        imageSizes_.clear();
    }

    void setupCommonParams(char* error, GuardedMemory& errstr) {
        GuardedStruct<csAIK_CommonParams> params;
        auto geometry = [this] {
            return input_.ConsumeBool() ? input_.ConsumeIntegralInRange<std::uint32_t>(0, 130)
                                        : input_.ConsumeIntegral<std::uint32_t>();
        };
        params->width = geometry();
        params->height = geometry();
        params->xOffset = geometry();
        params->yOffset = geometry();
        const csAIK_CommonParams before = *params.get();
        const bool given = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        simple(host_.SetupCommonParams(error, handle(), given ? params.get() : nullptr), error,
               errstr);
        params.memory().requireGuardsIntact();
        require(std::memcmp(params.get(), &before, sizeof(before)) == 0);
        imageSizes_.clear();
    }

    void waitForIntegration(char* error, GuardedMemory& errstr) {
        GuardedStruct<std::uint32_t> result;
        const bool given = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const std::int32_t status =
            host_.WaitForIntegration(error, handle(), given ? result.get() : nullptr);
        simple(status, error, errstr);
        checkResult(status, result, given);
    }

    void getImageAttributes(char* error, GuardedMemory& errstr) {
        GuardedStruct<csAIK_ImageAttributes> attributes;
        GuardedStruct<std::uint32_t> result;
        attributes->hostField = input_.ConsumeBool() ? 44 : 45;
        const bool givenAttributes = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const bool givenResult = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const std::uint64_t channel = handle();
        const std::int32_t status =
            host_.GetImageAttributes(error, channel, givenAttributes ? attributes.get() : nullptr,
                                     givenResult ? result.get() : nullptr);
        simple(status, error, errstr);
        checkResult(status, result, givenResult);
        attributes.memory().requireGuardsIntact();
        const csAIK_ImageAttributes& a = *attributes.get();
        require(attributes.untouched(a.reserved44));
        if (a.hostField <= 44) require(attributes.untouched(a.timestamp));
        if (status == 0 && givenResult && *result.get() == 0) {
            // What a host allocates for the image now current.
            imageSizes_[channel] = std::size_t{a.width} * a.height * bytesPerPixel(a.pixelFormat);
        }
    }

    void getImage(char* error, GuardedMemory& errstr) {
        GuardedStruct<std::uint32_t> result;
        const bool givenResult = input_.ConsumeIntegralInRange<int>(0, 15) != 0;
        const std::uint64_t channel = handle();
        // A host passes memory of the size the attributes of the current image asked for; without
        // such attributes it passes none.
        const auto known = imageSizes_.find(channel);
        GuardedMemory memory(known == imageSizes_.end() ? 0 : known->second);
        void* given = known == imageSizes_.end() || input_.ConsumeIntegralInRange<int>(0, 15) == 0
                          ? nullptr
                          : memory.data();
        const std::int32_t status =
            host_.GetImage(error, channel, given, givenResult ? result.get() : nullptr);
        simple(status, error, errstr);
        checkResult(status, result, givenResult);
        memory.requireGuardsIntact();
        // The image handed over is no longer current; the next one needs its attributes.
        if (status == 0) imageSizes_.erase(channel);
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
        imageSizes_.clear();
        simple(host_.WriteValue(error, handle(), nullableText(name), nullableText(text)), error,
               errstr);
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
    // Image memory a host would allocate per channel handle, from the attributes of the image
    // now current; forgotten when something may change the image or its geometry.
    std::map<std::uint64_t, std::size_t> imageSizes_;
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
