/*
 * Holds a channel's features in two maps, one by name and one by position, and passes the host's
 * by-name calls to the feature found. Lookups by name throw AIKException, and lookups by position
 * throw std::runtime_error. read, write and execute catch only AIKException from the feature and
 * rethrow it with a prefix saying what failed; other exceptions pass through unchanged.
 */
#include "features/FeatureContainer.h"

#include <stdexcept>

#include "errors/AIKException.h"
#include "logging/Logging.h"

FeatureContainer::FeatureContainer() = default;

FeatureContainer::~FeatureContainer() = default;

vaxo::tools::logging::Logger* FeatureContainer::logger() {
    if (logger_ == nullptr) {
        logger_ =
            vaxo::tools::logging::Logging::instance().getLogger("vaxo.Orvex.FeatureContainer");
    }
    return logger_;
}

void FeatureContainer::addFeature(const std::shared_ptr<AdapterFeature>& feature) {
    if (!feature) throw std::invalid_argument("Cannot add an empty feature pointer");
    // The position is the number of distinct names so far: features named A and B get positions 0
    // and 1.
    const auto position = static_cast<unsigned>(byName_.size());
    byIndex_[position] = feature;
    byName_[feature->getName()] = feature;
}

void FeatureContainer::addFeatures(const std::shared_ptr<FeatureContainer>& other) {
    if (!other) throw std::invalid_argument("Cannot add features of an empty container pointer");
    // Counted once, so that adding a container to itself ends.
    const unsigned total = other->count();
    for (unsigned position = 0; position < total; ++position) {
        addFeature(other->getFeature(position));
    }
}

unsigned FeatureContainer::count() const { return static_cast<unsigned>(byIndex_.size()); }

std::shared_ptr<AdapterFeature> FeatureContainer::getFeature(unsigned index) const {
    auto found = byIndex_.find(index);
    if (found == byIndex_.end()) {
        throw std::runtime_error("Cannot find feature with the given index");
    }
    return found->second;
}

std::shared_ptr<AdapterFeature> FeatureContainer::getFeature(const std::string& name) const {
    auto found = byName_.find(name);
    // Callers fetch the feature before their try block, so this message reaches the host without
    // the read, write or execute prefix.
    if (found == byName_.end()) throw AIKException("Cannot find feature with the name: " + name);
    return found->second;
}

std::string FeatureContainer::getName(unsigned index) const { return getFeature(index)->getName(); }

int FeatureContainer::getType(const std::string& name) const { return getFeature(name)->getType(); }

std::string FeatureContainer::getAttr(const std::string& name, unsigned code) const {
    return getFeature(name)->getAttribute(code);
}

std::string FeatureContainer::getValidEnum(const std::string& name, int index) const {
    // The feature's getValidEnum fills the entry; a feature that is not an enumeration throws
    // AIKException before anything is assigned.
    std::string entry;
    getFeature(name)->getValidEnum(entry, index);
    return entry;
}

void FeatureContainer::read(const std::string& name, char* buffer) const {
    // Example: reading a feature not marked readable yields "Feature could not be read. (Feature
    // is not readable.)".
    auto feature = getFeature(name);
    try {
        feature->read(buffer);
    } catch (const AIKException& e) {
        throw AIKException(std::string("Feature could not be read. (") + e.what() + ")");
    }
}

void FeatureContainer::write(const std::string& name, const char* text) const {
    auto feature = getFeature(name);
    try {
        feature->write(text);
    } catch (const AIKException& e) {
        throw AIKException(std::string("Feature could not be written. (") + e.what() + ")");
    }
}

void FeatureContainer::execute(const std::string& name) const {
    // A std::runtime_error from a command's own function is not caught here and reaches the caller
    // unchanged.
    auto feature = getFeature(name);
    try {
        feature->execute();
    } catch (const AIKException& e) {
        throw AIKException(std::string("Command could not be executed. (") + e.what() + ")");
    }
}
