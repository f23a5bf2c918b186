// Terminal input to keys and clicks: a table of byte sequences and what they mean, then how a
// sequence split across reads and a lone Escape are told apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drivers/terminal/input_decoder.h"
#include "user32/menu_constants.h"

namespace terminal_tests {
namespace {

using winlayer::InputEvent;
using Kind = InputEvent::Kind;

// Letters are given by their upper-case code, as virtual keys have it: the table expects Key('A')
// for the byte "a" and Key('Z') for "Z".
InputEvent Key(UINT key, bool alt = false) { return InputEvent{Kind::Key, key, alt}; }
// Columns and rows count from 0 here, while the terminal's reports count from 1: "\x1b[<0;3;2M" is
// Press(2, 1).
InputEvent Press(int column, int row, int button = 0) { return InputEvent{Kind::MousePress, 0, false, button, column, row}; }
// The button is fixed at 0, so a release matches only when the decoder reports button 0 for it.
InputEvent Release(int column, int row) { return InputEvent{Kind::MouseRelease, 0, false, 0, column, row}; }
// Button 3 stands for motion with no button held: the report code 35 is the motion bit 32 plus 3,
// and 32 alone is motion with button 0.
InputEvent Motion(int column, int row, int button) { return InputEvent{Kind::MouseMotion, 0, false, button, column, row}; }
const InputEvent kInterrupt{Kind::Interrupt};
const InputEvent kSuspend{Kind::Suspend};
const InputEvent kFocusIn{Kind::FocusIn};
const InputEvent kFocusOut{Kind::FocusOut};

// Events are compared as text, so a failed check prints both lists in readable form. Only what is
// printed counts: Alt is compared for keys alone, button and position for mouse events alone. Each
// event ends in "; ", so order and number matter too; {Press(2, 1)} becomes "press 0 at 2,1; " and
// an empty list the empty string.
std::string Describe(const std::vector<InputEvent>& events)
{
    std::string text;
    for (const InputEvent& e : events) {
        switch (e.kind) {
        case Kind::Key: text += "key " + std::to_string(e.virtualKey) + (e.withAlt ? "+alt" : ""); break;
        case Kind::Interrupt: text += "interrupt"; break;
        case Kind::Suspend: text += "suspend"; break;
        case Kind::FocusIn: text += "focus in"; break;
        case Kind::FocusOut: text += "focus out"; break;
        case Kind::MousePress:
        case Kind::MouseRelease:
        case Kind::MouseMotion:
            text += std::string(e.kind == Kind::MousePress ? "press " : e.kind == Kind::MouseRelease ? "release " : "move ") + std::to_string(e.button) + " at " +
                    std::to_string(e.column) + "," + std::to_string(e.row);
            break;
        }
        text += "; ";
    }
    return text;
}

struct Case {
    const char* name;
    std::string bytes;
    bool quietAfter;  // the input goes quiet after the bytes
    std::vector<InputEvent> expected;
};

class DecodedInput : public ::testing::TestWithParam<Case> {};

// Each case gets a fresh decoder and a single Feed. Flush stands for the input going quiet, after
// which nothing may be held back; without it a case may end with bytes still pending, as
// LoneEscapeWaitsForQuiet does.
TEST_P(DecodedInput, GivesTheEvents)
{
    const Case& c = GetParam();
    winlayer::InputDecoder decoder;
    std::vector<InputEvent> events;
    decoder.Feed(c.bytes, events);
    if (c.quietAfter) {
        decoder.Flush(events);
    }
    EXPECT_EQ(Describe(events), Describe(c.expected));
    EXPECT_FALSE(c.quietAfter && decoder.Pending());
}

// Function keys have consecutive virtual-key codes, so F12 is 0x70 + 11 = 0x7B.
const UINT kF1 = 0x70;
const UINT kF4 = VK_F4;
const UINT kF5 = 0x74;
const UINT kF12 = 0x7B;

// A literal is split where a hex digit follows a \x escape: "\x1b4" would be read as one over-long
// escape, hence "\x1b" "4". In key sequences the second parameter is 1 plus the modifier bits
// (Shift 1, Alt 2, Ctrl 4), so 3 is Alt, 2 Shift and 5 Ctrl. The older mouse form sends each value
// as one byte, 32 added and positions from 1, so char(33 + 4) is column 4 counted from 0.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodedInput,
    ::testing::Values(
        Case{"LoneEscapeOnceQuiet", "\x1b", true, {Key(VK_ESCAPE)}},
        Case{"LoneEscapeWaitsForQuiet", "\x1b", false, {}},
        Case{"EscapeTwice", "\x1b\x1b", true, {Key(VK_ESCAPE), Key(VK_ESCAPE)}},
        Case{"Letters", "aZ5 ", false, {Key('A'), Key('Z'), Key('5'), Key(VK_SPACE)}},
        Case{"EnterTabBackspace", "\r\t\x7f", false, {Key(VK_RETURN), Key(0x09), Key(0x08)}},
        Case{"AltLetter", "\x1bx", false, {Key('X', true)}},
        Case{"AltDigit", "\x1b" "4", false, {Key('4', true)}},
        Case{"AltOWhenQuiet", "\x1bO", true, {Key('O', true)}},
        Case{"AltBracketIsNoKey", "\x1b[", true, {}},
        Case{"CtrlC", "\x03", false, {kInterrupt}},
        Case{"AltCtrlC", "\x1b\x03", false, {kInterrupt}},
        Case{"CtrlZ", "\x1a", false, {kSuspend}},
        Case{"FunctionKeysSs3", "\x1bOP\x1bOS", false, {Key(kF1), Key(kF4)}},
        Case{"F10", "\x1b[21~", false, {Key(VK_F10)}},
        Case{"ArrowsCsi", "\x1b[A\x1b[B\x1b[C\x1b[D", false, {Key(VK_UP), Key(VK_DOWN), Key(VK_RIGHT), Key(VK_LEFT)}},
        Case{"ArrowsSs3", "\x1bOA\x1bOD", false, {Key(VK_UP), Key(VK_LEFT)}},
        Case{"AltArrow", "\x1b[1;3C", false, {Key(VK_RIGHT, true)}},
        Case{"FunctionKeysCsi", "\x1b[15~\x1b[24~", false, {Key(kF5), Key(kF12)}},
        Case{"AltF4Modifier", "\x1b[1;3S", false, {Key(kF4, true)}},
        Case{"AltF5Modifier", "\x1b[15;3~", false, {Key(kF5, true)}},
        Case{"ShiftF5IsNotAlt", "\x1b[15;2~", false, {Key(kF5)}},
        Case{"KeypadEnter", "\x1bOM", false, {Key(VK_RETURN)}},
        Case{"UnreportedKeysAreDropped", "\x1b[3~\x1b[2~a", false, {Key('A')}},
        Case{"ArrowsWithCtrl", "\x1b[A\x1b[1;5D", false, {Key(VK_UP), Key(VK_LEFT)}},
        Case{"SgrLeftPressAndRelease", "\x1b[<0;3;2M\x1b[<0;3;2m", false, {Press(2, 1), Release(2, 1)}},
        Case{"SgrRightPress", "\x1b[<2;10;20M", false, {Press(9, 19, 2)}},
        Case{"SgrMotionIsNoClickAndTheWheelNothing", "\x1b[<32;3;2M\x1b[<64;3;2M\x1b[<35;1;1m", false,
             {Motion(2, 1, 0), Motion(0, 0, 3)}},
        Case{"X10MousePress", std::string("\x1b[M") + char(32) + char(33 + 4) + char(33 + 1), false, {Press(4, 1)}},
        Case{"FocusReports", "\x1b[O\x1b[Ia", false, {kFocusOut, kFocusIn, Key('A')}},
        Case{"FocusReportsTakeNoParameters", "\x1b[1I\x1b[2;3O", false, {}},
        Case{"TextBeyondAsciiIsTakenWhole", "\xc3\xa9\xe2\x9c\x93" "b", false, {Key('B')}},
        Case{"CutSequenceIsDroppedAndWhatFollowsDecoded", "\x1b[12\x1b[<0;1;1M", false, {Press(0, 0)}},
        Case{"UnfinishedSequenceIsDroppedWhenQuiet", "\x1b[<0;3", true, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(InputDecoder, ASequenceSplitAcrossReadsIsOneEvent)
{
    winlayer::InputDecoder decoder;
    std::vector<InputEvent> events;
    const std::string bytes = "\x1b[<0;12;2M";
    // One Feed per byte, so the decoder has to carry the unfinished sequence from call to call.
    for (const char byte : bytes) {
        decoder.Feed(std::string(1, byte), events);
    }
    EXPECT_EQ(Describe(events), Describe({Press(11, 1)}));
    EXPECT_FALSE(decoder.Pending());
}

TEST(InputDecoder, EscapeThenTheRestInALaterReadIsAnAltKeyNotEscape)
{
    winlayer::InputDecoder decoder;
    std::vector<InputEvent> events;
    decoder.Feed("\x1b", events);
    // The Escape is held, not yet reported: had it gone out at once, the list below would begin
    // with a VK_ESCAPE key.
    EXPECT_TRUE(decoder.Pending());
    decoder.Feed("q", events);
    EXPECT_EQ(Describe(events), Describe({Key('Q', true)}));
}

TEST(InputDecoder, EndlessSequenceIsDroppedRatherThanKept)
{
    winlayer::InputDecoder decoder;
    std::vector<InputEvent> events;
    // No final byte ever comes, and Pending must turn false without a Flush. The digits left over
    // must not come out as keys either, since the list below holds only the A.
    decoder.Feed("\x1b[" + std::string(100, '1'), events);
    EXPECT_FALSE(decoder.Pending());
    decoder.Feed("a", events);
    EXPECT_EQ(Describe(events), Describe({Key('A')}));
}

// Text the core would drop (a flood of it has filled the window's queue) is passed over, and
// nothing else: sequences, Alt with a letter (also when its Escape came in the read before),
// Enter, Ctrl+C and Escape still come through.
TEST(InputDecoder, SkippingPlainTextLeavesEverythingButTheText)
{
    winlayer::InputDecoder decoder;
    std::vector<InputEvent> events;
    // Between the dropped runs, "\x1b[B" gives Down, "\r" Enter, "\x03" the interrupt and "\x1bq"
    // Alt+Q. The last Escape stays pending.
    decoder.Feed("abc\x1b[Bdef\rxyz\x03 ~ \x1bq12\x1b", events, true);
    // The "w" completes the Escape held from the read before, giving Alt+W, so it must not be
    // skipped as text; "34" is.
    decoder.Feed("w34", events, true);
    decoder.Feed("\x1b", events, true);
    // Nothing follows the third read's Escape, so only this turns it into a key.
    decoder.Flush(events);
    EXPECT_EQ(Describe(events), Describe({Key(VK_DOWN), Key(VK_RETURN), kInterrupt, Key('Q', true), Key('W', true),
                                          Key(VK_ESCAPE)}));
}

}  // namespace
}  // namespace terminal_tests
