#pragma once

#include <memory>
#include <vector>

#include "adapter/AdapterVersion.h"

class VideoChannel;

// The two read-only features every working channel ends with: "OrvAdapterInterfaceID" and
// "OrvAdapterVersion". The same two feature objects are shared by all channels.
class AdapterFeatures {
  public:
    static constexpr const char* kInterfaceId = "1049384";
    // The project's version (CMakeLists.txt), the same the DLL's version resource carries.
    static constexpr const char* kVersion = VAXO_ADAPTER_VERSION;

    // Appends the two features to the table of every working channel of the list, after the
    // features the board set copied in.
    static void addAdapterFeatures(const std::vector<std::shared_ptr<VideoChannel>>& channels);
};
