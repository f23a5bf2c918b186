#include "kernel32/module_resources.h"

#include <mutex>

namespace winlayer {

namespace {

struct Registered {
    std::mutex lock;
    std::span<const std::byte> bytes;
};

// A function-local static, so that a registration made by another translation unit's
// static initialiser finds it constructed whatever the order of initialisation.
Registered& Registry()
{
    static Registered registered;
    return registered;
}

}  // namespace

void RegisterModuleResources(std::span<const std::byte> resFile)
{
    Registered& registry = Registry();
    std::lock_guard guard(registry.lock);
    registry.bytes = resFile;
}

std::span<const std::byte> ModuleResources()
{
    Registered& registry = Registry();
    std::lock_guard guard(registry.lock);
    return registry.bytes;
}

}  // namespace winlayer
