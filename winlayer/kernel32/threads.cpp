#include "kernel32/threads.h"

#include <map>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace winlayer {

// Defined with the message queues: what a thread's queue gives back when the thread ends.
void ReleaseQueueOfEndedThread(const LayerLock& lock, ThreadRecord& thread);

namespace {

struct ThreadTable {
    std::map<HANDLE, std::shared_ptr<ThreadRecord>> byHandle;  // open handles
    std::vector<std::shared_ptr<ThreadRecord>> all;  // every thread the layer has seen, started or adopted
    std::uintptr_t nextHandle = 0x1000;
    DWORD nextId = 0x100;
};

ThreadTable& Table()
{
    // Never destroyed: threads may still use it at exit.
    static ThreadTable& table = *new ThreadTable;
    return table;
}

thread_local std::shared_ptr<ThreadRecord> tCurrent;

std::shared_ptr<ThreadRecord> NewRecord(const LayerLock&)
{
    auto& table = Table();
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
    tCurrent = record;
    DWORD exitCode = 0;
    bool terminated = false;
    try {
        exitCode = routine();
    } catch (const ThreadTerminated&) {
        terminated = true;
    }
    auto lock = LockLayer();
    record->exitCode = terminated ? record->terminateCode : exitCode;
    record->finished = true;
    ReleaseQueueOfEndedThread(lock, *record);
    WakeAllThreads(lock);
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
    if (!tCurrent) {
        tCurrent = NewRecord(lock);
    }
    return tCurrent;
}

ThreadRecord& CurrentThread(const LayerLock& lock) { return *CurrentThreadShared(lock); }

void StopPointLocked(const LayerLock& lock)
{
    if (CurrentThread(lock).terminateRequested) {
        throw ThreadTerminated{};
    }
}

void StopPoint()
{
    auto lock = LockLayer();
    StopPointLocked(lock);
}

void WaitInterruptibly(LayerLock& lock, const std::function<bool()>& ready)
{
    ThreadRecord& self = CurrentThread(lock);
    for (;;) {
        StopPointLocked(lock);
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
        StopPointLocked(lock);
        if (ready()) {
            return true;
        }
        if (self.wake.wait_until(lock, deadline) == std::cv_status::timeout) {
            StopPointLocked(lock);
            return ready();
        }
    }
}

void WakeAllThreads(const LayerLock& lock)
{
    for (auto& record : Table().all) {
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

HANDLE StartThread(std::function<DWORD()> routine)
{
    auto lock = LockLayer();
    auto record = NewRecord(lock);
    record->startedByLayer = true;
    // Nobody joins a Win32 thread: its record says when it has finished.
    try {
        std::thread(RunThread, record, std::move(routine)).detach();
    } catch (const std::system_error&) {
        // No thread to be had (a process or memory limit reached): as if never created.
        Table().byHandle.erase(record->handle);
        std::erase(Table().all, record);
        return nullptr;
    } catch (const std::bad_alloc&) {
        Table().byHandle.erase(record->handle);
        std::erase(Table().all, record);
        return nullptr;
    }
    return record->handle;
}

std::shared_ptr<ThreadRecord> FindThread(const LayerLock&, HANDLE handle)
{
    auto& byHandle = Table().byHandle;
    auto found = byHandle.find(handle);
    return found == byHandle.end() ? nullptr : found->second;
}

std::shared_ptr<ThreadRecord> FindThreadById(const LayerLock&, DWORD id)
{
    for (auto& record : Table().all) {
        if (record->id == id) {
            return record;
        }
    }
    return nullptr;
}

void TerminateOtherThreadsAndWait()
{
    auto lock = LockLayer();
    ThreadRecord* self = &CurrentThread(lock);
    auto others = [self](auto&& each) {
        for (auto& record : Table().all) {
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
    WaitInterruptibly(lock, [&others] {
        bool allFinished = true;
        others([&allFinished](ThreadRecord& record) { allFinished = allFinished && record.finished; });
        return allFinished;
    });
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
    StopPointLocked(lock);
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
    return Table().byHandle.erase(object) == 1 ? TRUE : FALSE;
}

DWORD WINAPI GetCurrentThreadId()
{
    auto lock = LockLayer();
    return CurrentThread(lock).id;
}
