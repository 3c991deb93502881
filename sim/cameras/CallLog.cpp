/*
 * Keeps one entry per operation name, in the order of the list given at construction, and finds
 * names by linear search. The library records each call with enter, which also hands back and uses
 * up any pending injected status. Tests inject failures and read counts, arguments and text back
 * by name. reset and clearInjections keep the name list and only clear entries.
 */
#include "sim/cameras/CallLog.h"

namespace camsim {

CallLog::CallLog(std::vector<std::string> names)
    : names_(std::move(names)), entries_(names_.size()) {}

int CallLog::find(const char* name) const {
    if (name == nullptr) return -1;
    for (std::size_t index = 0; index < names_.size(); ++index) {
        if (names_[index] == name) return static_cast<int>(index);
    }
    return -1;
}

const char* CallLog::name(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < names_.size() ? names_[index].c_str()
                                                                         : nullptr;
}

std::int32_t CallLog::enter(int operation, std::initializer_list<std::int64_t> arguments,
                            const char* text) {
    // operation is not checked here; it must be an index that find would return.
    Entry& entry = entries_[operation];
    ++entry.calls;
    entry.argumentCount = 0;
    for (std::int64_t argument : arguments) {
        // Only the first eight arguments are kept. With ten arguments, eight are stored and
        // argumentCount stays at 8.
        if (entry.argumentCount < kMaxArguments) entry.arguments[entry.argumentCount++] = argument;
    }
    entry.hasText = text != nullptr;
    entry.text = text != nullptr ? text : "";
    const std::int32_t status = entry.injected;
    // A one-shot injection is cleared by the call that returns it. An always injection fails every
    // call until clearInjections or reset.
    if (!entry.injectedAlways) entry.injected = 0;
    return status;
}

void CallLog::setText(int operation, const std::string& text) {
    entries_[operation].hasText = true;
    entries_[operation].text = text;
}

bool CallLog::inject(const char* name, std::int32_t status, bool always) {
    const int index = find(name);
    // 0 means "go on" for enter, so it cannot be stored as a failure.
    if (index < 0 || status == 0) return false;
    entries_[index].injected = status;
    entries_[index].injectedAlways = always;
    return true;
}

void CallLog::clearInjections() {
    for (auto& entry : entries_) {
        entry.injected = 0;
        entry.injectedAlways = false;
    }
}

void CallLog::reset() { entries_.assign(names_.size(), Entry()); }

std::int64_t CallLog::callCount(const char* name) const {
    const int index = find(name);
    return index < 0 ? -1 : entries_[index].calls;
}

int CallLog::lastArguments(const char* name, std::int64_t* values, int capacity) const {
    const int index = find(name);
    if (index < 0) return -1;
    const Entry& entry = entries_[index];
    if (entry.calls == 0) return -2;
    for (int i = 0; i < entry.argumentCount && i < capacity && values != nullptr; ++i) {
        values[i] = entry.arguments[i];
    }
    return entry.argumentCount;
}

bool CallLog::lastText(const char* name, std::string& text) const {
    const int index = find(name);
    if (index < 0 || entries_[index].calls == 0 || !entries_[index].hasText) return false;
    text = entries_[index].text;
    return true;
}

}  // namespace camsim
