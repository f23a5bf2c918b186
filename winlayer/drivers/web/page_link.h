// What the page and the driver share without a lock: the newest frame going to the page and the
// reports coming from it. The page reaches it through the functions page_link.cpp exports.
#pragma once

#include "drivers/web/page_frames.h"
#include "drivers/web/page_input.h"

namespace winlayer {

struct PageLink {
    PageFrames frames;
    PageInput input;
};

// The one page the program runs in; never destroyed, as the page may call in at any time.
PageLink& ThePage();

}  // namespace winlayer
