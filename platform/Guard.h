#pragma once

namespace vaxo::templates::patterns {

// Base of the scope guards: remembers the lock it holds and releases it on destruction.
template <typename T>
class Guard {
  public:
    explicit Guard(T target) : target_(target), owns_(true) {}
    virtual ~Guard() {
        if (owns_) target_->unlock();
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  protected:
    T target_;
    bool owns_;
};

}  // namespace vaxo::templates::patterns
