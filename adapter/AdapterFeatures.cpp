/*
 * Builds one container with two read-only text features, the interface ID and the adapter version.
 * That same container is then added to the feature table of every channel in the list that is an
 * AikVideoChannel.
 */
#include "adapter/AdapterFeatures.h"

#include "adapter/AikVideoChannel.h"
#include "features/FeatureContainer.h"
#include "features/StringFeature.h"

namespace {
std::shared_ptr<StringFeature> makeReadOnlyText(const char* name, const char* description,
                                                const char* value) {
    auto feature = std::make_shared<StringFeature>();
    feature->setName(name);
    feature->setDescription(description);
    feature->setReadable(true);
    feature->setWritable(false);
    feature->setAvailable(true);
    feature->value = value;
    return feature;
}
}  // namespace

void AdapterFeatures::addAdapterFeatures(
    const std::vector<std::shared_ptr<VideoChannel>>& channels) {
    auto adapterFeatures = std::make_shared<FeatureContainer>();
    adapterFeatures->addFeature(makeReadOnlyText(
        "OrvAdapterInterfaceID",
        "This feature returns the ID of the aik.hinterface file used when the adapter was build.",
        kInterfaceId));
    adapterFeatures->addFeature(
        makeReadOnlyText("OrvAdapterVersion", "The version of the adapter DLL.", kVersion));
    for (const auto& channel : channels) {
        // Only AikVideoChannel has features() to fill, and it is final; any other channel kind in
        // the list is left as it is.
        if (auto* working = dynamic_cast<AikVideoChannel*>(channel.get())) {
            working->features()->addFeatures(adapterFeatures);
        }
    }
}
