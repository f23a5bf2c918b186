#include "user32/driver.h"

#include <memory>
#include <utility>

#include "kernel32/layer_lock.h"

namespace winlayer {
namespace {

// Guarded by the layer lock; replaced only before the program starts.
std::unique_ptr<Driver>& Installed()
{
    // Never destroyed: threads may still use it at exit.
    static auto& driver = *new std::unique_ptr<Driver>(std::make_unique<Driver>());
    return driver;
}

}  // namespace

Driver& CurrentDriver() { return *Installed(); }

void InstallDriver(std::unique_ptr<Driver> driver)
{
    std::unique_ptr<Driver> previous;
    {
        auto lock = LockLayer();
        previous = std::exchange(Installed(), std::move(driver));
    }
    // The old driver goes without the lock held: its thread may be waiting for the lock to
    // report something.
}

}  // namespace winlayer
