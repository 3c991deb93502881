/*
 * Gives a failed channel its stored board, reason and name; each accessor for a DMA port, process,
 * engine or feature table throws the stored reason as a std::runtime_error, which the export frame
 * copies into errstr.
 */
#include "adapter/FailedVideoChannel.h"

#include <stdexcept>

FailedVideoChannel::FailedVideoChannel(std::weak_ptr<BoardWrapper> board, std::string errorText,
                                       std::string name)
    : board_(std::move(board)), errorText_(std::move(errorText)), name_(std::move(name)) {}

void FailedVideoChannel::fail() const { throw std::runtime_error(errorText_); }

std::weak_ptr<DmaPort> FailedVideoChannel::dmaPort() { fail(); }
std::weak_ptr<AppletProcess> FailedVideoChannel::appletProcess() { fail(); }
std::weak_ptr<AcquisitionEngine> FailedVideoChannel::acquisitionEngine() { fail(); }
std::weak_ptr<FeatureContainer> FailedVideoChannel::featureContainer() { fail(); }
