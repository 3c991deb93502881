/*
 * Gives the host access, by name, to library parameters of one DMA channel. The key feature holds
 * the name, and each of the three proxy features forwards its reads and writes to a method here.
 * Each such method resolves the name to an id, fetches the parameter's type, refuses a type of the
 * wrong kind, and then calls the library with the port's handle and DMA index. The port is
 * re-locked from its weak reference on every call, so a configurator that outlives its port throws
 * instead of calling the library. Writes hold the port's control lock; reads do not.
 */
#include "rvlib/RvConfigurator.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>

#include "errors/AIKException.h"
#include "platform/RecursiveMutexGuard.h"
#include "rvlib/DmaPort.h"
#include "rvlib/RvError.h"
#include "rvlib/RvLibrary.h"

namespace {

// Texts of the type-mismatch errors, each shared by the read and the write of its kind.
constexpr const char* kNotString = "Parameter is not a string!";
constexpr const char* kNotInteger = "Parameter is not an integer type!";
constexpr const char* kNotFloat = "Parameter is not a float type!";

// The caller attaches the read and write functions afterwards; until then the proxy is readable
// and writable but has nothing to call.
std::shared_ptr<ProxyFeature> makeProxy(const char* name, const char* description, int type) {
    auto feature = std::make_shared<ProxyFeature>();
    feature->setName(name);
    feature->setDescription(description);
    feature->setType(type);
    feature->setReadable(true);
    feature->setWritable(true);
    feature->setAvailable(true);
    return feature;
}

// These are the five library types that the integer feature accepts; reads treat them all alike,
// while writeInt picks a width for each.
bool isIntegerType(int type) {
    return type == RV_PARAM_INT || type == RV_PARAM_UINT || type == RV_PARAM_INT64 ||
           type == RV_PARAM_UINT64 || type == RV_PARAM_SIZE_T;
}

// Stream extraction: leading blanks skipped, trailing characters ignored.
template <typename T>
T parse(const char* text) {
    // Text with no leading number, or with a number too large for T, makes the extraction fail and
    // throws.
    std::istringstream stream(text);
    T value{};
    if (!(stream >> value)) throw std::runtime_error("Cannot parse char array to number value");
    return value;
}

}  // namespace

std::shared_ptr<RvConfigurator> RvConfigurator::create() {
    return std::make_shared<RvConfigurator>();
}

// The proxies' functions capture this, so they must not be called once the configurator is gone.
RvConfigurator::RvConfigurator() : features_(std::make_shared<FeatureContainer>()) {
    key_ = std::make_shared<StringFeature>();
    key_->setName("RvFeatureKey");
    key_->setDescription("Parameter name to access the rvlib.");
    key_->setReadable(true);
    key_->setWritable(true);
    key_->setAvailable(true);

    stringValue_ = makeProxy("RvStringValue", "Access string parameter of the rvlib.",
                             AdapterFeature::kTypeString);
    stringValue_->setReadFunction([this](char* out) { readString(out); });
    stringValue_->setWriteFunction([this](const char* text) { writeString(text); });
    intValue_ = makeProxy("RvIntValue", "Access integer parameter of the rvlib.",
                          AdapterFeature::kTypeInteger);
    intValue_->setReadFunction([this](char* out) { readInt(out); });
    intValue_->setWriteFunction([this](const char* text) { writeInt(text); });
    floatValue_ = makeProxy("RvFloatValue", "Access float parameter of the rvlib.",
                            AdapterFeature::kTypeFloat);
    floatValue_->setReadFunction([this](char* out) { readFloat(out); });
    floatValue_->setWriteFunction([this](const char* text) { writeFloat(text); });

    // The container shares ownership of the key and of the three value features.
    features_->addFeature(key_);
    features_->addFeature(stringValue_);
    features_->addFeature(intValue_);
    features_->addFeature(floatValue_);
}

// The port is held weakly, so the configurator never keeps a channel alive.
void RvConfigurator::setDmaPort(std::weak_ptr<DmaPort> dmaPort) { dmaPort_ = std::move(dmaPort); }

