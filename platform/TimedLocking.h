#pragma once

// The timed mutex, condition variable and system-clock time points of the buffer lock. Linux
// builds use Boost.Thread; Windows builds use the standard library's equivalents, since there is
// no Windows build of Boost.Thread to link.

#include <cstdint>

#ifdef _WIN32
#include <chrono>
#include <condition_variable>
#include <mutex>
#else
#include <boost/chrono/system_clocks.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/lock_types.hpp>
#include <boost/thread/mutex.hpp>
#endif

namespace vaxo::templates::platform::locking {

#ifdef _WIN32
using TimedMutex = std::timed_mutex;
using ConditionVariableAny = std::condition_variable_any;
template <class Mutex>
using UniqueLock = std::unique_lock<Mutex>;
using SystemClock = std::chrono::system_clock;
using std::defer_lock;
namespace chrono = std::chrono;
#else
using TimedMutex = boost::timed_mutex;
using ConditionVariableAny = boost::condition_variable_any;
template <class Mutex>
using UniqueLock = boost::unique_lock<Mutex>;
using SystemClock = boost::chrono::system_clock;
using boost::defer_lock;
namespace chrono = boost::chrono;
#endif

// The time point of the system clock that lies the given nanoseconds after 1970.
inline SystemClock::time_point systemTimePoint(std::int64_t nanosecondsSince1970) {
    return SystemClock::time_point(chrono::duration_cast<SystemClock::duration>(
        chrono::nanoseconds(nanosecondsSince1970)));
}

}  // namespace vaxo::templates::platform::locking
