/*
 * Boolean kind: reads give "True" or "False", while writes compare exactly with "True", so "true"
 * or "1" stores false.
 */
#include "features/BooleanFeature.h"

#include <cstring>
#include <stdexcept>

BooleanFeature::BooleanFeature() { setType(kTypeBoolean); }

void BooleanFeature::doRead(char* buffer) { copyToHostBuffer(buffer, value ? "True" : "False"); }

void BooleanFeature::doWrite(const char* text) { value = std::strcmp(text, "True") == 0; }

void BooleanFeature::doExecute() {
    throw std::runtime_error("Execute function is not implemented for bool feature.");
}
