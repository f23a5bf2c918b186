// Posting, sending and retrieving messages: the per-thread queues.
#include <algorithm>
#include <atomic>
#include <vector>

#include "kernel32/ticks.h"
#include "user32/desktop.h"
#include "user32/input_bound.h"
#include "user32/input_record.h"
#include "user32/messages.h"

namespace winlayer {
namespace {

// The window whose thread's queue a flood of typing has filled, if any: keys that only type
// for it are dropped without taking the lock, until its thread has taken enough for them to
// fit again. Written under the layer lock; read without it, so a look may be a moment late,
// which drops or queues a key that only types one way or the other.
std::atomic<HWND> floodedWindow{nullptr};

// Room again once the thread has taken all it had: a driver waiting for room hears of it
// (input::WaitForRoom), and what a flood dropped is taken again (what came meanwhile would only
// have crowded in behind what the queue held), as it is once the window has gone.
void NoteInputTaken(const LayerLock& lock, const ThreadQueue& queue)
{
    if (!queue.input.empty()) {
        return;
    }
    NotifyObservers(lock);
    const HWND flooded = floodedWindow.load(std::memory_order_relaxed);
    if (flooded == nullptr) {
        return;
    }
    const Window* window = FindWindowRecord(lock, flooded);
    if (window == nullptr || window->owner.get() == &queue) {
        floodedWindow.store(nullptr, std::memory_order_relaxed);
    }
}

bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax)
{
    if (window != nullptr && message.hwnd != window) {
        return false;
    }
    if (filterMin == 0 && filterMax == 0) {
        return true;
    }
    return message.message >= filterMin && message.message <= filterMax;
}

// Runs one message sent to this thread from another, with the lock released meanwhile.
void HandleOneSentMessage(LayerLock& lock, ThreadQueue& self)
{
    std::shared_ptr<SentMessage> sent = self.sent.front();
    self.sent.pop_front();
    const Window* window = FindWindowRecord(lock, sent->window);
    if (window != nullptr) {
        const WNDPROC procedure = window->procedure;
        sent->started = true;
        lock.unlock();
        try {
            sent->result = procedure(sent->window, sent->message, sent->wParam, sent->lParam);
        } catch (...) {
            // The receiver is being terminated: release the sender before unwinding.
            lock.lock();
            sent->done = true;
            sent->sender->wake.notify_all();
            throw;
        }
        lock.lock();
    }
    sent->done = true;
    sent->sender->wake.notify_all();
}

HWND WindowNeedingPaint(const LayerLock& lock, const ThreadQueue& self, HWND filter)
{
    for (const auto& [handle, window] : TheDesktop(lock).windows) {
        if (window->owner.get() == &self && window->needsPaint && window->visible &&
            (filter == nullptr || filter == handle)) {
            return handle;
        }
    }
    return nullptr;
}

enum class Removal { Remove, Keep };

// One round of the retrieval order: sent messages (handled here, never returned), posted
// messages, the quit message once nothing is posted, user input (only when removing), then
// painting. Only messages inside the filter are returned, but for WM_QUIT, which Win32 gives
// whatever the filter.
std::optional<MSG> NextMessage(LayerLock& lock, HWND window, UINT filterMin, UINT filterMax, Removal removal)
{
    ThreadQueue& self = CurrentQueue(lock);
    for (;;) {
        StopPoint(lock);
        if (!self.sent.empty()) {
            HandleOneSentMessage(lock, self);
            continue;
        }
        auto posted = std::find_if(self.posted.begin(), self.posted.end(), [&](const MSG& message) {
            return Matches(message, window, filterMin, filterMax);
        });
        if (posted != self.posted.end()) {
            const MSG message = *posted;
            if (removal == Removal::Remove) {
                self.posted.erase(posted);
            }
            return message;
        }
        if (self.quitPending) {
            if (removal == Removal::Remove) {
                self.quitPending = false;
            }
            return MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(self.quitCode), 0);
        }
        // A user action happens when the thread takes it: running it sends messages and
        // changes the window, so a look that removes nothing leaves it queued.
        if (!self.input.empty() && removal == Removal::Remove) {
            const InputRecord report = self.input.front();
            self.input.pop_front();
            NoteInputTaken(lock, self);
            lock.unlock();
            std::optional<MSG> produced = TakeInput(report);
            lock.lock();
            if (produced) {
                if (Matches(*produced, window, filterMin, filterMax)) {
                    return produced;
                }
                // Outside the filter: it waits, after what was posted before it, for a wider look.
                self.posted.push_back(*produced);
            }
            continue;
        }
        if (HWND painted = WindowNeedingPaint(lock, self, window)) {
            const MSG paint = MakeMessage(painted, WM_PAINT, 0, 0);
            if (Matches(paint, window, filterMin, filterMax)) {
                return paint;
            }
        }
        return std::nullopt;
    }
}

}  // namespace

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return MSG{window, message, wParam, lParam, ClockTicks(), POINT{0, 0}};
}

