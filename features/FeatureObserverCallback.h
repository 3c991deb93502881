#pragma once

#include <functional>

#include "features/FeatureObserver.h"

// An observer that forwards to a function object, usually a bound member operation of the
// feature's owner. The owner keeps the shared pointer and registers the raw pointer on its
// features with addObserver.
class FeatureObserverCallback : public FeatureObserver {
  public:
    using Callback = std::function<void(AdapterFeature*)>;

    FeatureObserverCallback() = default;
    explicit FeatureObserverCallback(Callback callback);

    void setCallback(Callback callback);
    // Calls the callback on the writer's thread; without a callback nothing happens.
    void featureChanged(AdapterFeature* feature) override;

  private:
    Callback callback_;
};
