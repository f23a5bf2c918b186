#include "user32/installed_driver.h"

#include <memory>
#include <utility>

#include "kernel32/threads.h"

namespace winlayer {
namespace {

// Replaced only before the program starts.
std::unique_ptr<Driver>& Installed(const LayerLock&)
{
    // Never destroyed: threads may still use it at exit.
    static auto& driver = *new std::unique_ptr<Driver>(std::make_unique<Driver>());
    return driver;
}

void TellDriverTheProcessEnds()
{
    Driver* driver = nullptr;
    {
        auto lock = LockLayer();
        driver = Installed(lock).get();
    }
    driver->ProcessEnding();
}

}  // namespace

Driver& CurrentDriver(const LayerLock& lock) { return *Installed(lock); }

void InstallDriver(std::unique_ptr<Driver> driver)
{
    std::unique_ptr<Driver> previous;
    {
        auto lock = LockLayer();
        // The display gives back what it borrowed (a terminal's modes) when the process ends;
        // kernel32 knows no driver, so user32 hooks the process end for it. The driver is
        // never replaced once the program runs, so it is called without the lock.
        static const bool hooked = (AddProcessEndHook(lock, TellDriverTheProcessEnds), true);
        (void)hooked;
        previous = std::exchange(Installed(lock), std::move(driver));
    }
    // The old driver goes without the lock held: its thread may be waiting for the lock to
    // report something.
}

}  // namespace winlayer