void PostToThread(const LayerLock&, ThreadQueue& thread, const MSG& message)
{
    thread.posted.push_back(message);
    thread.idleInGetMessage = false;
    thread.thread->wake.notify_all();
}

namespace {

// The lock of the input::ReportBatch living on this thread, taken once one of its reports needs
// it. Trivially destructible, as every thread-local of the layer.
thread_local LayerLock* tBatchLock = nullptr;

}  // namespace

void input::WaitForRoom(HWND window, std::chrono::milliseconds bound)
{
    // Observers hear when the thread has taken all it had (NoteInputTaken).
    auto lock = LockLayer();
    WaitAsObserver(lock, bound, [&] {
        const Window* record = FindWindowRecord(lock, window);
        return record == nullptr || record->owner->input.empty();
    });
}

bool TypingFloodFills(HWND window)
{
    return window != nullptr && floodedWindow.load(std::memory_order_relaxed) == window;
}

LayerLock& HoldLayerForReport(LayerLock& own)
{
    if (tBatchLock == nullptr) {
        own = LockLayer();
        return own;
    }
    if (!tBatchLock->owns_lock()) {
        *tBatchLock = LockLayer();
    }
    return *tBatchLock;
}

Queued QueueInput(std::span<InputRecord> reports)
{
    LayerLock own;
    LayerLock& lock = HoldLayerForReport(own);
    Window* window = FindWindowRecord(lock, reports.front().window);
    if (window == nullptr || window->owner->thread->finished) {
        return Queued{};
    }
    input::ReportSerial next = TheDesktop(lock).lastReportSerial;
    for (InputRecord& report : reports) {
        report.serial = ++next;
    }
    ThreadQueue& owner = *window->owner;
    switch (AdmitInput(owner.input, reports)) {
    case Admission::Refused:
        return Queued{0, true};
    case Admission::Dropped:
        floodedWindow.store(reports.front().window, std::memory_order_relaxed);
        return Queued{};
    case Admission::Queued:
        break;
    }
    TheDesktop(lock).lastReportSerial = next;
    owner.idleInGetMessage = false;
    owner.thread->wake.notify_all();
    return Queued{next, false};
}

input::ReportBatch::ReportBatch() { tBatchLock = &held_; }

input::ReportBatch::~ReportBatch() { tBatchLock = nullptr; }

bool OwnerIsIdle(const LayerLock& lock, HWND window)
{
    const Window* record = FindWindowRecord(lock, window);
    return record != nullptr && record->owner->idleInGetMessage;
}

// What a thread's queue gives back when the thread ends: its senders are released with 0 and
// its windows go, as Win32 destroys the windows of a thread that ends.
void ReleaseQueueOfEndedThread(const LayerLock& lock, ThreadQueue& thread)
{
    for (auto& sent : thread.sent) {
        sent->done = true;
        sent->sender->wake.notify_all();
    }
    thread.sent.clear();
    thread.posted.clear();
    thread.input.clear();
    NoteInputTaken(lock, thread);
    std::vector<HWND> owned;
    for (const auto& [handle, window] : TheDesktop(lock).windows) {
        if (window->owner.get() == &thread) {
            owned.push_back(handle);
        }
    }
    for (HWND handle : owned) {
        RemoveWindow(lock, handle);
    }
}

}  // namespace winlayer

using namespace winlayer;

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto lock = LockLayer();
    StopPoint(lock);
    if (window == nullptr) {
        PostToThread(lock, CurrentQueue(lock), MakeMessage(nullptr, message, wParam, lParam));
        return TRUE;
    }
    Window* record = FindWindowRecord(lock, window);
    if (record == nullptr) {
        return FALSE;
    }
    PostToThread(lock, *record->owner, MakeMessage(window, message, wParam, lParam));
    return TRUE;
}

void WINAPI PostQuitMessage(int exitCode)
{
    auto lock = LockLayer();
    StopPoint(lock);
    ThreadQueue& self = CurrentQueue(lock);
    self.quitPending = true;
    self.quitCode = exitCode;
}

LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto lock = LockLayer();
    StopPoint(lock);
    Window* record = FindWindowRecord(lock, window);
    if (record == nullptr || record->owner->thread->finished) {
        return 0;
    }
    // A thread without a queue owns no window and nothing can be sent to it meanwhile.
    const std::shared_ptr<ThreadQueue> self = CurrentQueueIfAny(lock);
    const std::shared_ptr<ThreadRecord> thread = CurrentThreadShared(lock);
    if (record->owner == self) {
        const WNDPROC procedure = record->procedure;
        lock.unlock();
        return procedure(window, message, wParam, lParam);
    }

    auto sent = std::make_shared<SentMessage>(SentMessage{window, message, wParam, lParam, 0, false, false, thread});
    std::shared_ptr<ThreadQueue> owner = record->owner;
    owner->sent.push_back(sent);
    owner->idleInGetMessage = false;
    owner->thread->wake.notify_all();

    // Wait for the owner, handling what other threads send to this one meanwhile, as Win32 does.
    for (;;) {
        if (sent->done) {
            return sent->result;
        }
        if (thread->terminateRequested) {
            auto queued = std::find(owner->sent.begin(), owner->sent.end(), sent);
            if (queued != owner->sent.end()) {
                owner->sent.erase(queued);
            } else {
                // The owner is using the arguments, which may live on this thread's stack:
                // unwind only once it is done with them.
                thread->wake.wait(lock, [&sent] { return sent->done; });
            }
            throw ThreadTerminated{};
        }
        if (self && !self->sent.empty()) {
            HandleOneSentMessage(lock, *self);
            continue;
        }
        thread->wake.wait(lock);
    }
}

DWORD WINAPI GetQueueStatus(UINT flags)
{
    auto lock = LockLayer();
    const ThreadQueue& self = CurrentQueue(lock);
    UINT status = 0;
    if (!self.posted.empty() || !self.input.empty()) {
        status |= QS_POSTMESSAGE;
    }
    if (!self.sent.empty()) {
        status |= QS_SENDMESSAGE;
    }
    if (WindowNeedingPaint(lock, self, nullptr) != nullptr) {
        status |= QS_PAINT;
    }
    // The layer does not track what is new since the last look: all of it counts as new.
    status &= flags;
    return MAKELONG(status, status);
}

BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax)
{
    auto lock = LockLayer();
    ThreadQueue& self = CurrentQueue(lock);
    for (;;) {
        if (std::optional<MSG> next = NextMessage(lock, window, filterMin, filterMax, Removal::Remove)) {
            *message = *next;
            return message->message == WM_QUIT ? FALSE : TRUE;
        }
        self.idleInGetMessage = true;
        NotifyObservers(lock);
        self.thread->wake.wait(lock);
        self.idleInGetMessage = false;
    }
}

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    auto lock = LockLayer();
    const Removal removal = (removeFlags & PM_REMOVE) != 0 ? Removal::Remove : Removal::Keep;
    if (std::optional<MSG> next = NextMessage(lock, window, filterMin, filterMax, removal)) {
        *message = *next;
        return TRUE;
    }
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message)
{
    if (message == nullptr || message->hwnd == nullptr) {
        return 0;
    }
    auto lock = LockLayer();
    StopPoint(lock);
    Window* record = FindWindowRecord(lock, message->hwnd);
    if (record == nullptr || record->owner.get() != &CurrentQueue(lock)) {
        return 0;
    }
    const WNDPROC procedure = record->procedure;
    lock.unlock();
    return procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

namespace {

// The character a key gives without Shift, or 0 for a key that gives none.
char CharacterOfKey(WPARAM key)
{
    if ((key >= '0' && key <= '9') || key == VK_SPACE || key == VK_ESCAPE || key == VK_RETURN) {
        return static_cast<char>(key);
    }
    if (key >= 'A' && key <= 'Z') {
        return static_cast<char>(key - 'A' + 'a');
    }
    return 0;
}

}  // namespace

BOOL WINAPI TranslateMessage(const MSG* message)
{
    if (message == nullptr) {
        return FALSE;
    }
    switch (message->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (char character = CharacterOfKey(message->wParam)) {
            const UINT charMessage = message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
            PostMessageA(message->hwnd, charMessage, static_cast<WPARAM>(static_cast<unsigned char>(character)),
                         message->lParam);
        }
        return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}
