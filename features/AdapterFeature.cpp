/*
 * Shared behaviour of every feature kind. The public read, write and execute check the pointer,
 * then the flags, then availability, and only then call the kind's doRead, doWrite or doExecute. A
 * successful write then tells each registered observer. getAttribute turns attribute codes into
 * host text, and copyToHostBuffer is how kinds fill the host's 256-byte buffer.
 */
#include "features/AdapterFeature.h"

#include <algorithm>
#include <cstring>

#include "errors/AIKException.h"
#include "features/FeatureObserver.h"
#include "logging/Logging.h"

AdapterFeature::AdapterFeature() = default;

AdapterFeature::~AdapterFeature() = default;

vaxo::tools::logging::Logger* AdapterFeature::logger() {
    if (logger_ == nullptr) {
        logger_ = vaxo::tools::logging::Logging::instance().getLogger("vaxo.Orvex.Feature");
    }
    return logger_;
}

void AdapterFeature::update() {}

void AdapterFeature::read(char* value) {
    // The pointer check comes first, so a null buffer is refused even on an unreadable or
    // unavailable feature.
    if (value == nullptr) throw AIKException("Val is an invalid pointer");
    if (!readable_) throw AIKException("Feature is not readable.");
    if (!available_) throw AIKException("Feature is not available.");
    doRead(value);
}

void AdapterFeature::write(const char* value) {
    if (value == nullptr) throw AIKException("Val is an invalid pointer");
    if (!writable_) throw AIKException("Feature is not writeable.");
    if (!available_) throw AIKException("Feature is not available.");
    doWrite(value);
    // Observers run only after doWrite returned; a doWrite that throws leaves them uncalled.
    notifyObservers();
}

void AdapterFeature::execute() {
    // Execute checks availability alone; the readable and writable flags do not apply to it.
    if (!available_) throw AIKException("Feature is not available.");
    doExecute();
}

void AdapterFeature::getValidEnum(std::string& /*entry*/, int /*index*/) {
    throw AIKException("Feature is not a valid enum type.");
}

std::string AdapterFeature::getAttribute(unsigned code) const {
    switch (code) {
        case kAttrDescription:
            return description_;
        case kAttrReadable:
            return readable_ ? "True" : "False";
        case kAttrWritable:
            return writable_ ? "True" : "False";
        case kAttrEmpty:
            return std::string();
        default:
            throw AIKException("Attribute type is unknown.");
    }
}

void AdapterFeature::addObserver(FeatureObserver* observer) { observers_.push_back(observer); }

void AdapterFeature::removeObserver(FeatureObserver* observer) {
    auto found = std::find(observers_.begin(), observers_.end(), observer);
    if (found != observers_.end()) observers_.erase(found);
}

void AdapterFeature::notifyObservers() {
    // By index, re-reading the size: an observer may add or remove registrations while called.
    for (std::size_t i = 0; i < observers_.size(); ++i) {
        observers_[i]->featureChanged(this);
    }
}

void AdapterFeature::copyToHostBuffer(char* buffer, const std::string& text) {
    // Example: a 300-character text copies 255 bytes and puts the NUL at buffer[255]; an empty
    // text writes only the NUL at buffer[0].
    const std::size_t length = std::min(text.size(), kHostBufferSize - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}
