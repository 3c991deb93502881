#pragma once
// Runs a program as a child process for the host tool's tests, with its standard output and error
// in files: through the shell on Linux (ToolProcessPosix.cpp), CreateProcessA on Windows
// (ToolProcessWindows.cpp).

#include <string>
#include <vector>

namespace vaxo::test {

class ToolProcess {
  public:
    // One argument quoted for the command line that run() takes.
    static std::string quoted(const std::string& argument);

    // Runs `program` with `arguments` (already quoted where needed) in an environment without the
    // variables named in `unset`. Returns the exit code, or -1 when the program could not be
    // started or did not end normally.
    static int run(const std::string& program, const std::string& arguments,
                   const std::vector<std::string>& unset, const std::string& outFile,
                   const std::string& errFile);
};

}  // namespace vaxo::test
