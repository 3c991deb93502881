#pragma once

#include "acquisition/AcquisitionStrategy.h"

// At most one image, the newest, waits for the host; older ones go back to the DMA port.
class NewestOnlyStrategy : public AcquisitionStrategy {
  public:
    void newBuffer(std::weak_ptr<Buffer> buffer) override;
};
