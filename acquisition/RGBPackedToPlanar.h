#pragma once

#include "acquisition/PixelTransformation.h"

// Packed three-channel pixels to three planes, the last channel of each pixel in the first
// plane. Written over the channel type; only one-byte channels are converted.
template <typename Channel>
class RGBPackedToPlanar : public PixelTransformation {
    static_assert(sizeof(Channel) == 1, "only one-byte channels are converted");

  public:
    // Writes 3 * (size / 3) bytes; a trailing one or two bytes of the buffer are dropped.
    void copy(unsigned char* destination, const Buffer& buffer) override;
};

extern template class RGBPackedToPlanar<unsigned char>;
