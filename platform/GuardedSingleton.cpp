/*
 * Defines the base's virtual destructor out of line, in one translation unit.
 */
#include "platform/GuardedSingleton.h"

GuardedSingletonBase::~GuardedSingletonBase() = default;
