#pragma once

#include <functional>

#include "features/AdapterFeature.h"

// A feature whose value lives elsewhere (a frame-grabber parameter, a camera value): reads,
// writes and executes are forwarded to functions the creator binds, on the host's calling
// thread. The creator also sets the type code, which stays -1 otherwise. A function not set
// throws AIKException "This function is not implemented.".
struct ProxyFeature : public AdapterFeature {
    using ReadFunction = std::function<void(char*)>;
    using WriteFunction = std::function<void(const char*)>;
    using ExecuteFunction = std::function<void()>;

    ProxyFeature();

    void setReadFunction(ReadFunction function);
    void setWriteFunction(WriteFunction function);
    void setExecuteFunction(ExecuteFunction function);

    // The read function receives the host's 256-byte buffer and must stay within it.
    ReadFunction readFunction;
    WriteFunction writeFunction;
    ExecuteFunction executeFunction;

  protected:
    void doRead(char* buffer) override;
    void doWrite(const char* text) override;
    void doExecute() override;
};
