/*
 * Picks the screen's scale from the first source that gives a usable value: two environment
 * variables, then the X resource database, then 1. A missing, malformed or out-of-range setting is
 * no error; it yields nothing and the next source is tried.
 */
#include "drivers/x11/screen_scale.h"

#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace winlayer {

std::optional<double> ScaleSetting(const char* text)
{
    if (text == nullptr || *text == 0) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Trailing characters, as in "2x", are refused. The negated range test also refuses NaN, which
    // strtod can return.
    if (*end != 0 || !(value >= 0.5 && value <= 8)) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ScaleOfXftDpi(const char* resources)
{
    if (resources == nullptr) {
        return std::nullopt;
    }
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr) {
        return std::nullopt;
    }
    char* type = nullptr;
    XrmValue value{};
    std::optional<double> scale;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        // Copied, since the value belongs to the database destroyed below.
        const std::string dpi(value.addr, value.size > 0 ? value.size - 1 : 0);  // the size counts the NUL
        char* end = nullptr;
        const double dots = std::strtod(dpi.c_str(), &end);
        // Needs a leading number but lets text follow it; 144 gives 1.5.
        if (end != dpi.c_str() && dots / 96 >= 0.5 && dots / 96 <= 8) {
            scale = dots / 96;
        }
    }
    XrmDestroyDatabase(database);
    return scale;
}

double ScreenScale(Display* display)
{
    if (const std::optional<double> chosen = ScaleSetting(std::getenv("WINLAYER_SCALE"))) {
        return *chosen;
    }
    // GDK_SCALE is a whole number by its definition.
    if (const std::optional<double> gdk = ScaleSetting(std::getenv("GDK_SCALE")); gdk && *gdk == std::floor(*gdk)) {
        return *gdk;
    }
    return ScaleOfXftDpi(XResourceManagerString(display)).value_or(1.0);
}

}  // namespace winlayer
