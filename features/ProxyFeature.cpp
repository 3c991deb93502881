/*
 * Proxy kind: each operation calls a function supplied by the creator. Unset functions throw
 * AIKException, so through the container a read of one yields "Feature could not be read. (This
 * function is not implemented.)".
 */
#include "features/ProxyFeature.h"

#include <utility>

#include "errors/AIKException.h"

namespace {
constexpr const char* kNotImplemented = "This function is not implemented.";
}

ProxyFeature::ProxyFeature()
    : readFunction([](char*) { throw AIKException(kNotImplemented); }),
      writeFunction([](const char*) { throw AIKException(kNotImplemented); }),
      executeFunction([] { throw AIKException(kNotImplemented); }) {}

void ProxyFeature::setReadFunction(ReadFunction function) { readFunction = std::move(function); }

void ProxyFeature::setWriteFunction(WriteFunction function) { writeFunction = std::move(function); }

void ProxyFeature::setExecuteFunction(ExecuteFunction function) {
    executeFunction = std::move(function);
}

void ProxyFeature::doRead(char* buffer) {
    // Gives the same refusal when a setter later stored an empty function, instead of
    // std::bad_function_call.
    if (!readFunction) throw AIKException(kNotImplemented);
    readFunction(buffer);
}

void ProxyFeature::doWrite(const char* text) {
    if (!writeFunction) throw AIKException(kNotImplemented);
    writeFunction(text);
}

void ProxyFeature::doExecute() {
    if (!executeFunction) throw AIKException(kNotImplemented);
    executeFunction();
}
