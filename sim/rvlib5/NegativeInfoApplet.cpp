// A sample applet in library form (<runtime>/applets/NegativeInfoApplet.dll) shaped like
// InfoApplet.dll (two processes, no DMA count parameter) whose "Info" export fails every query
// with a negative answer, as an applet built without the DMA count query does.

#include "sim/rvlib5/RvExport.h"

namespace {

// What "Info" answers to every query: a failure, distinct from the library's own codes.
constexpr int kQueryFailed = -7;

}  // namespace

RV_EXPORT int Info(int, int, int, int, int) { return kQueryFailed; }

// The description the simulated library reads when it loads this applet.
RV_EXPORT const char* RvSimAppletDescription(void) {
    return R"({"name": "NegativeInfoApplet", "frameRate": 30, "lacksDmaCount": true, "processes": [
        {"cameraPorts": 2, "dmas": [{"width": 1024, "height": 1024, "format": "Gray8"},
                                    {"width": 512, "height": 512, "format": "Gray8"}]},
        {"cameraPorts": 1, "dmas": []}]})";
}
