/*
 * String kind: a write stores the whole text, and a read copies at most 255 characters through
 * copyToHostBuffer.
 */
#include "features/StringFeature.h"

#include <stdexcept>

StringFeature::StringFeature() { setType(kTypeString); }

void StringFeature::doRead(char* buffer) { copyToHostBuffer(buffer, value); }

void StringFeature::doWrite(const char* text) { value = text; }

void StringFeature::doExecute() {
    throw std::runtime_error("Execute function is not implemented for string feature.");
}
