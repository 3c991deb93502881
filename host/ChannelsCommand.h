#pragma once
// `vaxo-host channels`: every channel the adapter offers, with its board and geometry, and for a
// failed channel the reason.

#include <ostream>

#include "host/AdapterLibrary.h"

class ChannelsCommand {
  public:
    struct Options {
        bool json = false;
    };

    // Throws HostError when the adapter offers no channel at all.
    static void run(AdapterLibrary& adapter, const Options& options, std::ostream& out);
};
