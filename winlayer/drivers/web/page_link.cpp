#include "drivers/web/page_link.h"

#include <emscripten.h>

namespace winlayer {

PageLink& ThePage()
{
    static PageLink& link = *new PageLink;
    return link;
}

}  // namespace winlayer

// Called by the page on the browser's main thread; neither waits for anything.
extern "C" {

// The newest frame, or 0 when none came since the last call (see PageFrame for the layout).
EMSCRIPTEN_KEEPALIVE const winlayer::PageFrame* plasma_take_frame() { return winlayer::ThePage().frames.TakeNewest(); }

EMSCRIPTEN_KEEPALIVE void plasma_report(int kind, int first, int second, int third, int fourth)
{
    winlayer::ThePage().input.Put(winlayer::PageReport{kind, first, second, third, fourth});
}
}
