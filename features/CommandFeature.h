#pragma once

#include <functional>

#include "features/AdapterFeature.h"

// An action the host triggers with execute; it has no value to read or write. The function runs
// on the host's calling thread.
struct CommandFeature : public AdapterFeature {
    using Function = std::function<void()>;

    CommandFeature();

    void setFunction(Function function);

    // Until set, throws std::runtime_error "No function is defined for the command.".
    Function function;

  protected:
    void doRead(char* buffer) override;
    void doWrite(const char* text) override;
    void doExecute() override;
};
