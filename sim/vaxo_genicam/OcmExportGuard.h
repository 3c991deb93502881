#pragma once

#include "sim/cameras/CameraExportGuard.h"
#include "sim/vaxo_genicam/OcmSimLibrary.h"

namespace ocmsim {

// The frame around every vaxo_genicam export.
using OcmExportGuard =
    camsim::CameraExportGuard<OcmSimLibrary, OCM_ERR_NOT_ENOUGH_MEMORY, OCM_ERR_INTERNAL>;

}  // namespace ocmsim
