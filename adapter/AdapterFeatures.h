#pragma once

#include <memory>
#include <vector>

class VideoChannel;

// The two read-only features every working channel ends with: "OrvAdapterInterfaceID" and
// "OrvAdapterVersion". The same two feature objects are shared by all channels.
class AdapterFeatures {
  public:
    static constexpr const char* kInterfaceId = "1049384";
    static constexpr const char* kVersion = "3.0.0";

    // Appends the two features to the table of every working channel of the list, after the
    // features the board set copied in.
    static void addAdapterFeatures(const std::vector<std::shared_ptr<VideoChannel>>& channels);
};
