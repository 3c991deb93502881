// Arbitrary text written to and read from every feature kind, and from every feature of live
// channels of the adapter over the simulator.
//
// Input: texts separated by NUL bytes (the host cannot pass a NUL inside a text). Every feature
// kind receives the first text; feature n of a live channel receives text n modulo their count.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "adapter/HostStructures.h"
#include "errors/AIKException.h"
#include "features/BooleanFeature.h"
#include "features/CommandFeature.h"
#include "features/EnumerationFeature.h"
#include "features/FeatureContainer.h"
#include "features/NumberFeature.h"
#include "features/ProxyFeature.h"
#include "features/StringFeature.h"
#include "fuzz/FuzzRuntime.h"
#include "fuzz/GuardedMemory.h"

namespace {

using vaxo::fuzz::FuzzRuntime;
using vaxo::fuzz::GuardedMemory;

// Stops the run with the failed condition and its line, so that a finding says what broke.
#define require(condition)                                                                       \
    ((condition) ? void(0)                                                                       \
                 : (std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition), \
                    std::abort()))

// The number a NumberFeature<T> must store for `text`: blanks skipped, an optional sign, at least
// one decimal digit, the rest ignored; nothing when there is no number, it does not fit T, or it
// is negative for an unsigned T.
template <typename T>
std::optional<T> expectedNumber(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (negative && std::is_unsigned<T>::value) return std::nullopt;
    if (at == text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) {
        return std::nullopt;
    }
    const unsigned __int128 limit =
        negative ? static_cast<unsigned __int128>(std::numeric_limits<T>::max()) + 1
                 : std::numeric_limits<T>::max();
    unsigned __int128 magnitude = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        magnitude = magnitude * 10 + static_cast<unsigned>(text[at] - '0');
        if (magnitude > limit) return std::nullopt;
    }
    if (negative) return static_cast<T>(-static_cast<__int128>(magnitude));
    return static_cast<T>(magnitude);
}

// Every feature kind in one container, as an owner would publish them.
struct Kinds {
    std::shared_ptr<BooleanFeature> boolean = std::make_shared<BooleanFeature>();
    std::shared_ptr<NumberFeature<int>> signedNumber = std::make_shared<NumberFeature<int>>();
    std::shared_ptr<NumberFeature<unsigned>> unsignedNumber =
        std::make_shared<NumberFeature<unsigned>>();
    std::shared_ptr<NumberFeature<unsigned long long>> wideNumber =
        std::make_shared<NumberFeature<unsigned long long>>();
    std::shared_ptr<StringFeature> string = std::make_shared<StringFeature>();
    std::shared_ptr<EnumerationFeature> enumeration = std::make_shared<EnumerationFeature>();
    std::shared_ptr<CommandFeature> command = std::make_shared<CommandFeature>();
    std::shared_ptr<ProxyFeature> proxy = std::make_shared<ProxyFeature>();
    std::shared_ptr<ProxyFeature> bareProxy = std::make_shared<ProxyFeature>();
    std::shared_ptr<FeatureContainer> container = std::make_shared<FeatureContainer>();
    std::string proxied;
    int executed = 0;

    Kinds() {
        publish(boolean, "Boolean");
        publish(signedNumber, "Int");
        publish(unsignedNumber, "Unsigned");
        publish(wideNumber, "UnsignedLongLong");
        publish(string, "String");
        enumeration->addEntry("NewestOnly", 0);
        enumeration->addEntry("OldestFirstOverwrite", 1);
        enumeration->addEntry("OldestFirst", 2);
        publish(enumeration, "Enumeration");
        command->setFunction([this] { ++executed; });
        publish(command, "Command");
        proxy->setReadFunction([this](char* buffer) {
            const std::size_t length = std::min<std::size_t>(proxied.size(), 255);
            std::memcpy(buffer, proxied.data(), length);
            buffer[length] = '\0';
        });
        proxy->setWriteFunction([this](const char* text) { proxied = text; });
        proxy->setExecuteFunction([this] { ++executed; });
        proxy->setType(AdapterFeature::kTypeString);
        publish(proxy, "Proxy");
        publish(bareProxy, "BareProxy");
    }

    void publish(const std::shared_ptr<AdapterFeature>& feature, const char* name) {
        feature->setName(name);
        feature->setDescription(std::string("A ") + name + " feature.");
        feature->setReadable(true);
        feature->setWritable(true);
        feature->setAvailable(true);
        container->addFeature(feature);
    }
};

// Reads a feature into a guarded host buffer; its text when the read succeeded.
std::optional<std::string> readThrough(const FeatureContainer& container, const char* name) {
    GuardedMemory value(256);
    std::optional<std::string> text;
    try {
        container.read(name, value.text());
        require(value.holdsHostText());
        text = value.text();
    } catch (const AIKException&) {
    } catch (const std::runtime_error&) {
    }
    value.requireGuardsIntact();
    return text;
}

// Writes a feature; whether the write succeeded. Only the adapter's two failure kinds may leave.
bool writeThrough(const FeatureContainer& container, const char* name, const std::string& text) {
    try {
        container.write(name, text.c_str());
        return true;
    } catch (const AIKException&) {
    } catch (const std::runtime_error&) {
    }
    return false;
}

