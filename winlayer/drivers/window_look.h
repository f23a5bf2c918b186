// What a display should show of one window, as the core last said it through the driver
// contract: placement, title, menu bar and what the menu loop tracks. Each part has a version
// that rises when it changes, so that whoever shows the window (a driver's thread, the web
// page) takes across only what changed since it last looked, however many changes came
// meanwhile. `Bar` is the menu bar as the driver lays it out (pixels, cells, the page's JSON).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "user32/driver.h"

namespace winlayer {

template <typename Bar>
struct WindowLook {
    Placement placement;
    bool placed = false;  // a placement has come
    std::string title;
    Bar bar{};
    bool hasMenu = false;
    MenuTracking tracking;
};

// Which parts of a look changed.
struct LookChanges {
    bool placement = false;
    bool title = false;
    bool bar = false;
    bool tracking = false;
    bool Any() const { return placement || title || bar || tracking; }
    // Adds the parts `more` names to those still to be carried out.
    LookChanges& operator|=(const LookChanges& more)
    {
        placement = placement || more.placement;
        title = title || more.title;
        bar = bar || more.bar;
        tracking = tracking || more.tracking;
        return *this;
    }
};

// The versions of a look's parts that a reader has taken.
struct LookVersions {
    std::uint64_t placement = 0;
    std::uint64_t title = 0;
    std::uint64_t bar = 0;
    std::uint64_t tracking = 0;
};

// The look the core's calls write and readers take from. Guarded by its driver's mutex: the
// core writes it from the driver's operations, readers take from it holding the mutex.
template <typename Bar>
class LookRecord {
public:
    void Place(const Placement& placement)
    {
        look_.placement = placement;
        look_.placed = true;
        ++versions_.placement;
    }
    void SetTitle(const std::string& title)
    {
        look_.title = title;
        ++versions_.title;
    }
    void SetBar(Bar bar)
    {
        look_.bar = std::move(bar);
        look_.hasMenu = true;
        ++versions_.bar;
    }
    void Track(const MenuTracking& tracking)
    {
        look_.tracking = tracking;
        ++versions_.tracking;
    }

    const WindowLook<Bar>& Look() const { return look_; }
    const LookVersions& Versions() const { return versions_; }

    // Copies into `shown` the parts that changed since `seen`, which it brings up to date.
    LookChanges TakeChanges(WindowLook<Bar>& shown, LookVersions& seen) const
    {
        const LookChanges changes{TakePart(seen.placement, versions_.placement, shown.placement, look_.placement),
                                  TakePart(seen.title, versions_.title, shown.title, look_.title),
                                  TakePart(seen.bar, versions_.bar, shown.bar, look_.bar),
                                  TakePart(seen.tracking, versions_.tracking, shown.tracking, look_.tracking)};
        shown.placed = look_.placed;
        shown.hasMenu = look_.hasMenu;
        return changes;
    }

private:
    template <typename Part>
    static bool TakePart(std::uint64_t& seen, std::uint64_t version, Part& shown, const Part& part)
    {
        if (seen == version) {
            return false;
        }
        shown = part;
        seen = version;
        return true;
    }

    WindowLook<Bar> look_;
    LookVersions versions_;
};

}  // namespace winlayer
