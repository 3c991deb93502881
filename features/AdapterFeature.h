#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vaxo::tools::logging {
class Logger;
}

class FeatureObserver;

// A named value the host reads, writes or executes through a video channel's FeatureContainer.
// Owners create a concrete kind with std::make_shared, set name, description, flags and value,
// keep their own shared pointer and hand another to a container. No lock: whoever can reach a
// feature from several threads serialises the access (the channel's callers do, see the
// feature entry points).
class AdapterFeature {
  public:
    // Type codes handed to the host unchanged by GetFeatureType.
    static constexpr int kTypeUnset = -1;
    static constexpr int kTypeEnumeration = 1;
    static constexpr int kTypeInteger = 2;
    static constexpr int kTypeFloat = 3;
    static constexpr int kTypeCommand = 4;
    static constexpr int kTypeBoolean = 5;
    static constexpr int kTypeString = 6;

    // Attribute codes answered by getAttribute for GetFeatureAttr.
    static constexpr unsigned kAttrDescription = 1;
    static constexpr unsigned kAttrReadable = 2;
    static constexpr unsigned kAttrWritable = 3;
    static constexpr unsigned kAttrEmpty = 4;

    // Size of the host's text buffers: at most 255 characters and a terminating NUL.
    static constexpr std::size_t kHostBufferSize = 256;

    AdapterFeature();
    // Virtual so that a feature may also be released through a base pointer.
    virtual ~AdapterFeature();
    AdapterFeature(const AdapterFeature&) = delete;
    AdapterFeature& operator=(const AdapterFeature&) = delete;

    // The "vaxo.Orvex.Feature" logger, fetched on first use.
    virtual vaxo::tools::logging::Logger* logger();
    // Hook for kinds that refresh their value before use; none does today.
    virtual void update();
    // Checked operations, the only ones the container calls. `value` is the host's 256-byte
    // text buffer (read) or a NUL-terminated text (write). Failed checks throw AIKException.
    virtual void read(char* value);
    virtual void write(const char* value);
    virtual void execute();

  protected:
    virtual void doRead(char* value) = 0;
    virtual void doWrite(const char* value) = 0;
    virtual void doExecute() = 0;

  public:
    // Sets `entry` to the name of the enumeration entry `index`; non-enumerations refuse.
    virtual void getValidEnum(std::string& entry, int index);

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getDescription() const { return description_; }
    void setDescription(const std::string& description) { description_ = description; }
    bool isReadable() const { return readable_; }
    void setReadable(bool readable) { readable_ = readable; }
    bool isWritable() const { return writable_; }
    void setWritable(bool writable) { writable_ = writable; }
    bool isAvailable() const { return available_; }
    void setAvailable(bool available) { available_ = available; }
    int getType() const { return type_; }
    void setType(int type) { type_ = type; }

    // Answers an attribute code as text: the description, "True"/"False" for readable and
    // writable, the empty text for 4; any other code throws AIKException.
    std::string getAttribute(unsigned code) const;

    // Observers are not owned; the owner registering one keeps it alive as long as the feature.
    void addObserver(FeatureObserver* observer);
    // Removes the first registration of `observer`; unknown pointers are ignored.
    void removeObserver(FeatureObserver* observer);
    // Calls every observer on the writer's thread; an observer may register further observers,
    // which are called in the same round.
    void notifyObservers();

  protected:
    // Copies at most 255 characters of `text` and a NUL into a host buffer.
    static void copyToHostBuffer(char* buffer, const std::string& text);

  private:
    vaxo::tools::logging::Logger* logger_ = nullptr;
    std::string name_;
    std::string description_;
    bool readable_ = false;
    bool writable_ = false;
    bool available_ = false;
    int type_ = kTypeUnset;
    std::vector<FeatureObserver*> observers_;
};
