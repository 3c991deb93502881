/*
 * Command kind: execute runs the stored function, and read and write throw std::runtime_error,
 * which the container passes on unwrapped.
 */
#include "features/CommandFeature.h"

#include <stdexcept>
#include <utility>

CommandFeature::CommandFeature()
    : function([] { throw std::runtime_error("No function is defined for the command."); }) {
    setType(kTypeCommand);
}

void CommandFeature::setFunction(Function newFunction) { function = std::move(newFunction); }

void CommandFeature::doRead(char* /*buffer*/) {
    throw std::runtime_error("Read function is not implemented for command feature.");
}

void CommandFeature::doWrite(const char* /*text*/) {
    throw std::runtime_error("Write function is not implemented for command feature.");
}

void CommandFeature::doExecute() {
    // Guards against a function emptied through setFunction, which would otherwise throw
    // std::bad_function_call when called.
    if (!function) throw std::runtime_error("No function is defined for the command.");
    function();
}
