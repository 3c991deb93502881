#pragma once

#include "platform/LibraryInitController.h"
#include "platform/SpinLockVariableGuard.h"

// Base of the singletons that the LibraryInitController destroys when the library's last user
// lets go.
struct GuardedSingletonBase {
    // Runs right before the controller deletes the singleton.
    virtual void preDestroy() {}
    // Address of the process-wide pointer to this singleton, cleared after deletion.
    virtual GuardedSingletonBase** instanceSlot() = 0;
    virtual ~GuardedSingletonBase();
};

// One process-wide T, created on first use under its own spin lock, registered with the
// controller and initialised once right after creation.
template <typename T>
class GuardedSingleton : public GuardedSingletonBase {
  public:
    static T* instance() {
        vaxo::templates::platform::SpinLockVariableGuard lock(lock_);
        if (instance_ == nullptr) {
            T* created = new T();
            instance_ = created;
            LibraryInitController::registerSingleton(created);
            // Through the base, where initialize is reachable whatever T's access says.
            static_cast<GuardedSingleton<T>*>(created)->initialize();
        }
        return static_cast<T*>(instance_);
    }

    // Whether the instance exists now (no creation).
    static bool exists() {
        vaxo::templates::platform::SpinLockVariableGuard lock(lock_);
        return instance_ != nullptr;
    }

    GuardedSingletonBase** instanceSlot() override { return &instance_; }

  protected:
    virtual void initialize() {}

  private:
    static inline GuardedSingletonBase* instance_ = nullptr;
    static inline vaxo::templates::platform::SpinLockVariables lock_;
};
