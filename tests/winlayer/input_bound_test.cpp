// What a thread's queue of driver reports keeps in a flood: the bound, what joins, what is
// dropped, what makes room and what is refused. And, through the whole core, a flood of typed
// keys queued while the window's thread is busy leaves Escape to be taken.
#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "message_log.h"
#include "user32/input.h"
#include "user32/input_bound.h"
#include "user32/menu_constants.h"

namespace {

using winlayer::Admission;
using winlayer::AdmitInput;
using winlayer::InputRecord;
using winlayer::kQueuedInputLimit;
using Kind = InputRecord::Kind;

HWND const kWindow = reinterpret_cast<HWND>(0x10004);

std::vector<InputRecord> Key(UINT code, bool withAlt = false)
{
    InputRecord press;
    press.kind = Kind::Key;
    press.window = kWindow;
    press.code = code;
    press.withAlt = withAlt;
    InputRecord release = press;
    release.release = true;
    return {press, release};
}

InputRecord Motion(int item)
{
    InputRecord motion;
    motion.kind = Kind::MenuPointer;
    motion.window = kWindow;
    motion.action = winlayer::input::PointerAction::Motion;
    motion.spot = winlayer::input::MenuSpot{winlayer::input::MenuSpot::Where::Popup, item, 0};
    return motion;
}

InputRecord Close()
{
    InputRecord close;
    close.kind = Kind::CloseButton;
    close.window = kWindow;
    return close;
}

Admission Admit(std::deque<InputRecord>& queue, std::vector<InputRecord> reports)
{
    return AdmitInput(queue, reports);
}

// A queue at the bound, of key presses and releases of `code`.
std::deque<InputRecord> FullOf(UINT code, bool withAlt = false)
{
    std::deque<InputRecord> queue;
    while (queue.size() < kQueuedInputLimit) {
        for (const InputRecord& half : Key(code, withAlt)) {
            queue.push_back(half);
        }
    }
    return queue;
}

TEST(InputBound, WithinTheBoundEveryReportIsKeptAsItCame)
{
    std::deque<InputRecord> queue;
    EXPECT_EQ(Admit(queue, {Motion(0)}), Admission::Queued);
    EXPECT_EQ(Admit(queue, {Motion(1)}), Admission::Queued);
    EXPECT_EQ(Admit(queue, Key('A')), Admission::Queued);
    EXPECT_EQ(Admit(queue, Key('A')), Admission::Queued);
    ASSERT_EQ(queue.size(), 6u);
    EXPECT_EQ(queue[1].spot.position, 1);
}

TEST(InputBound, PastTheBoundTypingIsDroppedAndARepeatedKeyToo)
{
    std::deque<InputRecord> typing = FullOf('A');
    EXPECT_EQ(Admit(typing, Key('B')), Admission::Dropped);
    EXPECT_EQ(Admit(typing, Key(VK_SPACE)), Admission::Dropped);
    EXPECT_EQ(typing.size(), kQueuedInputLimit);
    // Alt+Q matters (it may open a menu), but once more after itself it adds nothing.
    std::deque<InputRecord> alt = FullOf('Q', true);
    EXPECT_EQ(Admit(alt, Key('Q', true)), Admission::Dropped);
    EXPECT_EQ(alt.size(), kQueuedInputLimit);
}

TEST(InputBound, PastTheBoundTheKeysThatMatterMakeRoomFromTheOldestTyping)
{
    for (const UINT key : {UINT{VK_ESCAPE}, UINT{VK_F10}, UINT{VK_MENU}, UINT{VK_RETURN}, UINT{VK_DOWN}}) {
        std::deque<InputRecord> queue = FullOf('A');
        queue.front().code = 'Z';  // the oldest press, whose release follows it
        queue[1].code = 'Z';
        EXPECT_EQ(Admit(queue, Key(key)), Admission::Queued) << key;
        EXPECT_EQ(queue.size(), kQueuedInputLimit);
        EXPECT_EQ(queue.front().code, UINT{'A'}) << "the oldest press and its release went";
        EXPECT_EQ(queue[queue.size() - 2].code, key);
        EXPECT_TRUE(queue.back().release);
    }
    std::deque<InputRecord> queue = FullOf('A');
    EXPECT_EQ(Admit(queue, {Close()}), Admission::Queued);
    EXPECT_EQ(queue.back().kind, Kind::CloseButton);
}

TEST(InputBound, PastTheBoundMotionJoinsTheMotionBeforeIt)
{
    std::deque<InputRecord> queue = FullOf(VK_ESCAPE);
    queue.pop_back();
    queue.push_back(Motion(1));
    EXPECT_EQ(Admit(queue, {Motion(4)}), Admission::Queued);
    EXPECT_EQ(queue.size(), kQueuedInputLimit);
    EXPECT_EQ(queue.back().spot.position, 4) << "the newest place kept";
}

TEST(InputBound, AQueueOfNothingButWhatMattersRefusesMore)
{
    std::deque<InputRecord> queue = FullOf(VK_ESCAPE);
    EXPECT_EQ(Admit(queue, Key(VK_F10)), Admission::Refused);
    EXPECT_EQ(Admit(queue, {Close()}), Admission::Refused);
    EXPECT_EQ(Admit(queue, {Motion(0)}), Admission::Refused);
    EXPECT_EQ(queue.size(), kQueuedInputLimit);
    EXPECT_EQ(queue.back().code, UINT{VK_ESCAPE}) << "nothing changed";
}

// A thousand times the bound of typed keys reported while the window's thread is busy: what it
// then takes is at most the bound, and Escape, pressed last, is among it.
TEST(InputFlood, TypedKeysBeyondTheBoundGoAndEscapePressedAfterThemIsTaken)
{
    layer_test::RegisterRecordingClass();
    const HWND window = layer_test::CreateRecordedWindow();
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    layer_test::Pump();
    layer_test::Log().Take();
    for (std::size_t i = 0; i < 1000 * kQueuedInputLimit; ++i) {
        EXPECT_TRUE(winlayer::input::KeyPressed(window, 'A', false));
    }
    EXPECT_TRUE(winlayer::input::KeyPressed(window, VK_ESCAPE, false));
    layer_test::Pump();
    std::size_t downs = 0;
    UINT last = 0;
    for (const layer_test::Logged& entry : layer_test::Log().Take()) {
        if (entry.message == WM_KEYDOWN) {
            ++downs;
            last = static_cast<UINT>(entry.wParam);
        }
    }
    EXPECT_LE(downs, kQueuedInputLimit / 2);
    EXPECT_EQ(last, UINT{VK_ESCAPE});
}

}  // namespace
