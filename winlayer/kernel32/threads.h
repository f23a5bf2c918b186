// Win32 threads on std::thread: records, termination and interruptible waits.
//
// A thread is terminated cooperatively: TerminateThread marks it and wakes it, and the marked
// thread unwinds at its next call into the layer (every blocking wait of the layer is such a
// point). Program code between two layer calls therefore still finishes, which is the one
// difference from Win32 that a caller can see.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "kernel32/layer_lock.h"

namespace winlayer {

// Thrown inside a terminated thread to unwind it to its start routine; never escapes it.
struct ThreadTerminated {};

// One Win32 thread: one the layer started, or one it adopted on its first call (the process's
// first thread, a test's thread). All fields are guarded by the layer lock. What user32 keeps
// of a thread (its message queue) is user32's own record, which this one only holds.
struct ThreadRecord : std::enable_shared_from_this<ThreadRecord> {
    DWORD id = 0;
    HANDLE handle = nullptr;
    bool startedByLayer = false;
    std::condition_variable wake;  // notified whenever something this thread may wait for changes
    bool terminateRequested = false;
    DWORD terminateCode = 0;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    bool handleOpen = true;  // the table forgets a thread once it has finished and this is closed
    std::shared_ptr<void> above;  // user32's record of the thread, released when the thread ends
};

// What the layers above kernel32 do when a thread the layer started has finished (with the
// lock held, after its routine, before anyone waiting for it is woken), and when the process
// ends (through ExitProcess or a fault, just before the process goes, once the program's other
// threads have stopped; never under tests, which record the exit instead). A process-end hook
// runs without the lock, so that it may wait for threads that report to the core. kernel32
// knows no queue and no driver: user32 and the drivers hook in here. Hooks run in the order
// they were added and are never removed.
using ThreadEndHook = void (*)(const LayerLock& lock, ThreadRecord& thread);
using ProcessEndHook = void (*)();
void AddThreadEndHook(const LayerLock& lock, ThreadEndHook hook);
void AddProcessEndHook(const LayerLock& lock, ProcessEndHook hook);
void RunProcessEndHooks();

// How many thread records the table keeps (threads running, or finished with a handle open).
std::size_t ThreadRecordCount(const LayerLock& lock);

// The calling thread's record, adopting the thread on first use.
ThreadRecord& CurrentThread(const LayerLock& lock);
std::shared_ptr<ThreadRecord> CurrentThreadShared(const LayerLock& lock);

// Unwinds the calling thread if it has been terminated. Call with the lock held.
void StopPoint(const LayerLock& lock);

// A stop point for a layer call that takes no lock otherwise.
void StopPoint();

// Waits on the calling thread's `wake` until `ready` holds, unwinding if the thread is
// terminated meanwhile.
void WaitInterruptibly(LayerLock& lock, const std::function<bool()>& ready);

// The same with a deadline; returns whether `ready` held.
bool WaitInterruptiblyFor(LayerLock& lock, std::chrono::milliseconds timeout, const std::function<bool()>& ready);

// Wakes every thread so that each re-checks what it waits for.
void WakeAllThreads(const LayerLock& lock);

// Observers (tests watching the program from outside) wait for a state that other threads
// reach: a thread going idle, waiting for a tick, ending, or the process exiting.
void NotifyObservers(const LayerLock& lock);
bool WaitAsObserver(LayerLock& lock, std::chrono::milliseconds timeout, const std::function<bool()>& ready);

// Starts a layer thread running `routine`; its result is the thread's exit code. Null when no
// thread can be started; the first time, the reason is said on stderr. Should the routine run
// out of memory, the process ends in one line (EndProcessForFault).
HANDLE StartThread(std::function<DWORD()> routine);

// The record behind a thread handle, or null.
std::shared_ptr<ThreadRecord> FindThread(const LayerLock& lock, HANDLE handle);
std::shared_ptr<ThreadRecord> FindThreadById(const LayerLock& lock, DWORD id);

// Asks every thread the layer started, except the caller, to terminate (what ExitProcess does
// to the other threads), then waits until they have all finished, or `bound` has passed.
void TerminateOtherThreadsAndWait(std::optional<std::chrono::milliseconds> bound = std::nullopt);

}  // namespace winlayer
