#pragma once
// Setting and clearing the process's environment variables from a test, so that the adapter and
// the simulated libraries (which read them through the C runtime or the system) see the change.

#include <cstdlib>
#include <string>

namespace vaxo::test {

inline void setEnvironment(const std::string& name, const std::string& value) {
#ifdef _WIN32
    // Updates the C runtime's copy and the system's; an empty value would remove the variable.
    ::_putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void unsetEnvironment(const std::string& name) {
#ifdef _WIN32
    ::_putenv_s(name.c_str(), "");
#else
    ::unsetenv(name.c_str());
#endif
}

}  // namespace vaxo::test
