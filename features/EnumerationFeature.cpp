/*
 * Enumeration kind: two maps translate between entry names, which the host reads and writes, and
 * entry numbers, kept in value. A host write looks the name up and stores its number; a read looks
 * the number up and copies the name. Unknown names or numbers throw std::runtime_error, which the
 * container does not wrap.
 */
#include "features/EnumerationFeature.h"

#include <stdexcept>

#include "logging/LogRecord.h"

namespace {
constexpr const char* kSourceFile = "features/EnumerationFeature";
}

EnumerationFeature::EnumerationFeature() { setType(kTypeEnumeration); }

void EnumerationFeature::addEntry(const std::string& name, int number) {
    nameToValue[name] = number;
    valueToName[number] = name;
}

void EnumerationFeature::setValue(int number) { value = number; }

void EnumerationFeature::getValidEnum(std::string& entry, int index) {
    auto found = valueToName.find(index);
    // With entries filed under 0 and 2, index 1 throws here while index 2 gives the name filed
    // under 2.
    if (found == valueToName.end()) throw std::runtime_error("Invalid enum index!");
    entry = found->second;
}

void EnumerationFeature::doRead(char* buffer) {
    VAXO_LOG(logger(), 1, kSourceFile, "ReadEnum start");
    auto found = valueToName.find(value);
    // Reached when setValue stored a number that has no entry.
    if (found == valueToName.end()) {
        throw std::runtime_error(
            "The parameter has a value that can not be mapped on a enum entry.");
    }
    // Entry names come from owners; an over-long one is cut to fit the host buffer.
    copyToHostBuffer(buffer, found->second);
    VAXO_LOG(logger(), 1, kSourceFile, "ReadEnum End");
}

void EnumerationFeature::doWrite(const char* text) {
    VAXO_LOG(logger(), 1, kSourceFile, "WriteEnum start");
    auto found = nameToValue.find(text);
    if (found == nameToValue.end()) throw std::runtime_error("Invalid enum key!");
    value = found->second;
    VAXO_LOG(logger(), 1, kSourceFile, "WriteEnum End");
}

void EnumerationFeature::doExecute() {
    throw std::runtime_error("Execute function is not implemented for enum feature.");
}
