// The real program (WinMain, MainWndProc, the render thread, the effect) run on the headless
// display with scripted ticks, so that every render pass happens when a test gives it a tick.
//
// While the render thread waits for its next tick it is parked at the start of a pass (after
// counting it, before reading the clock), so the test may look at the window and the field.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/program_window.h"
#include "testing/testing.h"

namespace plasma_e2e {

using plasma_tests::Caption;
using plasma_tests::kClassName;
using plasma_tests::OuterSizeFor;
using winlayer::testing::ProgramRun;

// The check, disable and gray bits of a menu item, addressed by command.
UINT MenuFlags(HWND window, UINT command);

// The field word shown at (column, line), line counted from the top of the picture: the
// field is stored bottom line first.
std::uint32_t FieldPixelAt(int column, int lineFromTop);

// Whether the shown client area is the field stretched over clientWidth x clientHeight, each
// screen pixel showing the field pixel under its centre. Only the part of the client area
// that lies on the screen has pixels; the window's client area must start on the screen.
::testing::AssertionResult ShowsField(HWND window, int clientWidth, int clientHeight);

class ScriptedProgram : public ::testing::Test {
protected:
    // Waits until start-up is done: the window thread idle in its message loop, the render
    // thread waiting for the tick it reads before its first pass.
    void SetUp() override;

    // Gives the render thread its start tick: the caption reference becomes startTick - 1,
    // and the thread then waits in its first pass.
    ::testing::AssertionResult Start(DWORD startTick);

    // Completes one pass per tick, then waits until the window thread has handled all that
    // followed (the caption message, painting).
    ::testing::AssertionResult Pass(DWORD tick);

    // Waits until the window thread has handled every user action given so far.
    ::testing::AssertionResult Idle();

    ProgramRun run{WinMain, ProgramRun::Ticks::Scripted};
    HWND window = nullptr;
};

}  // namespace plasma_e2e
