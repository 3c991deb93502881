/*
 * Implements the feature subcommands. Each one opens the channel by index and refuses a failed
 * channel through requireUsable before any feature call. list walks positions until the adapter
 * gives no name, and describe prints each feature, turning a refused call into an inline note so
 * the listing goes on. get, set and exec let an AdapterCallFailed propagate to the caller.
 */
#include "host/FeatureCommand.h"

#include <vector>

#include "host/AdapterCallFailed.h"
#include "host/HostChannel.h"

namespace {

// The adapter's feature type and attribute codes.
constexpr int kTypeEnumeration = 1;
constexpr int kTypeCommand = 4;
// Attributes come back as text, and access counts as granted only for exactly "True".
constexpr std::uint32_t kAttributeDescription = 1;
constexpr std::uint32_t kAttributeReadable = 2;
constexpr std::uint32_t kAttributeWritable = 3;

// Enumeration entries are asked for by entry number; numbers may have gaps, so the scan goes on
// past a few missing numbers.
constexpr std::uint32_t kEntryScanLimit = 256;
// Example: with entries at numbers 0 to 2 and none after, the scan stops after number 10, eight
// misses in a row. Gaps of up to seven numbers are bridged.
constexpr std::uint32_t kMissingEntriesInARow = 8;

// This caps positions so that list ends even if the adapter never runs out of names.
constexpr std::uint32_t kFeatureLimit = 100000;

void describe(HostChannel& channel, std::uint32_t position, const std::string& name,
              std::ostream& out) {
    out << "  [" << position << "] " << name;
    int type = 0;
    try {
        type = channel.featureType(name);
    } catch (const AdapterCallFailed& failure) {
        // Without a type nothing more is asked, and the line ends with the reason.
        out << "  (type cannot be read: " << failure.text() << ")\n";
        return;
    }
    bool readable = false;
    bool writable = false;
    std::string description;
    try {
        // If one of the three reads throws, the flags already read keep their values and the
        // description becomes the failure text.
        readable = channel.featureAttribute(name, kAttributeReadable) == "True";
        writable = channel.featureAttribute(name, kAttributeWritable) == "True";
        description = channel.featureAttribute(name, kAttributeDescription);
    } catch (const AdapterCallFailed& failure) {
        description = "(attributes cannot be read: " + failure.text() + ")";
    }
    out << "  " << FeatureCommand::typeName(type) << ", "
        << (readable ? (writable ? "read/write" : "read only")
                     : (writable ? "write only" : "no access"));
    // Commands carry no value, so no read is tried for them.
    if (type != kTypeCommand) {
        if (!readable) {
            out << "  (not readable)";
        } else {
            try {
                const std::string value = channel.read(name);
                out << "  = " << value;
            } catch (const AdapterCallFailed& failure) {
                out << "  (cannot be read: " << failure.text() << ")";
            }
        }
    }
    out << "\n";
    if (type == kTypeEnumeration) {
        std::vector<std::string> entries;
        std::uint32_t missing = 0;
        for (std::uint32_t number = 0; number < kEntryScanLimit && missing < kMissingEntriesInARow;
             ++number) {
            if (auto entry = channel.enumerationEntry(name, number)) {
                entries.push_back(*entry);
                missing = 0;
            } else {
                ++missing;
            }
        }
        out << "      entries:";
        for (std::size_t i = 0; i < entries.size(); ++i) out << (i == 0 ? " " : ", ") << entries[i];
        out << "\n";
    }
    if (!description.empty()) out << "      " << description << "\n";
}

}  // namespace

std::string FeatureCommand::typeName(int type) {
    switch (type) {
        case 1:
            return "enumeration";
        case 2:
            return "integer";
        case 3:
            return "float";
        case 4:
            return "command";
        case 5:
            return "boolean";
        case 6:
            return "string";
        default:
            // An unknown code is printed as its number.
            return "type " + std::to_string(type);
    }
}

void FeatureCommand::list(AdapterLibrary& adapter, int index, std::ostream& out) {
    HostChannel channel(adapter, index);
    channel.requireUsable();
    out << "Features of channel " << index << " \"" << channel.name() << "\"\n";
    for (std::uint32_t position = 0; position < kFeatureLimit; ++position) {
        const std::optional<std::string> name = channel.featureName(position);
        // The first position that yields no name ends the listing.
        if (!name) break;
        describe(channel, position, *name, out);
    }
}

void FeatureCommand::get(AdapterLibrary& adapter, int index, const std::string& name,
                         std::ostream& out) {
    HostChannel channel(adapter, index);
    channel.requireUsable();
    out << channel.read(name) << "\n";
}

void FeatureCommand::set(AdapterLibrary& adapter, int index, const std::string& name,
                         const std::string& value, std::ostream& out) {
    HostChannel channel(adapter, index);
    channel.requireUsable();
    channel.write(name, value);
    // The value is read back only when the readable attribute is exactly "True". A failing
    // attribute read throws after the write has already taken effect.
    if (channel.featureAttribute(name, kAttributeReadable) == "True") {
        out << name << " = " << channel.read(name) << "\n";
    } else {
        out << name << " written\n";
    }
}

void FeatureCommand::exec(AdapterLibrary& adapter, int index, const std::string& name,
                          std::ostream& out) {
    HostChannel channel(adapter, index);
    channel.requireUsable();
    channel.execute(name);
    out << name << " executed\n";
}
