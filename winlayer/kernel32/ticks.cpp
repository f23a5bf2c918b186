#include "kernel32/ticks.h"

#include <deque>

#include "kernel32/threads.h"

namespace winlayer {
namespace {

struct TickScript {
    bool active = false;
    std::deque<DWORD> values;
    int waiters = 0;
};

// Guarded by the layer lock.
TickScript& Script(const LayerLock&)
{
    // Never destroyed: threads may still use it at exit.
    static TickScript& script = *new TickScript;
    return script;
}

}  // namespace

// Milliseconds of the monotonic clock, which on Linux counts from boot as Win32's does.
DWORD ClockTicks()
{
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

namespace {

DWORD NextScriptedTick(LayerLock& lock)
{
    TickScript& script = Script(lock);
    struct Waiting {
        TickScript& script;
        explicit Waiting(TickScript& s) : script(s) { ++script.waiters; }
        ~Waiting() { --script.waiters; }
    } waiting(script);
    NotifyObservers(lock);
    WaitInterruptibly(lock, [&script] { return !script.active || !script.values.empty(); });
    if (!script.active) {
        return ClockTicks();
    }
    const DWORD value = script.values.front();
    script.values.pop_front();
    return value;
}

}  // namespace

void UseScriptedTicks()
{
    auto lock = LockLayer();
    Script(lock).active = true;
    Script(lock).values.clear();
}

void UseClockTicks()
{
    auto lock = LockLayer();
    Script(lock).active = false;
    Script(lock).values.clear();
    // A thread still waiting for a scripted value takes the clock instead.
    WakeAllThreads(lock);
}

void QueueTicks(std::initializer_list<DWORD> values) { QueueTicks(std::span<const DWORD>(values.begin(), values.size())); }

void QueueTicks(std::span<const DWORD> values)
{
    auto lock = LockLayer();
    Script(lock).values.insert(Script(lock).values.end(), values.begin(), values.end());
    WakeAllThreads(lock);
}

bool WaitForTickWaiter(std::chrono::milliseconds timeout)
{
    auto lock = LockLayer();
    const TickScript& script = Script(lock);
    return WaitAsObserver(lock, timeout, [&script] { return script.values.empty() && script.waiters > 0; });
}

}  // namespace winlayer

DWORD WINAPI GetTickCount()
{
    using namespace winlayer;
    auto lock = LockLayer();
    StopPoint(lock);
    return Script(lock).active ? NextScriptedTick(lock) : ClockTicks();
}
