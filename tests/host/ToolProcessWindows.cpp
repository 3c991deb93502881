/*
 * Starts a child with CreateProcessA and gives it two inheritable files as standard output and
 * error. Its environment is this process's block minus the named variables. run waits for the
 * child without limit and returns its exit code. quoted() follows the C runtime's splitting rules
 * so that run() can join arguments into one command line.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "tests/host/ToolProcess.h"

namespace vaxo::test {

namespace {

bool sameName(const std::string& a, const std::string& b) {
    // Environment names on Windows compare without regard to case, so a name is dropped in any
    // spelling.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// This process's environment without the named variables, as a block for CreateProcessA.
std::vector<char> environmentWithout(const std::vector<std::string>& unset) {
    std::vector<char> block;
    char* strings = ::GetEnvironmentStringsA();
    if (strings == nullptr) return block;
    for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
        const std::string text(entry);
        // Entries of the drives' current folders start with '='.
        const std::size_t equals = text.find('=', 1);
        const std::string name = text.substr(0, equals);
        const bool dropped = std::any_of(unset.begin(), unset.end(),
                                         [&](const std::string& u) { return sameName(u, name); });
        // The entry's own terminating null is copied too.
        if (!dropped) block.insert(block.end(), text.c_str(), text.c_str() + text.size() + 1);
    }
    ::FreeEnvironmentStringsA(strings);
    // The block ends with an extra null after the last entry, so an empty block still needs two.
    if (block.empty()) block.push_back('\0');
    block.push_back('\0');
    return block;
}

HANDLE inheritableFile(const std::string& path) {
    SECURITY_ATTRIBUTES security{};
    security.nLength = sizeof security;
    // The handle is inheritable so that the child, started with inheritance on, can write to it.
    // CREATE_ALWAYS empties a file left from an earlier run.
    security.bInheritHandle = TRUE;
    return ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string ToolProcess::quoted(const std::string& argument) {
    // The C runtime's rules for splitting a command line: backslashes are literal unless they
    // precede a quote, where they are doubled.
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and one more escapes the quote itself: a\"b,
        // with one backslash, is written as a\\\"b.
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, '\\');
    return text + "\"";
}

int ToolProcess::run(const std::string& program, const std::string& arguments,
                     const std::vector<std::string>& unset, const std::string& outFile,
                     const std::string& errFile) {
    HANDLE out = inheritableFile(outFile);
    HANDLE err = inheritableFile(errFile);
    int exitCode = -1;
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        startup.hStdOutput = out;
        startup.hStdError = err;
        // CreateProcessA may write into the command-line buffer, so it gets a mutable string.
        std::string commandLine = quoted(program) + " " + arguments;
        std::vector<char> environment = environmentWithout(unset);
        PROCESS_INFORMATION process{};
        if (::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                             environment.data(), nullptr, &startup, &process)) {
            DWORD code = 0;
            if (::WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
                ::GetExitCodeProcess(process.hProcess, &code)) {
                exitCode = static_cast<int>(code);
            }
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
    }
    if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) ::CloseHandle(err);
    return exitCode;
}

}  // namespace vaxo::test
