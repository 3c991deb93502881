#pragma once

#include "errors/AIKException.h"

// No image can be handed out yet; the host is expected to ask again. Not an error at the boundary.
class Pending : public AIKException {
  public:
    using AIKException::AIKException;
};
