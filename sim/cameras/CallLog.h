#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace camsim {

// Records every call of a library's operations (count, last integer arguments, last text) and
// holds the failures tests inject. Operations are indices into the name list given at
// construction. Not locked: the library calls it under its own lock.
class CallLog {
  public:
    explicit CallLog(std::vector<std::string> names);

    // Index of a name, -1 for an unknown one.
    int find(const char* name) const;
    // Name of an index, null outside the list; valid as long as the log.
    const char* name(int index) const;
    // Records a call; returns the status injected for it, or 0 to go on.
    std::int32_t enter(int operation, std::initializer_list<std::int64_t> arguments,
                       const char* text);
    // Replaces the text recorded for the current call.
    void setText(int operation, const std::string& text);

    bool inject(const char* name, std::int32_t status, bool always);
    void clearInjections();
    // Forgets calls and injections.
    void reset();
    std::int64_t callCount(const char* name) const;  // -1 for an unknown name
    // Number of arguments of the last call; -1 unknown name, -2 never called.
    int lastArguments(const char* name, std::int64_t* values, int capacity) const;
    // The last call's text; false for an unknown name, no call or no text.
    bool lastText(const char* name, std::string& text) const;

  private:
    static constexpr int kMaxArguments = 8;
    struct Entry {
        std::int64_t calls = 0;
        std::int64_t arguments[kMaxArguments] = {};
        int argumentCount = 0;
        bool hasText = false;
        std::string text;
        std::int32_t injected = 0;  // 0: none
        bool injectedAlways = false;
    };

    std::vector<std::string> names_;
    std::vector<Entry> entries_;
};

}  // namespace camsim
