#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/rvlib5/FrameGeometry.h"

namespace rvsim {

// One DMA channel of an applet process: its initial geometry and the sensor it sees.
struct DmaDescription {
    FrameGeometry geometry;
    uint32_t maxWidth = 8192;   // largest width and x offset + 1 the channel accepts
    uint32_t maxHeight = 8192;  // largest height and y offset + 1
    // The images the channel plays in place of its test pattern (its "Images" parameter):
    // entries separated by '|', each a file or a folder; empty: the test pattern.
    std::string images;
    // "PictureNumbers": 1 the frames carry their picture number, 0 they do not, -1 the test
    // pattern does and played images do not.
    int pictureNumbers = -1;
};

struct ProcessDescription {
    int cameraPorts = 1;
    std::vector<DmaDescription> dmas;
};

// What an applet provides, read from the applet file: processes with their camera ports and DMA
// channels, the frame rate and trigger mode its channels start with, and which of the
// process-level parameters it lacks.
struct AppletDescription {
    std::string name;
    double frameRate = 30.0;         // frames per second, 0 = as fast as free buffers allow
    int triggerMode = 0;             // RVSIM_FREE_RUN or RVSIM_SOFTWARE_TRIGGER
    bool lacksProcessCount = false;  // parameter 3070 answers -2070
    bool lacksDmaCount = false;      // parameter 3050 answers -2070
    std::vector<ProcessDescription> processes;

    // Parses a description (JSON); throws std::runtime_error naming the problem. Relative image
    // paths are taken inside folder.
    static AppletDescription parse(const std::string& text, const std::string& folder = "");
    // The description of an applet in library form that exports none: one process with one
    // camera port and one 1024 x 1024 Gray8 channel, free-running at 30 frames per second.
    static AppletDescription libraryDefault();
    // Reads the applet file: a shared library (its exported description, else libraryDefault())
    // or a description file. Throws RvError(RV_ERR_INVALID_APPLET) when it is neither.
    static AppletDescription load(const std::string& path);
};

}  // namespace rvsim
