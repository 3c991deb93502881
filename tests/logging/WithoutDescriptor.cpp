// Exports something, but not "quellor_descriptor".
#ifdef _WIN32
#define WITHOUT_DESCRIPTOR_EXPORT __declspec(dllexport)
#else
#define WITHOUT_DESCRIPTOR_EXPORT __attribute__((visibility("default")))
#endif

extern "C" WITHOUT_DESCRIPTOR_EXPORT int notADispatcher() { return 1; }
