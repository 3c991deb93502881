#pragma once

#include "acquisition/PixelTransformation.h"

// Copies the buffer's bytes unchanged.
class NoTransformation : public PixelTransformation {
  public:
    void copy(unsigned char* destination, const Buffer& buffer) override;
};
