#include <sys/syscall.h>
#include <unistd.h>

#include "platform/ThreadId.h"

namespace vaxo::templates::platform {

std::uint32_t currentThreadId() {
    // The kernel's id, cached per thread: one system call per thread, not per record.
    thread_local const std::uint32_t id = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    return id;
}

}  // namespace vaxo::templates::platform
