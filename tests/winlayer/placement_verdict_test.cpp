// What a driver makes of the core's placement of a window, given what its display shows and
// the last report it made: nothing for the answer to its report that its display shows, nothing
// for the answer to a report a newer one has overtaken, and the change otherwise.
#include <gtest/gtest.h>

#include "drivers/placement_verdict.h"

namespace {

using winlayer::DisplayedArea;
using winlayer::JudgePlacement;
using winlayer::PlacementVerdict;

constexpr RECT kDragged{200, 150, 456, 369};   // where the user dragged the window to
constexpr RECT kClamped{200, 150, 312, 177};   // the same place at the core's smallest size
constexpr RECT kOwn{34, 52, 290, 271};         // where the program put it
constexpr RECT kFurther{260, 180, 516, 399};   // where the user dragged it next

TEST(PlacementVerdict, TheDriverChangesTheDisplayOnlyForWhatItDoesNotShow)
{
    struct Case {
        const char* what;
        DisplayedArea display;
        winlayer::input::ReportSerial answers;
        RECT wanted;
        PlacementVerdict verdict;
    } const cases[] = {
        {"the answer to its report, taken as reported", {7, kDragged}, 7, kDragged, PlacementVerdict::AlreadyShown},
        {"the answer to its report, clamped by the core", {7, kDragged}, 7, kClamped, PlacementVerdict::ToShow},
        {"the answer to an older report, a newer one on its way", {8, kFurther}, 7, kDragged,
         PlacementVerdict::Superseded},
        {"the answer to an older report, clamped", {8, kFurther}, 7, kClamped, PlacementVerdict::Superseded},
        {"the program's own placement elsewhere", {7, kDragged}, 0, kOwn, PlacementVerdict::ToShow},
        {"the program's own placement where the display shows it", {7, kOwn}, 0, kOwn,
         PlacementVerdict::AlreadyShown},
        {"the program's own placement while a report is on its way", {8, kFurther}, 0, kOwn,
         PlacementVerdict::ToShow},
        {"the answer to its report after the program placed it elsewhere", {8, kOwn}, 8, kFurther,
         PlacementVerdict::ToShow},
        {"the first placement, nothing shown yet", {0, std::nullopt}, 0, kOwn, PlacementVerdict::ToShow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JudgePlacement(c.display, c.answers, c.wanted), c.verdict);
    }
}

}  // namespace
