/*
 * An observer that forwards each featureChanged call to a stored function object and does nothing
 * while that object is empty.
 */
#include "features/FeatureObserverCallback.h"

#include <utility>

FeatureObserverCallback::FeatureObserverCallback(Callback callback)
    : callback_(std::move(callback)) {}

void FeatureObserverCallback::setCallback(Callback callback) { callback_ = std::move(callback); }

void FeatureObserverCallback::featureChanged(AdapterFeature* feature) {
    if (callback_) callback_(feature);
}
