#pragma once

#include <cstdint>

struct GuardedSingletonBase;

// Process-wide use count of the library. The first init creates the controller; the deinit that
// brings the count back to 0 destroys every singleton registered meanwhile, in registration order.
class LibraryInitController {
  public:
    static void init();
    static void deinit();
    // Takes ownership of the singleton while a controller exists; otherwise does nothing, and the
    // singleton is never destroyed by the controller.
    static void registerSingleton(GuardedSingletonBase* singleton);

    static std::uint32_t useCount();

    // The controller's list of registered singletons.
    struct Registry;

  private:
    LibraryInitController() = default;
};
