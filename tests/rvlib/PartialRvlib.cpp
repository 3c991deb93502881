// A frame-grabber library that offers only three operations.
#ifdef _WIN32
#define RV_EXPORT extern "C" __declspec(dllexport)
#else
#define RV_EXPORT extern "C" __attribute__((visibility("default")))
#endif

struct RvGrabber;

RV_EXPORT int Rv_InitLibraries(const char*) { return 0; }
RV_EXPORT RvGrabber* Rv_InitEx(const char*, unsigned int, int) { return nullptr; }
RV_EXPORT int Rv_getBoardType(int boardIndex) { return boardIndex == 3 ? 4242 : -1; }
