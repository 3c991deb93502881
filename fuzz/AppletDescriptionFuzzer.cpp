// The simulator's applet description parser on arbitrary text: it either refuses the text with
// std::runtime_error or yields an applet whose channels fit their sensors.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "sim/include/rvlib5_sim.h"
#include "sim/rvlib5/AppletDescription.h"
#include "sim/rvlib5/PixelFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Copying by size keeps embedded NUL bytes and needs no terminator in the fuzzer's input.
    const std::string text(reinterpret_cast<const char*>(data), size);
    rvsim::AppletDescription applet;
    try {
        applet = rvsim::AppletDescription::parse(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (applet.processes.empty()) std::abort();
    // Written as a negated range so that a NaN frame rate also aborts.
    if (!(applet.frameRate >= 0.0 && applet.frameRate <= 1e6)) std::abort();
    if (applet.triggerMode != RVSIM_FREE_RUN && applet.triggerMode != RVSIM_SOFTWARE_TRIGGER) {
        std::abort();
    }
    for (const auto& process : applet.processes) {
        if (process.cameraPorts < 0) std::abort();
        for (const auto& dma : process.dmas) {
            const auto& g = dma.geometry;
            // Each DMA's window needs a nonzero size within its maximum, offsets below the maximum
            // and a known pixel format.
            if (g.width == 0 || g.width > dma.maxWidth || g.height == 0 ||
                g.height > dma.maxHeight || g.xOffset >= dma.maxWidth ||
                g.yOffset >= dma.maxHeight || !rvsim::PixelFormat::isKnown(g.format)) {
                std::abort();
            }
        }
    }
    return 0;
}
