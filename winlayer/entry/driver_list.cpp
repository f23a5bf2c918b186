#include "entry/driver_list.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "drivers/headless/headless_driver.h"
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
std::unique_ptr<Driver> OpenX11(std::string& whyNot)
{
    std::string failure = "cannot open the X display";
    if (auto driver = X11Driver::Open(nullptr, &failure)) {
        return driver;
    }
    const char* display = std::getenv("DISPLAY");
    whyNot = display == nullptr || *display == 0 ? "DISPLAY is not set" : failure;
    return nullptr;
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
            listed += i + 1 == items.size() ? std::string(" ") + last + " " : ", ";
        }
        listed += items[i];
    }
    return listed;
}

}  // namespace

std::span<const DriverEntry> DriverList() { return kDrivers; }

std::unique_ptr<Driver> ChooseDriver(std::span<const DriverEntry> list, std::string_view requested,
                                     std::string& message)
{
    if (!requested.empty()) {
        for (const DriverEntry& entry : list) {
            if (requested == entry.name) {
                std::string whyNot;
                auto driver = entry.open(whyNot);
                if (!driver) {
                    message = "WINLAYER_DRIVER=" + std::string(entry.name) + ", but " + whyNot;
                }
                return driver;
            }
        }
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
    message = "no display available: " +
              (reasons.empty() ? "this build has no driver that shows a window" : Listed(reasons, "and"));
    return nullptr;
}

std::string QuotedForMessage(std::string_view text, std::size_t limit)
{
    std::string quoted = "'";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\'' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c < 0x20 || c >= 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    quoted += '\'';
    if (text.size() > limit) {
        quoted += "...";
    }
    return quoted;
}

}  // namespace winlayer
