#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>

namespace rvsim {

// The rvlib5 operations, in the order of rvlib5.h.
enum class Operation : int {
    InitLibraries,
    FreeLibraries,
    InitEx,
    InitConfigEx,
    FreeGrabber,
    GetBoardType,
    GetBoardNameByType,
    GetSystemInformation,
    GetParameter,
    SetParameter,
    GetParameterWithType,
    SetParameterWithType,
    GetParameterEx,
    GetParameterIdByName,
    GetParameterProperty,
    GetParameterPropertyEx,
    GetLastErrorNumber,
    AllocMemHead,
    AddMem,
    DelMem,
    FreeMemHead,
    RegisterApcHandler,
    AcquireEx,
    StopAcquireEx,
    GetImageEx,
    GetImagePtrEx,
    GetStatusEx,
    SetStatusEx,
    Count
};

// Records every call of an operation (count, last arguments, last text) and holds the failures
// injected by tests. Called from any thread; mutex_ guards the table.
class CallRecorder {
  public:
    static CallRecorder& instance();
    static int find(const char* name);   // Operation index, -1 for an unknown name
    static const char* name(int index);  // null outside 0 to Count - 1

    // Records a call, then waits out the delay injected for it (without holding the table);
    // returns the failure code injected for it, or 0 to go on.
    int64_t enter(Operation operation, std::initializer_list<int64_t> arguments, const char* text);
    // Records the text argument once the operation knows it has one.
    void setText(Operation operation, const char* text);

    int inject(const char* name, int64_t code, bool always);
    int injectDelay(const char* name, unsigned int milliseconds);
    void clearInjections();
    int64_t callCount(const char* name);
    int lastArguments(const char* name, int64_t* values, int capacity);
    int lastText(const char* name, char* buffer, unsigned int* length);

  private:
    static constexpr int kMaxArguments = 8;
    struct Entry {
        int64_t calls = 0;
        int64_t arguments[kMaxArguments] = {};
        int argumentCount = 0;
        bool hasText = false;
        std::string text;
        int64_t injectedCode = 0;  // 0: none
        bool injectedAlways = false;
        unsigned int delayMs = 0;  // 0: none
    };

    CallRecorder() = default;

    std::mutex mutex_;
    Entry entries_[static_cast<int>(Operation::Count)];
};

}  // namespace rvsim
