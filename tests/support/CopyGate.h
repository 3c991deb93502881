#pragma once
// A copy into host memory held half-way on purpose. One page in the middle of a guarded host
// memory is closed; the first access to it (the adapter's copy inside GetImage) waits in the
// fault handler until the test opens the gate, then the page is opened and the copy goes on
// where it stopped. A test thus holds a GetImage inside its copy for as long as it needs and
// sees what other calls do meanwhile, every run, without relying on timing.
//
// Beside it: whether another thread of the process sleeps on a lock right now, as the system
// sees it, so that a test tells a call that waits from one that went on.
//
// POSIX only (a signal handler and the system's task list).

#ifndef _WIN32

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/GuardedHostMemory.h"

namespace vaxo::test {

class CopyGate {
  public:
    // Closes the page that holds byte `offset` of memory; the page must lie wholly inside it.
    // One gate at a time in a process.
    CopyGate(GuardedHostMemory& memory, std::size_t offset) {
        State& gate = state();
        const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        const auto first = reinterpret_cast<std::uintptr_t>(memory.data());
        const std::uintptr_t page = (first + offset) / pageSize * pageSize;
        if (page < first || page + pageSize > first + memory.size()) {
            throw std::logic_error("the gate page must lie inside the memory");
        }
        gate.pageSize = pageSize;
        gate.reached.store(false);
        gate.opened.store(false);
        gate.page.store(reinterpret_cast<unsigned char*>(page));
        struct sigaction action {};
        action.sa_sigaction = &onFault;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        if (::sigaction(SIGSEGV, &action, &gate.previous) != 0 ||
            ::mprotect(gate.page.load(), pageSize, PROT_NONE) != 0) {
            throw std::runtime_error("cannot close the gate page");
        }
    }
    ~CopyGate() {
        State& gate = state();
        gate.opened.store(true);
        ::mprotect(gate.page.load(), gate.pageSize, PROT_READ | PROT_WRITE);
        ::sigaction(SIGSEGV, &gate.previous, nullptr);
        gate.page.store(nullptr);
    }
    CopyGate(const CopyGate&) = delete;
    CopyGate& operator=(const CopyGate&) = delete;

    // Whether an access reached the closed page within patience.
    bool waitReached(std::chrono::milliseconds patience) const {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!state().reached.load()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    // Lets the held access go on.
    void open() { state().opened.store(true); }

  private:
    struct State {
        std::atomic<unsigned char*> page{nullptr};
        std::size_t pageSize = 0;
        std::atomic<bool> reached{false};
        std::atomic<bool> opened{false};
        struct sigaction previous {};
    };
    // Made by the first gate, before any handler can run.
    static State& state() {
        static State gate;
        return gate;
    }

    static void onFault(int, siginfo_t* info, void*) {
        State& gate = state();
        auto* address = static_cast<unsigned char*>(info->si_addr);
        unsigned char* page = gate.page.load();
        if (page == nullptr || address < page || address >= page + gate.pageSize) {
            // A fault of its own (the guard page after the memory, a stray pointer): the access
            // faults again on return and meets the handler there was before.
            ::sigaction(SIGSEGV, &gate.previous, nullptr);
            return;
        }
        gate.reached.store(true);
        const timespec pause{0, 100000};
        while (!gate.opened.load()) ::nanosleep(&pause, nullptr);
        ::mprotect(page, gate.pageSize, PROT_READ | PROT_WRITE);
    }
};

inline long currentTaskId() { return static_cast<long>(::syscall(SYS_gettid)); }

// Whether thread `task` of this process sleeps in a futex wait now (a mutex or a condition
// variable), from the system's task list.
inline bool sleepsOnALock(long task) {
    const std::string folder = "/proc/self/task/" + std::to_string(task);
    std::ifstream statFile(folder + "/stat");
    std::string stat;
    std::getline(statFile, stat);
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos || name + 2 >= stat.size() || stat[name + 2] != 'S') return false;
    std::ifstream syscallFile(folder + "/syscall");
    long number = -1;
    // "running" instead of a number: not in a system call.
    if (!(syscallFile >> number)) return false;
    return number == SYS_futex;
}

enum class CallState { Waiting, Finished, Neither };

inline void PrintTo(CallState state, std::ostream* out) {
    *out << (state == CallState::Waiting    ? "waiting"
             : state == CallState::Finished ? "finished"
                                            : "neither");
}

// Watches a call on thread `task` until it finished (finished() holds) or it sleeps on a lock in
// three looks in a row, a millisecond apart: a call that goes on never sleeps that long on a lock
// nobody holds. Neither after patience.
template <typename Finished>
CallState watchCall(const std::atomic<long>& task, Finished finished,
                    std::chrono::milliseconds patience = std::chrono::milliseconds(10000)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int inARow = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        if (finished()) return CallState::Finished;
        const long id = task.load();
        inARow = id != 0 && sleepsOnALock(id) ? inARow + 1 : 0;
        if (inARow == 3 && !finished()) return CallState::Waiting;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return CallState::Neither;
}

}  // namespace vaxo::test

#endif  // _WIN32
