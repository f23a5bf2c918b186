// The millisecond tick count, and a scripted source for tests.
#pragma once

#include <windows.h>

#include <chrono>
#include <initializer_list>
#include <span>

namespace winlayer {

// The real millisecond clock, which message times use whatever GetTickCount gives.
DWORD ClockTicks();

// From now on every GetTickCount call takes the next scripted value, waiting while there is none.
// A new script starts empty: values an earlier run left untaken are dropped.
void UseScriptedTicks();
// Back to the real clock, for a run that follows a scripted one in the same process.
void UseClockTicks();
void QueueTicks(std::initializer_list<DWORD> values);
void QueueTicks(std::span<const DWORD> values);

// Waits until every scripted value has been taken and some thread waits for the next one.
bool WaitForTickWaiter(std::chrono::milliseconds timeout);

}  // namespace winlayer
