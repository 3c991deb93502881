#pragma once

#include "acquisition/AcquisitionStrategy.h"

namespace vaxo::tools::logging {
class Logger;
}

// Queues every image oldest first; when the ring is exhausted the oldest waiting image is given
// back, so the hardware always keeps a buffer to fill, unless it is the only image waiting.
class OldestFirstOverwriteStrategy : public AcquisitionStrategy {
  public:
    void newBuffer(std::weak_ptr<Buffer> buffer) override;
    virtual vaxo::tools::logging::Logger* logger();

  private:
    vaxo::tools::logging::Logger* logger_ = nullptr;
};
