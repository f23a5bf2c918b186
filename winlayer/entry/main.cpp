// The Linux program's entry: picks a display driver, then runs WinMain as Win32 would.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "entry/command_line.h"
#include "entry/driver_list.h"
#include "entry/standard_descriptors.h"
#include "kernel32/process_end.h"
#include "user32/installed_driver.h"

int main(int argc, char** argv)
{
    if (const auto exitCode = winlayer::HandleCommandLine(argc, argv)) {
        return *exitCode;
    }
    // The options only write to what they were given; everything from here on opens files and
    // connections.
    winlayer::OpenClosedStandardDescriptors();
    return winlayer::EndingProcessOnExhaustion("the program's first thread cannot go on", [argv] {
        const char* requested = std::getenv("WINLAYER_DRIVER");
        std::string message;
        auto driver = winlayer::ChooseDriver(winlayer::DriverList(), requested == nullptr ? "" : requested, message);
        if (!driver) {
            std::fprintf(stderr, "%s: %s\n", argv[0], message.c_str());
            return 1;
        }
        winlayer::InstallDriver(std::move(driver));
        char commandLine[] = "";
        ExitProcess(static_cast<UINT>(WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT)));
    });
}
