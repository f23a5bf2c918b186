// How often the screen shows a new picture: frames presented quicker than that are never
// seen, so the driver presents no more often.
#pragma once

#include <X11/Xlib.h>

#include <chrono>

namespace winlayer {

// The time between two refreshes of the screen `root` belongs to, from XRandR: the primary
// output's mode, else the first lit one. 60 Hz when the server does not say (no XRandR, no
// mode, a driver built without it).
std::chrono::nanoseconds RefreshInterval(Display* display, Window root);

}  // namespace winlayer
