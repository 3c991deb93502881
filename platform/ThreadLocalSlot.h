#pragma once

namespace vaxo::templates::platform {

// One pointer per thread, with a function that destroys a thread's value when that thread ends.
// For state a thread owns and nobody else may inherit: the system gives a new thread an empty
// slot, even when it gives it the id of a thread that has ended. Made once and never freed:
// threads may end after everything else of the library is gone.
class ThreadLocalSlot {
  public:
    using Destroy = void (*)(void* value);

    // Throws std::runtime_error when the system has no slot left.
    explicit ThreadLocalSlot(Destroy destroy);
    ThreadLocalSlot(const ThreadLocalSlot&) = delete;
    ThreadLocalSlot& operator=(const ThreadLocalSlot&) = delete;

    // The calling thread's value; null until it sets one.
    void* get() const;
    void set(void* value);

  private:
    unsigned long key_ = 0;
};

}  // namespace vaxo::templates::platform
