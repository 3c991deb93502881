#pragma once
// One video channel the tool holds open, driven through the adapter's exports only. Every export
// that answers status 1 becomes an AdapterCallFailed with the adapter's text.

#include <cstdint>
#include <optional>
#include <string>

#include "host/AdapterLibrary.h"

class HostChannel {
  public:
    // What an acquisition export delivered: the image (0) or nothing yet (4096).
    enum class Delivery { Image, Pending };

    // Opens channel `index` (GetVideoChannel). Throws AdapterCallFailed when the adapter refuses;
    // a channel the adapter opened before failing is released again.
    HostChannel(AdapterLibrary& adapter, int index);
    HostChannel(const HostChannel&) = delete;
    HostChannel& operator=(const HostChannel&) = delete;
    // Releases the channel; the adapter tears everything down with the last open channel.
    ~HostChannel();

    int index() const { return index_; }
    std::uint64_t handle() const { return descriptor_.handle; }
    std::string name() const;
    std::string boardInformation() const;
    std::uint32_t width() const { return descriptor_.width; }
    std::uint32_t height() const { return descriptor_.height; }
    bool failed() const { return descriptor_.failed != 0; }
    // Why a failed channel cannot be used, as the adapter answers any call on it.
    std::string failureText();
    // Throws HostError(AdapterRefused) naming the channel and its reason when it failed.
    void requireUsable();

    // Features, addressed by name (by position for featureName). featureName answers nothing
    // past the last position; enumerationEntry nothing for a number without an entry.
    std::optional<std::string> featureName(std::uint32_t position);
    int featureType(const std::string& name);
    std::string featureAttribute(const std::string& name, std::uint32_t code);
    std::optional<std::string> enumerationEntry(const std::string& name, std::uint32_t number);
    std::string read(const std::string& name);
    void write(const std::string& name, const std::string& value);
    void execute(const std::string& name);

    // Acquisition.
    void setup(std::uint32_t width, std::uint32_t height, std::uint32_t xOffset,
               std::uint32_t yOffset);
    void start();
    void stop();
    Delivery waitForIntegration();
    Delivery imageAttributes(csAIK_ImageAttributes& attributes);
    Delivery image(void* memory);

  private:
    void check(std::int32_t status, const char* exportName) const;
    Delivery delivery(std::int32_t status, std::uint32_t result, const char* exportName) const;

    AdapterLibrary& adapter_;
    int index_;
    ChannelDescriptor descriptor_{};
    mutable char errstr_[256] = {};
};
