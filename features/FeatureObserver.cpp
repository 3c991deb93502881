/*
 * Out-of-line virtual destructor for the observer interface, which has no other code.
 */
#include "features/FeatureObserver.h"

FeatureObserver::~FeatureObserver() = default;
