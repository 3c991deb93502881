#pragma once
// The operating-system services the host tool needs besides loading the adapter: its own
// location, the environment, and whether an output is a terminal.

#include <optional>
#include <string>

class HostEnvironment {
  public:
    // The folder holding the running executable.
    static std::string executableFolder();
    // Set and not empty.
    static std::optional<std::string> variable(const std::string& name);
    static void setVariable(const std::string& name, const std::string& value);
    static bool isTerminal(int fileDescriptor);
    static bool isRegularFile(const std::string& path);
};
