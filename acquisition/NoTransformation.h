#pragma once

#include "acquisition/PixelTransformation.h"

// Copies the buffer's bytes unchanged.
class NoTransformation : public PixelTransformation {
  public:
    void transform(unsigned char* destination, std::weak_ptr<Buffer> buffer) override;
};
