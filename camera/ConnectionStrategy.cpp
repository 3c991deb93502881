/*
 * Out-of-line virtual destructor for the abstract connection strategy interface.
 */
#include "camera/ConnectionStrategy.h"

ConnectionStrategy::~ConnectionStrategy() = default;
