// Every way of closing ends the program with code 0 and stops the render thread; keys and
// commands that are not a way of closing change nothing.
#include <chrono>
#include <vector>

#include "resources/command_ids.h"
#include "running_program.h"
#include "shell/main_window.h"
#include "user32/menu_constants.h"

namespace plasma_e2e {
namespace {

using namespace winlayer::testing;

// A running program after a few passes, the render thread waiting at its next one.
class Running : public ScriptedProgram {
protected:
    void SetUp() override
    {
        ScriptedProgram::SetUp();
        ASSERT_TRUE(Start(1000));
        ASSERT_TRUE(Pass(1001));
        ASSERT_TRUE(Pass(1500));
        renderThread = RenderThread;
        ASSERT_NE(renderThread, nullptr);
    }

    // The window, the render thread and the program are all still there.
    void ExpectStillRunning()
    {
        ASSERT_TRUE(Idle());
        EXPECT_TRUE(IsWindow(window));
        EXPECT_EQ(FindWindowA(kClassName, nullptr), window);
        EXPECT_FALSE(run.WaitForExit(std::chrono::milliseconds(0)).has_value());
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeThread(renderThread, &code));
        EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
        // And the render thread still renders: the next update comes as usual.
        ASSERT_TRUE(Pass(2001));
        EXPECT_EQ(Caption(window), "Plasma 256x200  1 FPS");
    }

    HANDLE renderThread = nullptr;
};

struct CloseCase {
    const char* name;
    void (*close)(HWND window);
};

class Closing : public Running, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(Closing, EndsTheProgramWithCodeZeroAndStopsTheRenderThread)
{
    GetParam().close(window);
    EXPECT_EQ(run.WaitForExit(), std::optional<UINT>(0u));
    EXPECT_EQ(WaitForSingleObject(renderThread, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeThread(renderThread, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(FindWindowA(kClassName, nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Program, Closing,
    ::testing::Values(CloseCase{"EscapeKey", [](HWND w) { PressKey(w, VK_ESCAPE); }},
                      CloseCase{"ExitItem", [](HWND w) { ChooseMenuItem(w, IDM_EXIT); }},
                      CloseCase{"F10RightEnter",
                                [](HWND w) {
                                    for (UINT key : {VK_F10, VK_RIGHT, VK_RETURN}) {
                                        PressKey(w, key);
                                    }
                                }},
                      CloseCase{"AltAloneLeftEnter",
                                [](HWND w) {
                                    for (UINT key : {VK_MENU, VK_LEFT, VK_RETURN}) {
                                        PressKey(w, key);
                                    }
                                }},
                      CloseCase{"ExitClicked",
                                [](HWND w) {
                                    winlayer::testing::PressOnMenuBar(w, 1);
                                    winlayer::testing::ReleaseOnMenuBar(w, 1);
                                }},
                      // After a click opens the pop-up, the first Escape closes it, the
                      // second leaves the menu and the third closes the window.
                      CloseCase{"EscapeThreeTimesAfterAClick",
                                [](HWND w) {
                                    winlayer::testing::PressOnMenuBar(w, 0);
                                    winlayer::testing::ReleaseOnMenuBar(w, 0);
                                    for (int i = 0; i < 3; ++i) {
                                        PressKey(w, VK_ESCAPE);
                                    }
                                }},
                      CloseCase{"CloseButton", [](HWND w) { ClickCloseButton(w); }},
                      CloseCase{"SystemMenu", [](HWND w) { CloseFromSystemMenu(w); }},
                      // Only the low word names the command; the high word is the notification code.
                      CloseCase{"ExitCommandFromAnAccelerator",
                                [](HWND w) { EXPECT_EQ(SendMessageA(w, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 1), 0), 0); }}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// The render thread is let go on a pass that sends a caption, and Escape comes at once: the
// window thread may meet the render thread anywhere in that pass, including while it waits
// for its caption message. Whichever it is, the program ends the same way.
TEST_F(Running, EscapeDuringACaptionPassEndsTheProgram)
{
    winlayer::QueueTicks({2001, 2002, 2003, 2600});
    PressKey(window, VK_ESCAPE);
    EXPECT_EQ(run.WaitForExit(), std::optional<UINT>(0u));
    EXPECT_EQ(WaitForSingleObject(renderThread, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_FALSE(IsWindow(window));
}

struct KeyCase {
    const char* name;
    UINT key;
    bool withAlt;
};

class KeyThatDoesNotClose : public Running, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyThatDoesNotClose, ChangesNothing)
{
    PressKey(window, GetParam().key, GetParam().withAlt);
    ExpectStillRunning();
}

INSTANTIATE_TEST_SUITE_P(Program, KeyThatDoesNotClose,
                         ::testing::Values(KeyCase{"EscapeWithAlt", VK_ESCAPE, true}, KeyCase{"LetterA", 'A', false},
                                           KeyCase{"Enter", VK_RETURN, false}, KeyCase{"Down", VK_DOWN, false}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

std::string VariantName(const ::testing::TestParamInfo<UINT>& info)
{
    switch (info.param) {
    case IDM_CPU:
        return "Cpu";
    case IDM_CPU_OPTIMIZED:
        return "CpuOptimized";
    case IDM_MMX:
        return "Mmx";
    case IDM_MMX_OPTIMIZED:
        return "MmxOptimized";
    default:
        return std::to_string(info.param);
    }
}

// The variants of the effect's code: their items cannot be chosen, and they have no handling.
const std::vector<UINT> kVariantCommands{IDM_CPU, IDM_CPU_OPTIMIZED, IDM_MMX, IDM_MMX_OPTIMIZED};

// A WM_COMMAND naming a variant does nothing.
class InertCommand : public Running, public ::testing::WithParamInterface<UINT> {};

std::vector<UINT> AllMenuFlags(HWND window)
{
    std::vector<UINT> flags;
    for (UINT id : {IDM_CPU, IDM_CPU_OPTIMIZED, IDM_MMX, IDM_MMX_OPTIMIZED, IDM_OPTIMAL_SIZE, IDM_EXIT}) {
        flags.push_back(MenuFlags(window, id));
    }
    return flags;
}

TEST_P(InertCommand, ReturnsZeroAndChangesNothing)
{
    RECT before{};
    ASSERT_TRUE(GetWindowRect(window, &before));
    const std::vector<UINT> menuBefore = AllMenuFlags(window);

    EXPECT_EQ(SendMessageA(window, WM_COMMAND, GetParam(), 0), 0);

    RECT after{};
    ASSERT_TRUE(GetWindowRect(window, &after));
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(AllMenuFlags(window), menuBefore);
    ExpectStillRunning();
}

INSTANTIATE_TEST_SUITE_P(Program, InertCommand, ::testing::ValuesIn(kVariantCommands), VariantName);

// Items the user cannot choose: grayed, or disabled like "CPU".
class UnchoosableItem : public Running, public ::testing::WithParamInterface<UINT> {};

TEST_P(UnchoosableItem, DoesNothing)
{
    const std::vector<UINT> menuBefore = AllMenuFlags(window);
    ChooseMenuItem(window, GetParam());
    ASSERT_TRUE(Idle());
    EXPECT_EQ(AllMenuFlags(window), menuBefore);
    ExpectStillRunning();
}

INSTANTIATE_TEST_SUITE_P(Program, UnchoosableItem, ::testing::ValuesIn(kVariantCommands), VariantName);

}  // namespace
}  // namespace plasma_e2e
