/*
 * Wraps one adapter channel: the constructor opens it with GetVideoChannel and the destructor
 * releases it. Calls to the adapter pass the channel's handle and the shared errstr_ buffer.
 * check() turns a non-zero status into an AdapterCallFailed carrying errstr_'s text. delivery()
 * does the same for the acquisition calls and also sorts their result code into image or pending.
 * Lookups that can run out, such as feature names and enumeration entries, return nullopt instead
 * of throwing.
 */
#include "host/HostChannel.h"

#include <cstring>

#include "host/AdapterCallFailed.h"

namespace {

// The adapter's acquisition results.
constexpr std::uint32_t kResultDone = 0;
constexpr std::uint32_t kResultPending = 4096;

std::string text(const char* buffer, std::size_t size) {
    // strnlen stops at the buffer's size, so a buffer filled without a terminating null yields at
    // most `size` characters.
    return std::string(buffer, ::strnlen(buffer, size));
}

}  // namespace

HostChannel::HostChannel(AdapterLibrary& adapter, int index) : adapter_(adapter), index_(index) {
    // A host field above 608 asks for the feature entry points as well.
    descriptor_.hostField = static_cast<std::int32_t>(sizeof(ChannelDescriptor));
    const std::int32_t status = adapter_.getVideoChannel(errstr_, index, &descriptor_);
    if (status != 0) {
        // The reason is copied before the release below can overwrite errstr_.
        const std::string reason = text(errstr_, sizeof errstr_);
        // A failure after the handle was written leaves the channel open under it.
        if (descriptor_.handle != 0) adapter_.releaseVideoChannel(errstr_, descriptor_.handle);
        // Because the constructor throws, the destructor never runs for this object, so the
        // release above is the only one on this path.
        throw AdapterCallFailed("GetVideoChannel", reason,
                                "cannot open channel " + std::to_string(index));
    }
}

HostChannel::~HostChannel() { adapter_.releaseVideoChannel(errstr_, descriptor_.handle); }

std::string HostChannel::name() const { return text(descriptor_.name, sizeof descriptor_.name); }

std::string HostChannel::boardInformation() const {
    return text(descriptor_.boardInformation, sizeof descriptor_.boardInformation);
}

std::string HostChannel::failureText() {
    char name[256] = {};
    // Reading the name at position 0 serves as a probe: on success there is no failure text. On
    // failure, errstr_ holds the reason.
    if (adapter_.getFeatureName(errstr_, handle(), 0, name) == 0) return std::string();
    return text(errstr_, sizeof errstr_);
}

void HostChannel::requireUsable() {
    if (!failed()) return;
    throw HostError(ExitCode::AdapterRefused, "channel " + std::to_string(index_) + " \"" + name() +
                                                  "\" cannot be used: " + failureText());
}

void HostChannel::check(std::int32_t status, const char* exportName) const {
    if (status != 0) throw AdapterCallFailed(exportName, text(errstr_, sizeof errstr_));
}

HostChannel::Delivery HostChannel::delivery(std::int32_t status, std::uint32_t result,
                                            const char* exportName) const {
    check(status, exportName);
    // A status of 0 alone is not enough: a result other than kResultDone or kResultPending is
    // thrown, with the number named.
    if (result == kResultDone) return Delivery::Image;
    if (result == kResultPending) return Delivery::Pending;
    throw AdapterCallFailed(exportName,
                            "status 0 with acquisition result " + std::to_string(result));
}

std::optional<std::string> HostChannel::featureName(std::uint32_t position) {
    char name[256] = {};
    // A non-zero status ends the list instead of throwing.
    if (adapter_.getFeatureName(errstr_, handle(), position, name) != 0) return std::nullopt;
    return text(name, sizeof name);
}

int HostChannel::featureType(const std::string& name) {
    std::int32_t type = 0;
    check(adapter_.getFeatureType(errstr_, handle(), name.c_str(), &type), "GetFeatureType");
    return type;
}

std::string HostChannel::featureAttribute(const std::string& name, std::uint32_t code) {
    char result[256] = {};
    check(adapter_.getFeatureAttr(errstr_, handle(), name.c_str(), code, result), "GetFeatureAttr");
    return text(result, sizeof result);
}

std::optional<std::string> HostChannel::enumerationEntry(const std::string& name,
                                                         std::uint32_t number) {
    char value[256] = {};
    // A missing entry number gives nullopt, which lets the enumeration scan skip gaps.
    if (adapter_.getValidEnum(errstr_, handle(), name.c_str(), number, value) != 0) {
        return std::nullopt;
    }
    return text(value, sizeof value);
}

std::string HostChannel::read(const std::string& name) {
    char value[256] = {};
    check(adapter_.readValue(errstr_, handle(), name.c_str(), value), "ReadValue");
    return text(value, sizeof value);
}

void HostChannel::write(const std::string& name, const std::string& value) {
    check(adapter_.writeValue(errstr_, handle(), name.c_str(), value.c_str()), "WriteValue");
}

void HostChannel::execute(const std::string& name) {
    check(adapter_.executeCommand(errstr_, handle(), name.c_str()), "ExecuteCommand");
}

void HostChannel::setup(std::uint32_t width, std::uint32_t height, std::uint32_t xOffset,
                        std::uint32_t yOffset) {
    // Value-initialised, so every field other than the geometry is zero.
    csAIK_CommonParams params{};
    params.width = width;
    params.height = height;
    params.xOffset = xOffset;
    params.yOffset = yOffset;
    check(adapter_.setupCommonParams(errstr_, handle(), &params), "SetupCommonParams");
}

void HostChannel::start() {
    check(adapter_.startAcquisition(errstr_, handle()), "StartAcquisition");
}

void HostChannel::stop() { check(adapter_.stopAcquisition(errstr_, handle()), "StopAcquisition"); }

HostChannel::Delivery HostChannel::waitForIntegration() {
    std::uint32_t result = 0;
    const std::int32_t status = adapter_.waitForIntegration(errstr_, handle(), &result);
    return delivery(status, result, "WaitForIntegration");
}

HostChannel::Delivery HostChannel::imageAttributes(csAIK_ImageAttributes& attributes) {
    // A host field above 44 asks for the time stamp.
    attributes.hostField = static_cast<std::int32_t>(sizeof(csAIK_ImageAttributes));
    std::uint32_t result = 0;
    const std::int32_t status =
        adapter_.getImageAttributes(errstr_, handle(), &attributes, &result);
    return delivery(status, result, "GetImageAttributes");
}

HostChannel::Delivery HostChannel::image(void* memory) {
    std::uint32_t result = 0;
    // A pending result returns Delivery::Pending, not an exception.
    const std::int32_t status = adapter_.getImage(errstr_, handle(), memory, &result);
    return delivery(status, result, "GetImage");
}
