#pragma once

#include "sim/cameras/CameraExportGuard.h"
#include "sim/enxlib/EnxSimLibrary.h"

namespace enxsim {

// The frame around every enxlib export.
using EnxExportGuard =
    camsim::CameraExportGuard<EnxSimLibrary, ENX_ERR_NOT_ENOUGH_MEMORY, ENX_ERR_INTERNAL>;

}  // namespace enxsim
