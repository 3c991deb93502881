// A sample applet in library form (<runtime>/applets/InfoApplet.dll): two processes, the first
// with two Gray8 DMA channels, the second with none, and no DMA count parameter, so clients
// ask the applet library itself through its "Info" export.

#include "sim/rvlib5/RvExport.h"

namespace {

// Query code of "Info" that answers the DMA channel count of process 0.
constexpr int kDmaCountQuery = 1872;

}  // namespace

RV_EXPORT int Info(int query, int, int, int, int) { return query == kDmaCountQuery ? 2 : -2001; }

// The description the simulated library reads when it loads this applet.
RV_EXPORT const char* RvSimAppletDescription(void) {
    return R"({"name": "InfoApplet", "frameRate": 30, "lacksDmaCount": true, "processes": [
        {"cameraPorts": 2, "dmas": [{"width": 1024, "height": 1024, "format": "Gray8"},
                                    {"width": 512, "height": 512, "format": "Gray8"}]},
        {"cameraPorts": 1, "dmas": []}]})";
}
