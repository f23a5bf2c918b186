// A window class whose procedure records every message before the default handling: each with
// how it came (sent, or posted and dispatched by Pump / Dispatch, and whether the default
// procedure was running when it came), for the sequence tables of message_sequence.h.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace layer_test {

// How a message reached the procedure.
enum Arrival : unsigned {
    kSent = 1,         // a direct call: SendMessageA, or the layer calling the procedure
    kPosted = 2,       // taken from the queue and dispatched by Pump or Dispatch
    kDefWinProc = 4,   // while the default procedure ran for an earlier message
};

struct Logged {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    unsigned arrival = kSent;
};

// The messages the recording procedure has seen, from any thread.
class MessageLog {
public:
    void Add(const Logged& entry)
    {
        std::lock_guard guard(mutex_);
        entries_.push_back(entry);
    }
    std::vector<Logged> Take()
    {
        std::lock_guard guard(mutex_);
        return std::exchange(entries_, {});
    }

private:
    std::mutex mutex_;
    std::vector<Logged> entries_;
};

inline MessageLog& Log()
{
    static MessageLog log;
    return log;
}

// Lets a test answer a message itself; when it returns true, its result is the procedure's.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)>& Override()
{
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> hook;
    return hook;
}

// The recording thread's view of how the next call of the procedure comes.
struct ArrivalState {
    const MSG* dispatching = nullptr;  // set by Dispatch until the procedure takes it
    int depth = 0;                     // calls of the procedure under way
    int inDefault = 0;                 // of them, those inside DefWindowProcA
};
inline ArrivalState& Arriving()
{
    thread_local ArrivalState state;
    return state;
}

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ArrivalState& state = Arriving();
    unsigned arrival = kSent;
    const MSG* posted = state.dispatching;
    if (posted != nullptr && state.depth == 0 && posted->message == message && posted->wParam == wParam &&
        posted->lParam == lParam) {
        arrival = kPosted;
        state.dispatching = nullptr;
    }
    if (state.inDefault > 0) {
        arrival |= kDefWinProc;
    }
    Log().Add(Logged{message, wParam, lParam, arrival});
    // Counted on the way in and out, also when a terminated thread unwinds through here.
    struct Count {
        int& value;
        explicit Count(int& counted) : value(counted) { ++value; }
        ~Count() { --value; }
    } call(state.depth);
    LRESULT result = 0;
    if (Override() && Override()(window, message, wParam, lParam, result)) {
        return result;
    }
    Count inDefault(state.inDefault);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Dispatches a message taken from the queue, marking it as posted in the record.
inline void Dispatch(const MSG& message)
{
    Arriving().dispatching = &message;
    DispatchMessageA(&message);
    Arriving().dispatching = nullptr;
}

constexpr const char* kClassName = "LayerTestClass";

// Registers the recording class once in the process. (CTest runs every test in a process of
// its own, so each starts with no windows.)
inline void RegisterRecordingClass(WORD menu = 0)
{
    static const bool registered = [menu] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNSHADOW + 1));
        windowClass.lpszMenuName = menu == 0 ? nullptr : MAKEINTRESOURCE(menu);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExA(&windowClass) != 0;
    }();
    ASSERT_TRUE(registered);
}

inline HWND CreateRecordedWindow(int x = 30, int y = 30, int width = 264, int height = 226)
{
    return CreateWindowExA(0, kClassName, "Title", WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// Handles everything that is waiting for this thread, without blocking.
inline void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        Dispatch(message);
    }
}

inline std::vector<UINT> Messages(const std::vector<Logged>& log)
{
    std::vector<UINT> messages;
    for (const Logged& entry : log) {
        messages.push_back(entry.message);
    }
    return messages;
}

inline const Logged* Find(const std::vector<Logged>& log, UINT message)
{
    for (const Logged& entry : log) {
        if (entry.message == message) {
            return &entry;
        }
    }
    return nullptr;
}

inline int Count(const std::vector<Logged>& log, UINT message)
{
    int count = 0;
    for (const Logged& entry : log) {
        count += entry.message == message ? 1 : 0;
    }
    return count;
}

}  // namespace layer_test
