// The driver in use: set once, before the program starts; guarded by the layer lock, and called
// with it held, so a driver's operations run one at a time.
#pragma once

#include <memory>

#include "kernel32/layer_lock.h"
#include "user32/driver.h"

namespace winlayer {

Driver& CurrentDriver(const LayerLock& lock);
void InstallDriver(std::unique_ptr<Driver> driver);

}  // namespace winlayer
