// The Linux program's entry: picks a display driver, then runs WinMain as Win32 would.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "drivers/driver.h"
#include "drivers/headless/headless_driver.h"
#include "drivers/x11/x11_driver.h"

namespace {

// The driver WINLAYER_DRIVER names, or the best one this machine can show; null with the
// reason on stderr when there is none.
std::unique_ptr<winlayer::Driver> ChooseDriver(const char* program)
{
    const char* requested = std::getenv("WINLAYER_DRIVER");
    const std::string_view name = requested == nullptr ? "" : requested;
    if (name == "headless") {
        return std::make_unique<winlayer::HeadlessDriver>();
    }
    if (name.empty() || name == "x11") {
        if (auto x11 = winlayer::X11Driver::Open()) {
            return x11;
        }
    }
    if (name.empty()) {
        std::fprintf(stderr,
                     "%s: no display available: cannot open the X display (is DISPLAY set?) "
                     "(WINLAYER_DRIVER=headless runs it without showing anything)\n",
                     program);
    } else {
        std::fprintf(stderr, "%s: unknown or unavailable display driver '%s' (WINLAYER_DRIVER)\n", program,
                     requested);
    }
    return nullptr;
}

}  // namespace

int main(int, char** argv)
{
    auto driver = ChooseDriver(argv[0]);
    if (!driver) {
        return 1;
    }
    winlayer::InstallDriver(std::move(driver));
    char commandLine[] = "";
    ExitProcess(static_cast<UINT>(WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT)));
}
