/*
 * Answers the program's arguments before the program itself runs: a lone help or version option
 * prints its text on stdout, and no argument at all lets the caller go on. Every other command
 * line ends in one line on stderr and exit code 2. The two printing options share a helper that
 * turns a failed write into exit code 1.
 */
#include "entry/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "drivers/quoted_text.h"

#ifndef PLASMA_VERSION
#error "PLASMA_VERSION is set by the build from the project's version"
#endif

namespace winlayer {
namespace {

constexpr const char* kUsage =
    "Usage: plasma [-h | --help | --version]\n"
    "\n"
    "Plasma animates a colour-flow effect in one resizable window and shows its frame\n"
    "rate in the caption.\n"
    "\n"
    "Display:\n"
    "  A window on the Wayland compositor of $WAYLAND_DISPLAY when there is one; else\n"
    "  a window on the X server of $DISPLAY when that can be opened; otherwise, when\n"
    "  standard input and output are a terminal, the picture in the terminal: in\n"
    "  24-bit colour where COLORTERM is truecolor or 24bit or TERM ends in -direct,\n"
    "  else in the 256-colour palette; it needs a colour TERM and a UTF-8 locale.\n"
    "  With none of them it says so and exits with code 1.\n"
    "  WINLAYER_DRIVER=wayland    use the Wayland compositor only\n"
    "  WINLAYER_DRIVER=x11        use the X display only (XWayland on Wayland)\n"
    "  WINLAYER_DRIVER=terminal   use the terminal only\n"
    "  WINLAYER_DRIVER=headless   run on an in-memory display that shows nothing\n"
    "  WINLAYER_X11_NO_SHM=1      send frames with XPutImage instead of shared memory\n"
    "  WINLAYER_SCALE=2           on X11, draw at 2 (1.5, ...) screen pixels a pixel;\n"
    "                             else GDK_SCALE, else the screen's Xft.dpi / 96\n"
    "\n"
    "Keys:\n"
    "  Escape        close the window\n"
    "  F10 or Alt    open the menu with the keyboard\n"
    "  Alt+F4        close the window\n"
    "  Ctrl+C        end the program, in a terminal\n"
    "\n"
    "Options:\n"
    "  -h, --help    show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0 when the window is closed; 1 when no display can be used or the program\n"
    "  cannot go on (it says why); 2 for an unknown argument. Ended by SIGINT,\n"
    "  SIGTERM or SIGHUP, it ends by that same signal on every display (a terminal\n"
    "  is given back first), so its parent can tell a kill from a normal end.\n";

// Writes `text` on stdout; false, with the reason on stderr, when it could not be written
// (a closed stdout, a full disk).
bool Print(const char* program, const char* text)
{
    // fputs may only fill the buffer, so the flush makes a full disk or closed stdout show here,
    // while the exit code can still tell of it.
    if (std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0) {
        return true;
    }
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program, std::strerror(errno));
    return false;
}

}  // namespace

std::optional<int> HandleCommandLine(int argc, const char* const* argv)
{
    // A program can be started with argc 0 or an empty argv[0]; its messages then begin with
    // "plasma".
    const char* program = argc > 0 && argv[0] != nullptr && *argv[0] != 0 ? argv[0] : "plasma";
    // Returning here also guards the read of argv[1] below.
    if (argc <= 1) {
        return std::nullopt;
    }
    const std::string_view option = argv[1];
    const bool help = option == "-h" || option == "--help";
    if (argc == 2 && help) {
        return Print(program, kUsage) ? 0 : 1;
    }
    if (argc == 2 && option == "--version") {
        return Print(program, "plasma " PLASMA_VERSION "\n") ? 0 : 1;
    }
    // A known option gets this far only when argc is above 2, since alone it has returned already,
    // so argv[2] exists. "plasma --help x" complains of x after --help; "plasma x --help"
    // complains of x as unknown. Just the first offending argument is named.
    const bool known = help || option == "--version";
    const std::string what = known ? "unexpected argument " + QuotedForMessage(argv[2]) + " after " + argv[1]
                                   : "unknown argument " + QuotedForMessage(option);
    std::fprintf(stderr, "%s: %s; '%s --help' shows the usage\n", program, what.c_str(), program);
    return 2;
}

}  // namespace winlayer
