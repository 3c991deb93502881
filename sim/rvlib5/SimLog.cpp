#include "sim/rvlib5/SimLog.h"

#include <cstdio>
#include <fstream>
#include <mutex>

#include "sim/rvlib5/SystemServices.h"

namespace rvsim {

void SimLog::write(const std::string& message) {
    static std::mutex mutex;
    const std::string line = "rvsim: " + message + "\n";
    const std::string path = SystemServices::environmentVariable("RVSIM_LOG");
    std::lock_guard<std::mutex> lock(mutex);
    if (!path.empty()) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        if (out << line << std::flush) return;
    }
    // No log file, or it cannot be written: the message still reaches someone.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace rvsim
