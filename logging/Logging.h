#pragma once

#include <cstdint>
#include <memory>

#include "platform/GuardedSingleton.h"

namespace vaxo::tools::logging {

class Logger;

// Process-wide logging state: binds the "quellor" dispatcher when it is installed and hands out
// one Logger per dispatcher id. Without a dispatcher every name gets the fallback logger, which
// passes no level the adapter uses.
class Logging : public GuardedSingleton<Logging> {
  public:
    Logging();
    ~Logging() override;

    static Logging& instance() { return *GuardedSingleton<Logging>::instance(); }

    Logger* getLogger(const char* name);
    // Hands a finished record to the dispatcher, or drops it when none is bound.
    void write(std::uint64_t id, std::uint32_t level, const char* text);
    bool hasDispatcher() const;

  protected:
    void initialize() override;

  private:
    // The dispatcher's callbacks, on whatever thread it runs them; they reach the attached
    // instance and do nothing while none is attached or it is being destroyed.
    static void onDetach();
    static void onSetLevel(std::uint64_t id, std::uint32_t level);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vaxo::tools::logging
