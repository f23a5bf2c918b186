/*
 * Derives the time between two screen refreshes from the timings of the active video mode.
 * RefreshRate asks XRandR and reports any failure as 0.0, as does the variant built without
 * XRandR. RefreshInterval needs no separate error path: 0.0 lies below the accepted range, so it
 * is replaced by the default rate.
 */
#include "drivers/x11/refresh_rate.h"

#ifdef WINLAYER_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif

namespace winlayer {
namespace {

constexpr double kUnknownRate = 60.0;
// Rates outside this are a server's placeholder, not a screen's.
constexpr double kLowestRate = 20.0;
constexpr double kHighestRate = 500.0;

#ifdef WINLAYER_HAVE_XRANDR
double ModeRate(const XRRScreenResources& resources, RRMode id)
{
    for (int i = 0; i < resources.nmode; ++i) {
        const XRRModeInfo& mode = resources.modes[i];
        if (mode.id == id && mode.hTotal != 0 && mode.vTotal != 0) {
            // Pixels per second over pixels per frame, blanking included: 148500000 / (2200 *
            // 1125) = 60. The product is taken in double, so it cannot overflow an integer.
            return static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * mode.vTotal);
        }
    }
    return 0.0;
}

double RefreshRate(Display* display, Window root)
{
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Version 1.3 counts as 103; the current-resources and primary-output requests below need at
    // least that.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 103) {
        return 0.0;
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) {
        return 0.0;
    }
    const RROutput primary = XRRGetOutputPrimary(display, root);
    double rate = 0.0;
    for (int i = 0; i < resources->ncrtc && rate == 0.0; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (crtc == nullptr) {
            continue;
        }
        // A CRTC without a mode is off. With no primary output set, the first lit one whose mode
        // gives a rate is taken.
        bool wanted = crtc->mode != 0;
        if (wanted && primary != 0) {
            wanted = false;
            for (int o = 0; o < crtc->noutput; ++o) {
                wanted = wanted || crtc->outputs[o] == primary;
            }
        }
        if (wanted) {
            rate = ModeRate(*resources, crtc->mode);
        }
        XRRFreeCrtcInfo(crtc);
    }
    if (rate == 0.0 && primary != 0) {
        // The primary output is dark: any lit one.
        for (int i = 0; i < resources->ncrtc && rate == 0.0; ++i) {
            if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i])) {
                rate = crtc->mode != 0 ? ModeRate(*resources, crtc->mode) : 0.0;
                XRRFreeCrtcInfo(crtc);
            }
        }
    }
    XRRFreeScreenResources(resources);
    return rate;
}
#else
double RefreshRate(Display*, Window) { return 0.0; }
#endif

}  // namespace

std::chrono::nanoseconds RefreshInterval(Display* display, Window root)
{
    double rate = RefreshRate(display, root);
    if (rate < kLowestRate || rate > kHighestRate) {
        rate = kUnknownRate;
    }
    // The fraction is cut off: 60 Hz gives 16666666 ns.
    return std::chrono::nanoseconds(static_cast<long long>(1e9 / rate));
}

}  // namespace winlayer
