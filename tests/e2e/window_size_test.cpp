// Resizing, minimising, restoring and "Optimal Size": the check mark, the caption's size and
// what is drawn follow the client area.
#include "resources/command_ids.h"
#include "running_program.h"
#include "shell/shell_state.h"
#include "user32/menu_constants.h"

namespace plasma_e2e {
namespace {

using namespace winlayer::testing;

// Starts every test at tick 1000, which makes 999 the caption reference. A pass at 1500 comes 501
// ms later and is the earliest to update the caption; after that update, 2001 is the next such
// tick.
class WindowSize : public ScriptedProgram {
protected:
    void SetUp() override
    {
        ScriptedProgram::SetUp();
        ASSERT_TRUE(Start(1000));
    }

    // Takes a client size, while the drag needs the outer one. Callers wait with Idle before they
    // look at the result.
    void DragClientTo(int width, int height)
    {
        const SIZE outer = OuterSizeFor(width, height);
        DragFrameTo(window, outer.cx, outer.cy);
    }

    bool OptimalSizeChecked() { return (MenuFlags(window, IDM_OPTIMAL_SIZE) & MF_CHECKED) != 0; }

    SIZE ClientSize()
    {
        RECT client{};
        EXPECT_TRUE(GetClientRect(window, &client));
        return SIZE{client.right - client.left, client.bottom - client.top};
    }

    RECT Frame()
    {
        RECT frame{};
        EXPECT_TRUE(GetWindowRect(window, &frame));
        return frame;
    }
};

// Uses EXPECT rather than ASSERT, so one failure reports every edge that is off.
void ExpectRect(const RECT& rect, LONG left, LONG top, LONG right, LONG bottom)
{
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right, right);
    EXPECT_EQ(rect.bottom, bottom);
}

TEST_F(WindowSize, DraggingTheFrameClearsTheMarkAndTheCaptionFollows)
{
    DragClientTo(400, 300);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ClientSize().cx, 400);
    EXPECT_EQ(ClientSize().cy, 300);
    // The frame adds 2 * 4 to the width, giving 408, and 2 * 4 + 18 + 19 to the height, giving
    // 345. The top left corner must not move.
    ExpectRect(Frame(), 30, 30, 30 + 408, 30 + 345);
    EXPECT_FALSE(OptimalSizeChecked());

    // The render thread picks up the new size in its next update: one pass in 501 ms is just under
    // 2 a second, shown as 1.
    ASSERT_TRUE(Pass(1500));
    EXPECT_EQ(Caption(window), "Plasma 400x300  1 FPS");
    const auto shown = Shown(window);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->picture.width, 400);
    EXPECT_EQ(shown->picture.height, 300);
}

struct DragCase {
    const char* name;
    int width;
    int height;
    bool checked;
};

class DragMark : public WindowSize, public ::testing::WithParamInterface<DragCase> {};

// Away to another size first, then the drag under test: only exactly 256 x 200 is marked.
TEST_P(DragMark, MarkFollowsTheClientSize)
{
    // The window opens at 256 x 200 with the mark set, so without this detour the matching case
    // would pass even if a drag never touched the mark.
    DragClientTo(333, 222);
    ASSERT_TRUE(Idle());
    ASSERT_FALSE(OptimalSizeChecked());

    DragClientTo(GetParam().width, GetParam().height);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(ClientSize().cx, GetParam().width);
    ASSERT_EQ(ClientSize().cy, GetParam().height);
    EXPECT_EQ(OptimalSizeChecked(), GetParam().checked);
}

