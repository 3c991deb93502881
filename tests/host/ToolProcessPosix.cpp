/*
 * Builds one shell command line around env and runs it with std::system. quoted() makes each
 * inserted path or name a single shell word.
 */
#include <sys/wait.h>

#include <cstdlib>

#include "tests/host/ToolProcess.h"

namespace vaxo::test {

std::string ToolProcess::quoted(const std::string& argument) {
    std::string text = "'";
    for (const char c : argument) {
        if (c == '\'') {
            // Closes the quote, adds an escaped quote and reopens, so it's becomes 'it'\''s'.
            text += "'\\''";
        } else {
            text += c;
        }
    }
    return text + "'";
}

int ToolProcess::run(const std::string& program, const std::string& arguments,
                     const std::vector<std::string>& unset, const std::string& outFile,
                     const std::string& errFile) {
    std::string command = "env";
    for (const std::string& name : unset) command += " -u " + quoted(name);
    command += " " + quoted(program) + " " + arguments + " >" + quoted(outFile) + " 2>" +
               quoted(errFile) + " </dev/null";
    const int status = std::system(command.c_str());
    // A status of -1, or an end by signal, both give -1.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vaxo::test