std::shared_ptr<DmaPort> RvConfigurator::port() const {
    std::shared_ptr<DmaPort> port = dmaPort_.lock();
    // A host can still hold the features after the channel is removed; this turns that case into a
    // readable error.
    if (!port) throw AIKException("The DMA channel of this configurator no longer exists.");
    return port;
}

int RvConfigurator::parameterId() const {
    // The name is looked up on every access, so writing a new key redirects the very next read or
    // write without any other step.
    const int id = Rv_getParameterIdByName(port()->handle(), key_->value.c_str());
    if (id < 0) rvlib::throwRvError(id);
    return id;
}

int RvConfigurator::parameterType() const {
    const int id = parameterId();
    char text[128] = {};
    int length = sizeof(text);
    // The library reports the type as text; length goes in as the buffer size, and the text is
    // parsed to the type's number.
    const int status = Rv_getParameterProperty(port()->handle(), id, RV_PROP_TYPE, text, &length);
    if (status != 0) rvlib::throwRvError(status);
    return parse<int>(text);
}

void RvConfigurator::readValue(char* out) {
    std::shared_ptr<DmaPort> dma = port();
    const int id = parameterId();
    // The library is told the host buffer holds 256 bytes, so every out passed here must be at
    // least that large.
    int length = 256;
    // The per-DMA form of the property call reads this channel's value, not the board-wide one.
    const int status =
        Rv_getParameterPropertyEx(dma->handle(), id, RV_PROP_VALUE, dma->dmaId(), out, &length);
    if (status != 0) rvlib::throwRvError(status);
}

void RvConfigurator::readString(char* out) {
    if (parameterType() != RV_PARAM_STRING) throw AIKException(kNotString);
    readValue(out);
}

void RvConfigurator::readInt(char* out) {
    if (!isIntegerType(parameterType())) throw AIKException(kNotInteger);
    readValue(out);
}

void RvConfigurator::readFloat(char* out) {
    if (parameterType() != RV_PARAM_DOUBLE) throw AIKException(kNotFloat);
    readValue(out);
}

// The type is checked before the lock is taken, so a mismatch fails without waiting on a running
// start.
void RvConfigurator::writeString(const char* text) {
    if (parameterType() != RV_PARAM_STRING) throw AIKException(kNotString);
    std::shared_ptr<DmaPort> dma = port();
    // A write (the geometry among them) never lands between a start's check of the ring and
    // the acquisition it starts.
    vaxo::templates::platform::RecursiveMutexGuard hold(&dma->control());
    const int status = Rv_setParameter(dma->handle(), parameterId(), text, dma->dmaId());
    if (status != 0) rvlib::throwRvError(status);
}

template <typename T>
void RvConfigurator::writeTyped(const char* text, int type) {
    // The id is resolved and the text parsed before the lock is taken, so a bad name or number
    // throws without touching the library.
    const int id = parameterId();
    const T value = parse<T>(text);
    std::shared_ptr<DmaPort> dma = port();
    vaxo::templates::platform::RecursiveMutexGuard hold(&dma->control());
    // The value is passed by address at width T, together with its type tag; for example, "300"
    // for a UINT parameter is passed as a uint32_t of 300 tagged RV_PARAM_UINT.
    const int status = Rv_setParameterWithType(dma->handle(), id, &value, dma->dmaId(), type);
    if (status != 0) rvlib::throwRvError(status);
}

void RvConfigurator::writeInt(const char* text) {
    switch (parameterType()) {
        case RV_PARAM_INT:
            return writeTyped<std::int32_t>(text, RV_PARAM_INT);
        case RV_PARAM_UINT:
            return writeTyped<std::uint32_t>(text, RV_PARAM_UINT);
        case RV_PARAM_INT64:
            return writeTyped<std::int64_t>(text, RV_PARAM_INT64);
        case RV_PARAM_UINT64:
        // A SIZE_T parameter is written as a 64-bit unsigned value with the UINT64 tag.
        case RV_PARAM_SIZE_T:
            return writeTyped<std::uint64_t>(text, RV_PARAM_UINT64);
        default:
            throw AIKException(kNotInteger);
    }
}

void RvConfigurator::writeFloat(const char* text) {
    if (parameterType() != RV_PARAM_DOUBLE) throw AIKException(kNotFloat);
    writeTyped<double>(text, RV_PARAM_DOUBLE);
}
