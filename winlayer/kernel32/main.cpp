// The Linux program's entry: picks a display driver, then runs WinMain as Win32 would.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "drivers/driver.h"
#include "drivers/headless/headless_driver.h"
#include "drivers/terminal/terminal_driver.h"
#include "drivers/x11/x11_driver.h"
#include "entry/command_line.h"

namespace {

// The driver WINLAYER_DRIVER names, or else the best one this machine can show: an X display,
// then the terminal the program runs in. Null with the reason on stderr, in one line, when
// there is none.
std::unique_ptr<winlayer::Driver> ChooseDriver(const char* program)
{
    const char* requested = std::getenv("WINLAYER_DRIVER");
    const std::string_view name = requested == nullptr ? "" : requested;
    if (name == "headless") {
        return std::make_unique<winlayer::HeadlessDriver>();
    }
    std::string x11Failure = "cannot open the X display";
    if (name.empty() || name == "x11") {
        if (auto x11 = winlayer::X11Driver::Open(nullptr, &x11Failure)) {
            return x11;
        }
    }
    // What standard input and output are, as the terminal driver found them.
    std::string terminalReason = "not a terminal";
    if (name.empty() || name == "terminal") {
        if (auto terminal = winlayer::TerminalDriver::Open(terminalReason)) {
            return terminal;
        }
    }
    const char* display = std::getenv("DISPLAY");
    const char* why = display == nullptr || *display == 0 ? "DISPLAY is not set" : x11Failure.c_str();
    const char* terminal = terminalReason.c_str();
    if (name.empty()) {
        std::fprintf(stderr,
                     "%s: no display available: %s and standard input and output are %s "
                     "(WINLAYER_DRIVER=headless runs it without showing anything)\n",
                     program, why, terminal);
    } else if (name == "x11") {
        std::fprintf(stderr, "%s: WINLAYER_DRIVER=x11, but %s\n", program, why);
    } else if (name == "terminal") {
        std::fprintf(stderr, "%s: WINLAYER_DRIVER=terminal, but standard input and output are %s\n", program,
                     terminal);
    } else {
        std::fprintf(stderr, "%s: unknown display driver '%s' in WINLAYER_DRIVER (headless, x11 or terminal)\n",
                     program, requested);
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    if (const auto exitCode = winlayer::HandleCommandLine(argc, argv)) {
        return *exitCode;
    }
    auto driver = ChooseDriver(argv[0]);
    if (!driver) {
        return 1;
    }
    winlayer::InstallDriver(std::move(driver));
    char commandLine[] = "";
    ExitProcess(static_cast<UINT>(WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT)));
}
