#pragma once
// Marks the library's exported operations; everything else stays hidden (the project builds with
// hidden visibility by default, and a Windows DLL exports only what is marked or listed).
#ifdef _WIN32
#define RV_EXPORT extern "C" __declspec(dllexport)
#else
#define RV_EXPORT extern "C" __attribute__((visibility("default")))
#endif
