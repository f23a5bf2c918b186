// The millisecond tick count, and a scripted source for tests.
#pragma once

#include <windows.h>

#include <chrono>
#include <initializer_list>

namespace winlayer {

// The real millisecond clock, which message times use whatever GetTickCount gives.
DWORD ClockTicks();

// From now on every GetTickCount call takes the next scripted value, waiting while there is none.
void UseScriptedTicks();
void QueueTicks(std::initializer_list<DWORD> values);

// Waits until every scripted value has been taken and some thread waits for the next one.
bool WaitForTickWaiter(std::chrono::milliseconds timeout);

}  // namespace winlayer
