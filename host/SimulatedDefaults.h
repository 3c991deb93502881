#pragma once
// The tool's default configuration on the simulated runtime the build lays out: which adapter to
// load, and the applet of every board when the user has named none.

#include <string>
#include <vector>

class SimulatedDefaults {
  public:
    // <executable folder>/../runtime/bin/libVaxoOrvexAdapter.so (VaxoOrvexAdapter.dll on
    // Windows): the build puts the tool in <build>/host and the runtime in <build>/runtime.
    static std::string adapterPath();

    // When no VAXO_ORVEX_APPLET_<n> is set and the adapter lies in a simulated runtime (one with
    // share/rvsim/boards.json, or RVSIM_CONFIG set), sets the applets of the default
    // configuration: board 0, a GigE board, gets a process with two DMA channels; board 1, a
    // GenICam board, one free-running RGB channel; board 2 an applet file that does not exist.
    // Returns one line per variable set, nothing when the user's configuration stands.
    static std::vector<std::string> apply(const std::string& adapterPath);
};
