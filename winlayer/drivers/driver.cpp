#include "drivers/driver.h"

#include <memory>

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
    auto lock = LockLayer();
    Installed() = std::move(driver);
}

}  // namespace winlayer
