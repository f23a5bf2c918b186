#include "kernel32/threads.h"

#include <errno.h>  // program_invocation_name

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "kernel32/process_end.h"

namespace winlayer {
namespace {

struct ThreadTable {
    std::map<HANDLE, std::shared_ptr<ThreadRecord>> byHandle;  // open handles
    // Every thread the layer has seen, started or adopted, until it has finished and its handle
    // is closed.
    std::vector<std::shared_ptr<ThreadRecord>> all;
    std::vector<ThreadEndHook> threadEndHooks;
    std::vector<ProcessEndHook> processEndHooks;
    std::uintptr_t nextHandle = 0x1000;
    DWORD nextId = 0x100;
    bool startFailureTold = false;
};

ThreadTable& Table(const LayerLock&)
{
    // Never destroyed: threads may still use it at exit.
    static ThreadTable& table = *new ThreadTable;
    return table;
}

// Trivially destructible, so that a thread's first call into the layer needs no memory for a
// destructor to run at its exit (without that memory the C library ends the process). The
// table keeps the record, and a started thread's own RunThread.
thread_local ThreadRecord* tCurrent = nullptr;

void ForgetIfDone(const LayerLock& lock, const ThreadRecord& record)
{
    if (record.finished && !record.handleOpen) {
        auto& all = Table(lock).all;
        all.erase(std::remove_if(all.begin(), all.end(), [&record](const auto& each) { return each.get() == &record; }),
                  all.end());
    }
}

std::shared_ptr<ThreadRecord> NewRecord(const LayerLock& lock)
{
    auto& table = Table(lock);
    auto record = std::make_shared<ThreadRecord>();
    record->id = table.nextId;
    table.nextId += 4;
    record->handle = reinterpret_cast<HANDLE>(table.nextHandle);
    table.nextHandle += 4;
    table.byHandle.emplace(record->handle, record);
    table.all.push_back(record);
    return record;
}

void RunThread(std::shared_ptr<ThreadRecord> record, std::function<DWORD()> routine)
{
    tCurrent = record.get();
    DWORD exitCode = 0;
    bool terminated = false;
    try {
        exitCode = EndingProcessOnExhaustion("a thread of the program cannot go on", routine);
    } catch (const ThreadTerminated&) {
        terminated = true;
    }
    auto lock = LockLayer();
    record->exitCode = terminated ? record->terminateCode : exitCode;
    record->finished = true;
    for (ThreadEndHook hook : Table(lock).threadEndHooks) {
        hook(lock, *record);
    }
    WakeAllThreads(lock);
    ForgetIfDone(lock, *record);
}

}  // namespace

std::mutex& LayerMutex()
{
    // Never destroyed: threads may still use it at exit.
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

std::shared_ptr<ThreadRecord> CurrentThreadShared(const LayerLock& lock)
{
    if (tCurrent == nullptr) {
        tCurrent = NewRecord(lock).get();
    }
    return tCurrent->shared_from_this();
}

ThreadRecord& CurrentThread(const LayerLock& lock)
{
    if (tCurrent == nullptr) {
        tCurrent = NewRecord(lock).get();
    }
    return *tCurrent;
}

void StopPoint(const LayerLock& lock)
{
    if (CurrentThread(lock).terminateRequested) {
        throw ThreadTerminated{};
    }
}

void StopPoint()
{
    auto lock = LockLayer();
    StopPoint(lock);
}

void WaitInterruptibly(LayerLock& lock, const std::function<bool()>& ready)
{
    ThreadRecord& self = CurrentThread(lock);
    for (;;) {
        StopPoint(lock);
        if (ready()) {
            return;
        }
        self.wake.wait(lock);
    }
}

bool WaitInterruptiblyFor(LayerLock& lock, std::chrono::milliseconds timeout, const std::function<bool()>& ready)
{
    ThreadRecord& self = CurrentThread(lock);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        StopPoint(lock);
        if (ready()) {
            return true;
        }
        if (self.wake.wait_until(lock, deadline) == std::cv_status::timeout) {
            StopPoint(lock);
            return ready();
        }
    }
}

void WakeAllThreads(const LayerLock& lock)
{
    for (auto& record : Table(lock).all) {
        record->wake.notify_all();
    }
    NotifyObservers(lock);
}

namespace {
std::condition_variable& ObserverCondition()
{
    // Never destroyed: threads may still use it at exit.
    static std::condition_variable& condition = *new std::condition_variable;
    return condition;
}
}  // namespace

void NotifyObservers(const LayerLock&) { ObserverCondition().notify_all(); }

bool WaitAsObserver(LayerLock& lock, std::chrono::milliseconds timeout, const std::function<bool()>& ready)
{
    return ObserverCondition().wait_for(lock, timeout, ready);
}

void AddThreadEndHook(const LayerLock& lock, ThreadEndHook hook) { Table(lock).threadEndHooks.push_back(hook); }

void AddProcessEndHook(const LayerLock& lock, ProcessEndHook hook) { Table(lock).processEndHooks.push_back(hook); }

void RunProcessEndHooks()
{
    // One at a time, without a copy: the process may be ending for want of memory.
    for (std::size_t i = 0;; ++i) {
        ProcessEndHook hook = nullptr;
        {
            auto lock = LockLayer();
            const std::vector<ProcessEndHook>& hooks = Table(lock).processEndHooks;
            if (i >= hooks.size()) {
                return;
            }
            hook = hooks[i];
        }
        hook();
    }
}

std::size_t ThreadRecordCount(const LayerLock& lock) { return Table(lock).all.size(); }

HANDLE StartThread(std::function<DWORD()> routine)
{
    auto lock = LockLayer();
    auto record = NewRecord(lock);
    record->startedByLayer = true;
    std::string whyNot;
    // Nobody joins a Win32 thread: its record says when it has finished.
    try {
        std::thread(RunThread, record, std::move(routine)).detach();
        return record->handle;
    } catch (const std::system_error& error) {
        whyNot = error.what();  // a process or memory limit reached
    } catch (const std::bad_alloc&) {
        whyNot = "out of memory";
    }
    // As if never created. The program examines no result, by Win32's rules, so the layer is
    // where a user learns why a window stays still: once, for the first thread refused.
    Table(lock).byHandle.erase(record->handle);
    std::erase(Table(lock).all, record);
    if (!std::exchange(Table(lock).startFailureTold, true)) {
        std::fprintf(stderr, "%s: CreateThread cannot start a thread: %s\n", program_invocation_name, whyNot.c_str());
    }
    return nullptr;
}

std::shared_ptr<ThreadRecord> FindThread(const LayerLock& lock, HANDLE handle)
{
    auto& byHandle = Table(lock).byHandle;
    auto found = byHandle.find(handle);
    return found == byHandle.end() ? nullptr : found->second;
}

std::shared_ptr<ThreadRecord> FindThreadById(const LayerLock& lock, DWORD id)
{
    for (auto& record : Table(lock).all) {
        if (record->id == id) {
            return record;
        }
    }
    return nullptr;
}

void TerminateOtherThreadsAndWait(std::optional<std::chrono::milliseconds> bound)
{
    auto lock = LockLayer();
    ThreadRecord* self = &CurrentThread(lock);
    auto others = [self, &lock](auto&& each) {
        for (auto& record : Table(lock).all) {
            if (record.get() != self && record->startedByLayer) {
                each(*record);
            }
        }
    };
    others([](ThreadRecord& record) {
        if (!record.finished) {
            record.terminateRequested = true;
            record.terminateCode = 0;
        }
    });
    WakeAllThreads(lock);
    const auto allFinished = [&others] {
        bool finished = true;
        others([&finished](ThreadRecord& record) { finished = finished && record.finished; });
        return finished;
    };
    if (bound) {
        WaitInterruptiblyFor(lock, *bound, allFinished);
    } else {
        WaitInterruptibly(lock, allFinished);
    }
}

}  // namespace winlayer

