#pragma once
// `vaxo-host features`, `get`, `set` and `exec`: a channel's features through the adapter's
// feature exports.

#include <ostream>
#include <string>

#include "host/AdapterLibrary.h"

class FeatureCommand {
  public:
    // Every feature in position order: type, access, value (or why it cannot be read),
    // enumeration entries and description.
    static void list(AdapterLibrary& adapter, int channel, std::ostream& out);
    static void get(AdapterLibrary& adapter, int channel, const std::string& name,
                    std::ostream& out);
    // Writes the value, then prints the value read back when the feature is readable.
    static void set(AdapterLibrary& adapter, int channel, const std::string& name,
                    const std::string& value, std::ostream& out);
    static void exec(AdapterLibrary& adapter, int channel, const std::string& name,
                     std::ostream& out);

    // The name of a feature type code.
    static std::string typeName(int type);
};
