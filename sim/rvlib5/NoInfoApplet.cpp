// A sample applet in library form (<runtime>/applets/NoInfoApplet.dll) shaped like InfoApplet.dll
// (two processes, the first with two Gray8 DMA channels, no DMA count parameter) but without an
// "Info" export, so a client cannot learn the DMA count of process 0 at all.

#include "sim/rvlib5/RvExport.h"

// The description the simulated library reads when it loads this applet.
RV_EXPORT const char* RvSimAppletDescription(void) {
    return R"({"name": "NoInfoApplet", "frameRate": 30, "lacksDmaCount": true, "processes": [
        {"cameraPorts": 2, "dmas": [{"width": 1024, "height": 1024, "format": "Gray8"},
                                    {"width": 512, "height": 512, "format": "Gray8"}]},
        {"cameraPorts": 1, "dmas": []}]})";
}
