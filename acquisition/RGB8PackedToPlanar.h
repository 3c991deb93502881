#pragma once

#include "acquisition/RGBPackedToPlanar.h"

// The "RGB8PackedToPlanar" transformation: three one-byte channels per pixel.
class RGB8PackedToPlanar : public RGBPackedToPlanar<unsigned char> {};
