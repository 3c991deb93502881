// Exports something, but not "quellor_descriptor".
extern "C" __attribute__((visibility("default"))) int notADispatcher() { return 1; }
