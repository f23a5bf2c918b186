/*
 * Judges a placement by its serial first and its rectangle second, so an outdated answer is
 * dropped even if its rectangle is the one shown.
 */
#include "drivers/placement_verdict.h"

namespace winlayer {

PlacementVerdict JudgePlacement(const DisplayedArea& display, input::ReportSerial answers, const RECT& wanted)
{
    // With a last report of 7, an answer to 6 is superseded; 7 and 0 (no report) go on to the
    // comparison.
    if (answers != 0 && answers < display.lastReport) {
        return PlacementVerdict::Superseded;
    }
    const bool shown = display.shows && display.shows->left == wanted.left && display.shows->top == wanted.top &&
                       display.shows->right == wanted.right && display.shows->bottom == wanted.bottom;
    return shown ? PlacementVerdict::AlreadyShown : PlacementVerdict::ToShow;
}

}  // namespace winlayer
