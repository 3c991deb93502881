/*
 * Keeps one Entry per Operation in a fixed table indexed by the enum, with kNames holding each
 * operation's public name in the same order. Test queries and injections name an operation by
 * string, and find maps the name to the same slot the operation itself uses through enter. enter
 * runs on every call: it records count, arguments and text, takes a one-shot injected code, and
 * sleeps any injected delay after unlocking. One mutex guards the table; name lookups run before
 * locking because kNames never changes.
 */
#include "sim/rvlib5/CallRecorder.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "sim/include/rvlib5.h"

namespace rvsim {

namespace {

// Must follow the order of Operation; the static_assert below checks only the count, not the
// order.
const char* const kNames[] = {
    "Rv_InitLibraries",
    "Rv_FreeLibraries",
    "Rv_InitEx",
    "Rv_InitConfigEx",
    "Rv_FreeGrabber",
    "Rv_getBoardType",
    "Rv_getBoardNameByType",
    "Rv_getSystemInformation",
    "Rv_getParameter",
    "Rv_setParameter",
    "Rv_getParameterWithType",
    "Rv_setParameterWithType",
    "Rv_getParameterEx",
    "Rv_getParameterIdByName",
    "Rv_getParameterProperty",
    "Rv_getParameterPropertyEx",
    "Rv_getLastErrorNumber",
    "Rv_AllocMemHead",
    "Rv_AddMem",
    "Rv_DelMem",
    "Rv_FreeMemHead",
    "Rv_registerApcHandler",
    "Rv_AcquireEx",
    "Rv_stopAcquireEx",
    "Rv_getImageEx",
    "Rv_getImagePtrEx",
    "Rv_getStatusEx",
    "Rv_setStatusEx",
};
static_assert(sizeof kNames / sizeof kNames[0] == static_cast<int>(Operation::Count),
              "one name per operation");

}  // namespace

CallRecorder& CallRecorder::instance() {
    // Allocated once and never deleted, so no destructor runs at program exit.
    static CallRecorder* recorder = new CallRecorder();
    return *recorder;
}

const char* CallRecorder::name(int index) {
    return index >= 0 && index < static_cast<int>(Operation::Count) ? kNames[index] : nullptr;
}

int CallRecorder::find(const char* name) {
    if (name == nullptr) return -1;
    for (int index = 0; index < static_cast<int>(Operation::Count); ++index) {
        // Linear, exact and case-sensitive match over the names.
        if (std::strcmp(kNames[index], name) == 0) return index;
    }
    return -1;
}

int64_t CallRecorder::enter(Operation operation, std::initializer_list<int64_t> arguments,
                            const char* text) {
    std::unique_lock<std::mutex> lock(mutex_);
    Entry& entry = entries_[static_cast<int>(operation)];
    ++entry.calls;
    // Reset on each call so the entry holds only the latest call's arguments; arguments beyond
    // kMaxArguments are dropped, so a call with 10 gives argumentCount 8.
    entry.argumentCount = 0;
    for (int64_t argument : arguments) {
        if (entry.argumentCount < kMaxArguments) entry.arguments[entry.argumentCount++] = argument;
    }
    entry.hasText = text != nullptr;
    // A null text clears hasText but leaves the previous string in place; lastText checks hasText
    // before reading it.
    if (entry.hasText) entry.text = text;
    const int64_t code = entry.injectedCode;
    // Unless always was set, the injected code is consumed by the first call: inject(name, -5,
    // false) followed by two calls returns -5, then 0.
    if (!entry.injectedAlways) entry.injectedCode = 0;
    // Copied under the lock so the sleep below needs no access to the table.
    const unsigned int delayMs = entry.delayMs;
    lock.unlock();
    // A slow board: other operations, on any thread, go on meanwhile.
    if (delayMs != 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    return code;
}

void CallRecorder::setText(Operation operation, const char* text) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry& entry = entries_[static_cast<int>(operation)];
    entry.hasText = text != nullptr;
    if (entry.hasText) entry.text = text;
}

int CallRecorder::inject(const char* name, int64_t code, bool always) {
    const int index = find(name);
    // 0 is refused because enter treats 0 as "no injection, go on".
    if (index < 0 || code == 0) return RV_ERR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(mutex_);
    entries_[index].injectedCode = code;
    entries_[index].injectedAlways = always;
    return RV_OK;
}

int CallRecorder::injectDelay(const char* name, unsigned int milliseconds) {
    const int index = find(name);
    if (index < 0) return RV_ERR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(mutex_);
    // 0 removes a delay.
    entries_[index].delayMs = milliseconds;
    return RV_OK;
}

// Only the injections are cleared; call counts, arguments and texts stay.
void CallRecorder::clearInjections() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& entry : entries_) {
        entry.injectedCode = 0;
        entry.injectedAlways = false;
        entry.delayMs = 0;
    }
}

int64_t CallRecorder::callCount(const char* name) {
    const int index = find(name);
    // For an unknown name the error code is returned in place of a count.
    if (index < 0) return RV_ERR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_[index].calls;
}

int CallRecorder::lastArguments(const char* name, int64_t* values, int capacity) {
    const int index = find(name);
    if (index < 0) return RV_ERR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry& entry = entries_[index];
    if (entry.calls == 0) return RV_ERR_NOT_AVAILABLE;
    // Copies at most capacity values, none when values is null, but returns the full argumentCount
    // so a caller can detect a short buffer.
    for (int i = 0; i < entry.argumentCount && i < capacity && values != nullptr; ++i) {
        values[i] = entry.arguments[i];
    }
    return entry.argumentCount;
}

int CallRecorder::lastText(const char* name, char* buffer, unsigned int* length) {
    const int index = find(name);
    if (index < 0 || length == nullptr) return RV_ERR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(mutex_);
    const Entry& entry = entries_[index];
    if (entry.calls == 0 || !entry.hasText) return RV_ERR_NOT_AVAILABLE;
    // Counts the terminating NUL: "abc" needs 4.
    const unsigned int needed = static_cast<unsigned int>(entry.text.size() + 1);
    // A null buffer or a short one serves as a size query: length receives the size needed and
    // nothing is copied.
    if (buffer == nullptr || *length < needed) {
        *length = needed;
        return RV_ERR_NOT_ENOUGH_MEMORY;
    }
    std::memcpy(buffer, entry.text.c_str(), needed);
    *length = needed;
    return RV_OK;
}

}  // namespace rvsim
