// How many of the X screen's pixels the driver gives a logical pixel: what the desktop
// announces (GDK_SCALE, or Xft.dpi in the screen's resource database, 96 dots an inch being 1),
// unless WINLAYER_SCALE says otherwise. The program sees logical pixels at any scale.
#pragma once

#include <X11/Xlib.h>

#include <optional>

namespace winlayer {

// A scale as a setting gives it ("2", "1.5"): within 0.5 to 8, else nothing.
std::optional<double> ScaleSetting(const char* text);
// The scale Xft.dpi gives in `resources` (an X resource database as text): dpi / 96.
std::optional<double> ScaleOfXftDpi(const char* resources);
// WINLAYER_SCALE, else GDK_SCALE (a whole number), else the display's Xft.dpi, else 1.
double ScreenScale(Display* display);

}  // namespace winlayer
