#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "features/AdapterFeature.h"

namespace vaxo::tools::logging {
class Logger;
}

// The table of features one object publishes: by name for the host's by-name entry points, and by
// position 0 .. n-1 in the order of adding for GetFeatureName. The container shares ownership of
// each feature with the feature's owner. No lock: the caller serialises access.
class FeatureContainer {
  public:
    FeatureContainer();
    virtual ~FeatureContainer();
    FeatureContainer(const FeatureContainer&) = delete;
    FeatureContainer& operator=(const FeatureContainer&) = delete;

    // The "vaxo.Orvex.FeatureContainer" logger, fetched on first use.
    virtual vaxo::tools::logging::Logger* logger();

    // Files `feature` at position count-of-names and under its name. A repeated name replaces the
    // older feature under that name; the older one keeps its position.
    void addFeature(const std::shared_ptr<AdapterFeature>& feature);
    // Adds every feature of `other`, in its position order, after this container's own.
    void addFeatures(const std::shared_ptr<FeatureContainer>& other);
    unsigned count() const;

    // Throws std::runtime_error when no feature is filed at `index`.
    std::shared_ptr<AdapterFeature> getFeature(unsigned index) const;
    // Exact, case-sensitive; throws AIKException naming the missing feature.
    std::shared_ptr<AdapterFeature> getFeature(const std::string& name) const;

    std::string getName(unsigned index) const;
    int getType(const std::string& name) const;
    std::string getAttr(const std::string& name, unsigned code) const;
    std::string getValidEnum(const std::string& name, int index) const;

    // The feature's checked operations; an AIKException from the feature (or from one of its
    // observers, on write) comes back wrapped with what was attempted, anything else unchanged.
    void read(const std::string& name, char* buffer) const;
    void write(const std::string& name, const char* text) const;
    void execute(const std::string& name) const;

  private:
    vaxo::tools::logging::Logger* logger_ = nullptr;
    std::unordered_map<std::string, std::shared_ptr<AdapterFeature>> byName_;
    std::unordered_map<unsigned, std::shared_ptr<AdapterFeature>> byIndex_;
};
