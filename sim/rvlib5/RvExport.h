#pragma once
// Marks the library's exported operations; everything else stays hidden (the project builds with
// hidden visibility by default).
#define RV_EXPORT extern "C" __attribute__((visibility("default")))
