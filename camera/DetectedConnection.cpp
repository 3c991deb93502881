/*
 * Holds the cameras a port detected, in the order given, and hands each one out by index after a
 * bounds check.
 */
#include "camera/DetectedConnection.h"

#include <stdexcept>
#include <utility>

DetectedConnection::DetectedConnection(std::vector<std::shared_ptr<Camera>> cameras)
    : cameras_(std::move(cameras)) {}

std::uint64_t DetectedConnection::cameraCount() const { return cameras_.size(); }

std::shared_ptr<Camera> DetectedConnection::camera(std::uint64_t index) const {
    if (index >= cameras_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return cameras_[index];
}