template <typename T>
void checkNumber(Kinds& kinds, const char* name, NumberFeature<T>& feature,
                 const std::string& text) {
    const T before = feature.value;
    const std::optional<T> expected = expectedNumber<T>(text);
    require(writeThrough(*kinds.container, name, text) == expected.has_value());
    require(feature.value == expected.value_or(before));
    require(readThrough(*kinds.container, name) == std::to_string(feature.value));
}

void checkKinds(Kinds& kinds, const std::string& text, unsigned selector) {
    const FeatureContainer& container = *kinds.container;
    const std::string cut = text.substr(0, 255);

    writeThrough(container, "Boolean", text);
    require(readThrough(container, "Boolean") == std::string(text == "True" ? "True" : "False"));

    checkNumber(kinds, "Int", *kinds.signedNumber, text);
    checkNumber(kinds, "Unsigned", *kinds.unsignedNumber, text);
    checkNumber(kinds, "UnsignedLongLong", *kinds.wideNumber, text);

    require(writeThrough(container, "String", text));
    require(readThrough(container, "String") == cut);

    const std::optional<std::string> entryBefore = readThrough(container, "Enumeration");
    const bool isEntry = kinds.enumeration->nameToValue.count(text) != 0;
    require(writeThrough(container, "Enumeration", text) == isEntry);
    require(readThrough(container, "Enumeration") == (isEntry ? text : entryBefore));

    const int executedBefore = kinds.executed;
    require(!writeThrough(container, "Command", text));
    require(!readThrough(container, "Command"));
    container.execute("Command");
    require(kinds.executed == executedBefore + 1);

    require(writeThrough(container, "Proxy", text));
    require(readThrough(container, "Proxy") == cut);
    require(!writeThrough(container, "BareProxy", text));
    require(!readThrough(container, "BareProxy"));

    // Lookups by the text as a name, entry numbers and attribute codes taken from the input.
    for (const std::string& name : {text, std::string("Enumeration"), std::string("String")}) {
        try {
            const std::string entry = container.getValidEnum(name, static_cast<int>(selector));
            require(name == "Enumeration" && selector <= 2);
            require(kinds.enumeration->nameToValue.at(entry) == static_cast<int>(selector));
        } catch (const AIKException&) {
        } catch (const std::runtime_error&) {
        }
        try {
            container.getAttr(name, selector % 6);
            require(selector % 6 >= 1 && selector % 6 <= 4);
        } catch (const AIKException&) {
        }
    }
}

// One export that writes an error text: the status is 0 or 1, errstr is written only on
// failure, and then with a NUL-terminated text.
void requireStatus(std::int32_t status, GuardedMemory& errstr) {
    require(status == 0 || status == 1);
    errstr.requireGuardsIntact();
    if (status == 0) {
        require(errstr.untouched());
    } else {
        require(errstr.holdsHostText());
    }
}

void checkLiveChannels(const std::vector<std::string>& texts) {
    FuzzRuntime& runtime = FuzzRuntime::instance();
    auto& host = runtime.host();
    std::vector<std::uint64_t> handles;
    for (std::int32_t index = 0; index < FuzzRuntime::kChannelCount; ++index) {
        GuardedMemory errstr(256);
        ChannelDescriptor descriptor{};
        descriptor.hostField = 609;
        const std::int32_t status = host.GetVideoChannel(errstr.text(), index, &descriptor);
        requireStatus(status, errstr);
        require(status == 0);
        handles.push_back(descriptor.handle);
    }
    const auto& names = runtime.featureNames();
    for (const std::uint64_t handle : handles) {
        for (std::size_t position = 0; position < names.size(); ++position) {
            const std::string& text = texts[position % texts.size()];
            if (!FuzzRuntime::hostMayWrite(names[position], text)) continue;
            GuardedMemory written(text.size() + 1);
            std::memcpy(written.data(), text.c_str(), text.size() + 1);
            GuardedMemory errstr(256);
            requireStatus(
                host.WriteValue(errstr.text(), handle, names[position].c_str(), written.text()),
                errstr);
            written.requireGuardsIntact();
            require(std::memcmp(written.data(), text.c_str(), text.size() + 1) == 0);

            GuardedMemory value(256);
            GuardedMemory readErrstr(256);
            const std::int32_t status =
                host.ReadValue(readErrstr.text(), handle, names[position].c_str(), value.text());
            requireStatus(status, readErrstr);
            value.requireGuardsIntact();
            if (status == 0) require(value.holdsHostText());
        }
    }
    for (const std::uint64_t handle : handles) {
        GuardedMemory errstr(256);
        requireStatus(host.ReleaseVideoChannel(errstr.text(), handle), errstr);
    }
    // The last release tore everything down: every input starts from the same machine.
    require(runtime.simulatorIdle());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzRuntime::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> texts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            texts.emplace_back();
        } else {
            texts.back().push_back(static_cast<char>(data[i]));
        }
    }
    static Kinds kinds;
    checkKinds(kinds, texts.front(), size == 0 ? 0u : data[size - 1]);
    checkLiveChannels(texts);
    return 0;
}
