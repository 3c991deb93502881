#include "platform/LibraryInitController.h"

#include <vector>

#include "platform/GuardedSingleton.h"
#include "platform/SpinLockVariableGuard.h"

using vaxo::templates::platform::SpinLockVariableGuard;
using vaxo::templates::platform::SpinLockVariables;

struct LibraryInitController::Registry {
    std::vector<GuardedSingletonBase*> singletons;  // in registration order
};

namespace {
// All guarded by controllerLock (re-entrant for its holder).
SpinLockVariables controllerLock;
std::uint32_t controllerUseCount = 0;
}  // namespace

// The controller instance: exists exactly while the use count is positive.
static LibraryInitController::Registry* controllerRegistry = nullptr;

void LibraryInitController::init() {
    SpinLockVariableGuard lock(controllerLock);
    if (++controllerUseCount == 1) controllerRegistry = new Registry();
}

void LibraryInitController::deinit() {
    SpinLockVariableGuard lock(controllerLock);
    if (controllerUseCount == 0) return;  // an unmatched deinit must not wrap the count
    if (--controllerUseCount != 0) return;
    Registry* registry = controllerRegistry;
    for (GuardedSingletonBase* singleton : registry->singletons) {
        singleton->preDestroy();
        GuardedSingletonBase** slot = singleton->instanceSlot();
        delete singleton;
        *slot = nullptr;
    }
    delete registry;
    controllerRegistry = nullptr;
}

void LibraryInitController::registerSingleton(GuardedSingletonBase* singleton) {
    SpinLockVariableGuard lock(controllerLock);
    if (controllerRegistry != nullptr) controllerRegistry->singletons.push_back(singleton);
}

std::uint32_t LibraryInitController::useCount() {
    SpinLockVariableGuard lock(controllerLock);
    return controllerUseCount;
}
