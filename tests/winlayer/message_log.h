// A window class whose procedure records every message before the default handling, and the
// checks the layer's tests make on such a record.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace layer_test {

struct Logged {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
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

inline LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().Add(Logged{message, wParam, lParam});
    LRESULT result = 0;
    if (Override() && Override()(window, message, wParam, lParam, result)) {
        return result;
    }
    return DefWindowProcA(window, message, wParam, lParam);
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
        DispatchMessageA(&message);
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

// Whether `expected` occurs in `log` in this order, other messages allowed in between: the
// platform may add messages a test does not care about.
inline ::testing::AssertionResult ContainsInOrder(const std::vector<Logged>& log, const std::vector<UINT>& expected)
{
    std::size_t next = 0;
    for (const Logged& entry : log) {
        if (next < expected.size() && entry.message == expected[next]) {
            ++next;
        }
    }
    if (next == expected.size()) {
        return ::testing::AssertionSuccess();
    }
    std::string seen;
    for (const Logged& entry : log) {
        seen += std::to_string(entry.message) + " ";
    }
    return ::testing::AssertionFailure() << "message " << expected[next] << " (position " << next
                                         << ") missing from the sequence; seen: " << seen;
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