using namespace winlayer;

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                           DWORD creationFlags, LPDWORD threadId)
{
    // The stack size is a commitment or a reservation; a std::thread's stack is larger than the
    // 1 MiB that either can ask for, so it needs no setting. There is no ResumeThread here, so a
    // thread that would start suspended is refused rather than left waiting for ever.
    if (start == nullptr || (creationFlags & CREATE_SUSPENDED) != 0) {
        return nullptr;
    }
    StopPoint();
    HANDLE handle = StartThread([start, parameter] { return start(parameter); });
    if (handle == nullptr) {
        return nullptr;
    }
    if (threadId != nullptr) {
        auto lock = LockLayer();
        *threadId = FindThread(lock, handle)->id;
    }
    return handle;
}

BOOL WINAPI TerminateThread(HANDLE thread, DWORD exitCode)
{
    auto lock = LockLayer();
    StopPoint(lock);
    auto target = FindThread(lock, thread);
    if (!target) {
        return FALSE;
    }
    if (!target->finished && !target->terminateRequested) {
        target->terminateRequested = true;
        target->terminateCode = exitCode;
        target->wake.notify_all();
    }
    if (target.get() == &CurrentThread(lock)) {
        throw ThreadTerminated{};
    }
    return TRUE;
}

BOOL WINAPI GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    auto lock = LockLayer();
    auto target = FindThread(lock, thread);
    if (!target || exitCode == nullptr) {
        return FALSE;
    }
    *exitCode = target->finished ? target->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    auto lock = LockLayer();
    auto target = FindThread(lock, object);
    if (!target) {
        return WAIT_FAILED;
    }
    auto finished = [&target] { return target->finished; };
    if (milliseconds == INFINITE) {
        WaitInterruptibly(lock, finished);
        return WAIT_OBJECT_0;
    }
    return WaitInterruptiblyFor(lock, std::chrono::milliseconds(milliseconds), finished) ? WAIT_OBJECT_0
                                                                                          : WAIT_TIMEOUT;
}

BOOL WINAPI CloseHandle(HANDLE object)
{
    auto lock = LockLayer();
    auto& byHandle = Table(lock).byHandle;
    auto found = byHandle.find(object);
    if (found == byHandle.end()) {
        return FALSE;
    }
    std::shared_ptr<ThreadRecord> record = std::move(found->second);
    byHandle.erase(found);
    record->handleOpen = false;
    ForgetIfDone(lock, *record);
    return TRUE;
}

DWORD WINAPI GetCurrentThreadId()
{
    auto lock = LockLayer();
    return CurrentThread(lock).id;
}
