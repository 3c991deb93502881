/*
 * Builds the seven host features for by-name camera parameter access, and the text conversions a
 * kind's read and write functions use. The constructor makes "CameraFeatureKey" as a plain string
 * feature and six proxy features whose read, write or execute callbacks forward to the virtual
 * read, write and executeCommand methods, so each host access lands in the kind's library call. A
 * kind reads parameterName() and camera(), calls its library, and converts with the parse and copy
 * helpers here.
 */
#include "camera/CameraConfigurator.h"

#include <cstring>
#include <sstream>

#include "camera/Camera.h"
#include "errors/AIKException.h"

namespace {

// One message for every parse failure, so integer, float and boolean errors read alike to the
// host.
constexpr const char* kCannotParse = "Value cannot be parsed";

// Every value feature is writable; only the command passes readable as false, since it has no
// value to read. Callbacks are attached by the caller.
std::shared_ptr<ProxyFeature> makeValueFeature(const char* name, const char* description, int type,
                                               bool readable) {
    auto feature = std::make_shared<ProxyFeature>();
    feature->setName(name);
    feature->setDescription(description);
    feature->setType(type);
    feature->setReadable(readable);
    feature->setWritable(true);
    return feature;
}

// Stream extraction: "  42abc" gives 42, since leading blanks are skipped and reading stops at the
// first non-digit; "abc" or an empty text fail and throw, as does a number out of range for T.
template <typename T>
T parseNumber(const char* text) {
    std::istringstream stream(text);
    T value{};
    if (!(stream >> value)) throw AIKException(kCannotParse);
    return value;
}

template <typename T>
std::string format(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

}  // namespace

CameraConfigurator::CameraConfigurator() : features_(std::make_shared<FeatureContainer>()) {
    // The key is a plain stored string with no callbacks; parameterName() reads it back.
    key_ = std::make_shared<StringFeature>();
    key_->setName("CameraFeatureKey");
    key_->setDescription("Parameter name for future access.");
    key_->setReadable(true);
    key_->setWritable(true);

    stringValue_ =
        makeValueFeature("CameraStringValue", "This feature is for string parameter access.",
                         AdapterFeature::kTypeString, true);
    // Each lambda captures this and calls a virtual, so a host access runs the kind's override.
    stringValue_->setReadFunction([this](char* buffer) { readString(buffer); });
    stringValue_->setWriteFunction([this](const char* text) { writeString(text); });
    integerValue_ = makeValueFeature("CameraIntValue", "This feature is for int parameter access.",
                                     AdapterFeature::kTypeInteger, true);
    integerValue_->setReadFunction([this](char* buffer) { readInteger(buffer); });
    integerValue_->setWriteFunction([this](const char* text) { writeInteger(text); });
    floatValue_ =
        makeValueFeature("CameraFloatValue", "This feature is for float parameter access.",
                         AdapterFeature::kTypeFloat, true);
    floatValue_->setReadFunction([this](char* buffer) { readFloat(buffer); });
    floatValue_->setWriteFunction([this](const char* text) { writeFloat(text); });
    booleanValue_ =
        makeValueFeature("CameraBooleanValue", "This feature is for bool parameter access.",
                         AdapterFeature::kTypeBoolean, true);
    booleanValue_->setReadFunction([this](char* buffer) { readBoolean(buffer); });
    booleanValue_->setWriteFunction([this](const char* text) { writeBoolean(text); });
    // Entries are read and written by name, so the host sees a string, not an enumeration.
    enumerationValue_ =
        makeValueFeature("CameraEnumerationValue", "This feature is for enum parameter access.",
                         AdapterFeature::kTypeString, true);
    enumerationValue_->setReadFunction([this](char* buffer) { readEnumeration(buffer); });
    enumerationValue_->setWriteFunction([this](const char* text) { writeEnumeration(text); });
    command_ = makeValueFeature("CameraCommand", "This feature is for command access.",
                                AdapterFeature::kTypeCommand, false);
    command_->setExecuteFunction([this] { executeCommand(); });

    // The key is filed first, ahead of the value features it addresses.
    features_->addFeature(key_);
    features_->addFeature(stringValue_);
    features_->addFeature(integerValue_);
    features_->addFeature(floatValue_);
    features_->addFeature(booleanValue_);
    features_->addFeature(enumerationValue_);
    features_->addFeature(command_);
}

CameraConfigurator::~CameraConfigurator() = default;

// The loop covers the key too, so it appears and disappears together with the value features.
void CameraConfigurator::enable() {
    for (unsigned i = 0; i < features_->count(); ++i) features_->getFeature(i)->setAvailable(true);
}

void CameraConfigurator::disable() {
    for (unsigned i = 0; i < features_->count(); ++i) features_->getFeature(i)->setAvailable(false);
}

// Held weakly, so the configurator never keeps a camera alive after its port drops it.
void CameraConfigurator::setCamera(std::weak_ptr<Camera> camera) { camera_ = std::move(camera); }

// Empty until the host writes the key.
std::string CameraConfigurator::parameterName() const { return key_->value; }

std::shared_ptr<Camera> CameraConfigurator::camera() const {
    std::shared_ptr<Camera> camera = camera_.lock();
    if (!camera) throw AIKException("The selected camera no longer exists.");
    return camera;
}

std::int64_t CameraConfigurator::parseInteger(const char* text) {
    return parseNumber<std::int64_t>(text);
}

double CameraConfigurator::parseFloat(const char* text) { return parseNumber<double>(text); }

// Case-sensitive and exact: "true", "1" or "True " all throw.
bool CameraConfigurator::parseBoolean(const char* text) {
    if (std::strcmp(text, "True") == 0) return true;
    if (std::strcmp(text, "False") == 0) return false;
    throw AIKException(kCannotParse);
}

void CameraConfigurator::copyInteger(char* buffer, std::int64_t value) {
    copyText(buffer, format(value).c_str());
}

void CameraConfigurator::copyFloat(char* buffer, double value) {
    copyText(buffer, format(value).c_str());
}

void CameraConfigurator::copyBoolean(char* buffer, bool value) {
    copyText(buffer, value ? "True" : "False");
}

void CameraConfigurator::copyText(char* buffer, const char* text) {
    // A library that answers success without a text gives the empty text.
    const std::size_t length =
        text == nullptr ? 0 : ::strnlen(text, AdapterFeature::kHostBufferSize - 1);
    // With length 0 nothing is copied and buffer[0] becomes the NUL, giving the empty text.
    if (length > 0) std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}
