/*
 * Starts the channel with its own empty feature table; every other member is set afterwards
 * through the setters.
 */
#include "adapter/AikVideoChannel.h"

#include "acquisition/AcquisitionEngine.h"
#include "camera/CameraConnector.h"
#include "features/FeatureContainer.h"
#include "rvlib/RvConfigurator.h"

AikVideoChannel::AikVideoChannel() : features_(std::make_shared<FeatureContainer>()) {}

AikVideoChannel::~AikVideoChannel() = default;
