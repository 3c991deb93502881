#pragma once

class AdapterFeature;

// Told by a feature after each successful write. Runs on the writing thread before the write
// returns; an exception thrown here reaches the writer (a veto; the new value is already stored).
class FeatureObserver {
  public:
    virtual ~FeatureObserver();
    virtual void featureChanged(AdapterFeature* feature) = 0;
};
