#pragma once

// The timed mutex, condition variable and system-clock time points of the buffer lock.
//
// The mutex is a ParkingTimedMutex on both systems: a free lock and its unlock are one atomic
// operation each, where a system mutex costs a library call each way (and Boost.Thread's timed
// mutex on Linux, a mutex and a condition variable, two lock acquisitions and a signal), on
// every hold of the lock, several times per frame. The condition variable is Boost.Thread's on
// Linux and the standard library's on Windows, where there is no Windows build of Boost.Thread
// to link.

#include <chrono>
#include <cstdint>
#include <mutex>

#include "platform/ParkingTimedMutex.h"

#ifdef _WIN32
#include <condition_variable>
#else
#include <boost/chrono/system_clocks.hpp>
#include <boost/thread/condition_variable.hpp>
#endif

namespace vaxo::templates::platform::locking {

using TimedMutex = ParkingTimedMutex;
template <class Mutex>
using UniqueLock = std::unique_lock<Mutex>;
using std::defer_lock;
using std::try_to_lock;

#ifdef _WIN32
using ConditionVariableAny = std::condition_variable_any;
using WaitClock = std::chrono::system_clock;
namespace waitChrono = std::chrono;
#else
using ConditionVariableAny = boost::condition_variable_any;
using WaitClock = boost::chrono::system_clock;
namespace waitChrono = boost::chrono;
#endif

// The time point of the system clock that lies the given nanoseconds after 1970, for a timed
// lock of the mutex.
inline std::chrono::system_clock::time_point lockTimePoint(std::int64_t nanosecondsSince1970) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::nanoseconds(nanosecondsSince1970)));
}

// The same time point for a wait on the condition variable.
inline WaitClock::time_point waitTimePoint(std::int64_t nanosecondsSince1970) {
    return WaitClock::time_point(waitChrono::duration_cast<WaitClock::duration>(
        waitChrono::nanoseconds(nanosecondsSince1970)));
}

}  // namespace vaxo::templates::platform::locking
