// A library that exports operations by ordinal only, and one function by name, for the
// SharedLibrary tests. On Windows OrdinalExports.def gives the ordinals (without names); on Linux
// OrdinalExports.map exports the ordinal_<n> symbols that stand for them.

#ifdef _WIN32
#define ORDINAL_EXPORTS_API
#else
#define ORDINAL_EXPORTS_API __attribute__((visibility("default")))
#endif

extern "C" {
ORDINAL_EXPORTS_API int ordinal_1() { return 1; }
ORDINAL_EXPORTS_API int ordinal_2() { return 2; }
ORDINAL_EXPORTS_API int ordinal_300() { return 300; }
ORDINAL_EXPORTS_API int ordinalExportsByName() { return 7; }
}
