/*
 * Chooses the display the program runs on, from a table of drivers that the build's WINLAYER_HAS_
 * switches fill. Each entry's opener gives back a driver, or null with the reason in a string. A
 * requested name tries that entry alone; without one, the automatic entries are tried in table
 * order until one opens. When nothing opens, the reasons are joined into one message for the
 * caller.
 */
#include "entry/driver_list.h"

#include <cstdlib>
#include <vector>

#include "drivers/headless/headless_driver.h"
#include "drivers/quoted_text.h"
#if WINLAYER_HAS_TERMINAL
#include "drivers/terminal/terminal_driver.h"
#endif
#if WINLAYER_HAS_WAYLAND
#include "drivers/wayland/wayland_driver.h"
#endif
#if WINLAYER_HAS_WEB
#include "drivers/web/web_driver.h"
#endif
#if WINLAYER_HAS_X11
#include "drivers/x11/x11_driver.h"
#endif

namespace winlayer {
namespace {

#if WINLAYER_HAS_X11
// An empty DISPLAY counts as unset, so no connection is attempted and the reason names the
// variable.
std::unique_ptr<Driver> OpenX11(std::string& whyNot)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0) {
        whyNot = "DISPLAY is not set";
        return nullptr;
    }
    return X11Driver::Open(display, &whyNot);
}
#endif

#if WINLAYER_HAS_WAYLAND
// The compositor WAYLAND_DISPLAY or WAYLAND_SOCKET names, when it offers xdg-shell windows.
std::unique_ptr<Driver> OpenWayland(std::string& whyNot) { return WaylandDriver::Open(whyNot); }
#endif

#if WINLAYER_HAS_TERMINAL
std::unique_ptr<Driver> OpenTerminal(std::string& whyNot)
{
    // What standard input and output are, as the terminal driver found them.
    std::string what = "not a terminal";
    // The preset text stands unless Open replaces it, and has to read on after "standard input and
    // output are".
    if (auto driver = TerminalDriver::Open(what)) {
        return driver;
    }
    whyNot = "standard input and output are " + what;
    return nullptr;
}
#endif

#if WINLAYER_HAS_WEB
// The page the program was loaded in; it is always there.
std::unique_ptr<Driver> OpenWeb(std::string& whyNot) { return WebDriver::Open(whyNot); }
#endif

// Shows nothing and never ends by itself: for tests, and only when named.
std::unique_ptr<Driver> OpenHeadless(std::string&) { return std::make_unique<HeadlessDriver>(); }

// The order is the order of preference when no driver is requested. The headless entry stands
// outside the switches, so the array has an element in every build; its false keeps it out of the
// automatic search, though it can still be requested by name.
constexpr DriverEntry kDrivers[] = {
#if WINLAYER_HAS_WEB
    {"web", true, OpenWeb},
#endif
#if WINLAYER_HAS_WAYLAND
    {"wayland", true, OpenWayland},
#endif
#if WINLAYER_HAS_X11
    {"x11", true, OpenX11},
#endif
#if WINLAYER_HAS_TERMINAL
    {"terminal", true, OpenTerminal},
#endif
    {"headless", false, OpenHeadless},
};

// "a", "a or b", "a, b or c" (with `last` "or").
std::string Listed(const std::vector<std::string>& items, const char* last)
{
    std::string listed;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            // With three items, i = 1 adds a comma and i = 2, the last, adds the word; a single
            // item gets neither.
            listed += i + 1 == items.size() ? std::string(" ") + last + " " : ", ";
        }
        listed += items[i];
    }
    return listed;
}

}  // namespace

std::span<const DriverEntry> DriverList() { return kDrivers; }

// The message is written only when null is returned; reasons gathered before a later driver opens
// are dropped.
std::unique_ptr<Driver> ChooseDriver(std::span<const DriverEntry> list, std::string_view requested,
                                     std::string& message)
{
    if (!requested.empty()) {
        for (const DriverEntry& entry : list) {
            if (requested == entry.name) {
                std::string whyNot;
                auto driver = entry.open(whyNot);
                // A requested driver that fails ends the search with no fallback to another:
                // "WINLAYER_DRIVER=x11, but DISPLAY is not set".
                if (!driver) {
                    message = "WINLAYER_DRIVER=" + std::string(entry.name) + ", but " + whyNot;
                }
                return driver;
            }
        }
        // The names offered include entries that are not automatic, as these can be requested too.
        std::vector<std::string> names;
        for (const DriverEntry& entry : list) {
            names.emplace_back(entry.name);
        }
        message = "unknown display driver " + QuotedForMessage(requested) + " in WINLAYER_DRIVER (" +
                  Listed(names, "or") + ")";
        return nullptr;
    }
    std::vector<std::string> reasons;
    for (const DriverEntry& entry : list) {
        if (!entry.automatic) {
            continue;
        }
        std::string whyNot;
        if (auto driver = entry.open(whyNot)) {
            return driver;
        }
        reasons.push_back(whyNot);
    }
    // No reasons means that the list had no automatic entry, as each one that fails adds its own.
    message = "no display available: " +
              (reasons.empty() ? "this build has no driver that shows a window" : Listed(reasons, "and"));
    return nullptr;
}

}  // namespace winlayer