// The near misses are one pixel off in a single direction, so a check of only one dimension, or
// one with some tolerance, would fail.
INSTANTIATE_TEST_SUITE_P(WindowSize, DragMark,
                         ::testing::Values(DragCase{"Exactly256By200", 256, 200, true},
                                           DragCase{"OneLineTooTall", 256, 201, false},
                                           DragCase{"OneColumnTooWide", 257, 200, false},
                                           DragCase{"OneColumnTooNarrow", 255, 200, false},
                                           DragCase{"Twice", 512, 400, false}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(WindowSize, DraggingBackTo256By200SetsTheMarkAndTheCaptionSize)
{
    DragClientTo(400, 300);
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(Pass(1500));
    ASSERT_EQ(Caption(window), "Plasma 400x300  1 FPS");

    DragClientTo(256, 200);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(OptimalSizeChecked());
    // The count and the reference were reset at 1500, so this is again one pass in 501 ms.
    ASSERT_TRUE(Pass(2001));
    EXPECT_EQ(Caption(window), "Plasma 256x200  1 FPS");
}

// Follows one window down to the icon and back. The render thread keeps making passes while
// minimised, and the caption keeps being updated.
TEST_F(WindowSize, MinimisingShowsNoSizeAndDrawsNothingAndRestoringBringsTheMarkBack)
{
    Minimize(window);
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(IsIconic(window));
    EXPECT_FALSE(OptimalSizeChecked());
    // These are the sizes handed to the render thread; both have to be 0 for the caption to lose
    // its digits.
    EXPECT_EQ(ClientWidth.load(), 0u);
    EXPECT_EQ(ClientHeight.load(), 0u);

    ASSERT_TRUE(Pass(1500));
    // Both numbers are 0 and written without digits, which leaves the bare "x"; the rate is still
    // counted.
    EXPECT_EQ(Caption(window), "Plasma x  1 FPS");
    auto shown = Shown(window);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->minimized);
    EXPECT_EQ(shown->picture.width, 0);
    EXPECT_EQ(shown->picture.height, 0);

    Restore(window);
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(IsIconic(window));
    EXPECT_TRUE(OptimalSizeChecked());
    // Restoring gives back the old place and the outer size 264 x 245, which is 256 + 8 by 200 + 8
    // + 18 + 19.
    ExpectRect(Frame(), 30, 30, 30 + 264, 30 + 245);
    EXPECT_EQ(ClientSize().cx, 256);
    EXPECT_EQ(ClientSize().cy, 200);

    ASSERT_TRUE(Pass(2001));
    EXPECT_EQ(Caption(window), "Plasma 256x200  1 FPS");
    // Checks the pixels too, since a correct caption alone would not show that drawing has
    // resumed.
    EXPECT_TRUE(ShowsField(window, 256, 200));
}

// Changes both size and position first, because the command has to put back both.
TEST_F(WindowSize, OptimalSizeCommandPutsTheWindowBack)
{
    DragClientTo(400, 300);
    ASSERT_TRUE(Idle());
    // Somewhere else on the screen as well, as another program may put it.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    ASSERT_TRUE(Idle());
    ExpectRect(Frame(), 200, 150, 200 + 408, 150 + 345);
    ASSERT_FALSE(OptimalSizeChecked());

    ChooseMenuItem(window, IDM_OPTIMAL_SIZE);
    ASSERT_TRUE(Idle());
    // The command returns the window to the start-up corner (30, 30), not just to the start-up
    // size at its present place.
    ExpectRect(Frame(), 30, 30, 30 + 264, 30 + 245);
    EXPECT_EQ(ClientSize().cx, 256);
    EXPECT_EQ(ClientSize().cy, 200);
    EXPECT_TRUE(OptimalSizeChecked());

    ASSERT_TRUE(Pass(1500));
    EXPECT_EQ(Caption(window), "Plasma 256x200  1 FPS");
    EXPECT_TRUE(ShowsField(window, 256, 200));
}

// Reaches the command by keyboard alone, from a size at which the mark is clear, so the mark at
// the end must come from the command.
TEST_F(WindowSize, F10DownUpEnterChoosesOptimalSize)
{
    DragClientTo(400, 300);
    ASSERT_TRUE(Idle());
    ASSERT_FALSE(OptimalSizeChecked());
    // F10 enters the menu bar and Down opens the pop-up; Up then has to land on "Optimal Size" for
    // Enter to choose it.
    for (UINT key : {VK_F10, VK_DOWN, VK_UP, VK_RETURN}) {
        winlayer::testing::PressKey(window, key);
    }
    ASSERT_TRUE(Idle());
    EXPECT_EQ(ClientSize().cx, 256);
    EXPECT_EQ(ClientSize().cy, 200);
    EXPECT_TRUE(OptimalSizeChecked());
    // Choosing an item must also end menu mode, or later keys would still go to the menu.
    EXPECT_FALSE(winlayer::testing::Shown(window)->menu.active);
}

}  // namespace
}  // namespace plasma_e2e
