// Threads and messages across them: SendMessageA between threads, and TerminateThread
// wherever the target is.
#include <windows.h>

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kernel32/threads.h"
#include "message_log.h"

namespace {

using namespace layer_test;
using namespace std::chrono_literals;

struct SendRequest {
    HWND window;
    UINT message;
    std::atomic<bool> returned{false};
    std::atomic<LRESULT> result{0};
};

DWORD WINAPI SendFromThread(LPVOID parameter)
{
    auto* request = static_cast<SendRequest*>(parameter);
    request->result = SendMessageA(request->window, request->message, 0, 0);
    request->returned = true;
    return 0;
}

DWORD WINAPI WaitForMessages(LPVOID)
{
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0)) {
    }
    return 0;
}

DWORD WINAPI SpinOnTicks(LPVOID parameter)
{
    auto* passes = static_cast<std::atomic<int>*>(parameter);
    for (;;) {
        GetTickCount();
        ++*passes;
    }
}

// Waits until a message sent from another thread is queued for this one.
void WaitForSentMessage()
{
    while ((GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE) == 0) {
        std::this_thread::sleep_for(1ms);
    }
}

class Threads : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRecordingClass();
        window = CreateRecordedWindow();
        ASSERT_NE(window, nullptr);
        Override() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
            result = 42;
            return message == WM_USER + 1;
        };
        Log().Take();
    }
    void TearDown() override { Override() = nullptr; }

    HWND window = nullptr;
};

TEST_F(Threads, SendFromAnotherThreadWaitsUntilTheOwnerTakesIt)
{
    SendRequest request{window, WM_USER + 1};
    HANDLE sender = CreateThread(nullptr, 0, SendFromThread, &request, 0, nullptr);
    ASSERT_NE(sender, nullptr);

    // The owner is busy elsewhere: the sender stays blocked.
    WaitForSentMessage();
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(request.returned);
    EXPECT_TRUE(Log().Take().empty());

    // Taking messages handles it, and the sender gets the procedure's result.
    while (!request.returned) {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    }
    EXPECT_EQ(WaitForSingleObject(sender, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(request.result, 42);
    EXPECT_EQ(Messages(Log().Take()), (std::vector<UINT>{WM_USER + 1}));
}

TEST_F(Threads, SentMessagesAreHandledBeforePostedOnes)
{
    PostMessageA(window, WM_USER + 2, 0, 0);
    SendRequest request{window, WM_USER + 1};
    HANDLE sender = CreateThread(nullptr, 0, SendFromThread, &request, 0, nullptr);
    WaitForSentMessage();

    MSG message;
    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    // The sent one was handled inside GetMessageA, and never returned by it.
    EXPECT_EQ(message.message, UINT{WM_USER + 2});
    EXPECT_EQ(Messages(Log().Take()), (std::vector<UINT>{WM_USER + 1}));
    EXPECT_EQ(WaitForSingleObject(sender, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(request.result, 42);
}

TEST_F(Threads, SendToADestroyedWindowReturnsZeroAtOnce)
{
    DestroyWindow(window);
    SendRequest request{window, WM_USER + 1};
    HANDLE sender = CreateThread(nullptr, 0, SendFromThread, &request, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(sender, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(request.result, 0);
}

TEST_F(Threads, SendWithinTheOwnerThreadCallsTheProcedureDirectly)
{
    EXPECT_EQ(SendMessageA(window, WM_USER + 1, 0, 0), 42);
    EXPECT_EQ(Messages(Log().Take()), (std::vector<UINT>{WM_USER + 1}));
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Threads, TerminatingASenderBlockedInSendMessageStopsItAndDropsItsMessage)
{
    SendRequest request{window, WM_USER + 1};
    HANDLE sender = CreateThread(nullptr, 0, SendFromThread, &request, 0, nullptr);
    WaitForSentMessage();

    EXPECT_TRUE(TerminateThread(sender, 5));
    EXPECT_EQ(WaitForSingleObject(sender, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(sender, &code));
    EXPECT_EQ(code, 5u);
    EXPECT_FALSE(request.returned);

    // Its message went with it.
    Pump();
    EXPECT_TRUE(Log().Take().empty());
}

TEST_F(Threads, TerminatingFromTheOwnerInsideItsProcedureDoesNotDeadlock)
{
    // The program's shape: the window thread, handling a message, stops a thread that is
    // waiting for the window thread to take its message.
    SendRequest request{window, WM_USER + 1};
    HANDLE sender = CreateThread(nullptr, 0, SendFromThread, &request, 0, nullptr);
    WaitForSentMessage();
    Override() = [sender](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message != WM_USER + 3) {
            return false;
        }
        TerminateThread(sender, 0);
        result = 0;
        return true;
    };
    SendMessageA(window, WM_USER + 3, 0, 0);
    EXPECT_EQ(WaitForSingleObject(sender, 5000), WAIT_OBJECT_0);
    Pump();
    EXPECT_EQ(Messages(Log().Take()), (std::vector<UINT>{WM_USER + 3}));
}

TEST_F(Threads, TerminateStopsThreadsWaitingForMessagesOrBusyWithTicks)
{
    std::atomic<int> passes{0};
    HANDLE waiting = CreateThread(nullptr, 0, WaitForMessages, nullptr, 0, nullptr);
    HANDLE spinning = CreateThread(nullptr, 4096, SpinOnTicks, &passes, 0, nullptr);
    while (passes < 100) {
        std::this_thread::yield();
    }
    EXPECT_EQ(WaitForSingleObject(spinning, 0), WAIT_TIMEOUT);
    DWORD code = 0;
    GetExitCodeThread(spinning, &code);
    EXPECT_EQ(code, DWORD{STILL_ACTIVE});

    EXPECT_TRUE(TerminateThread(waiting, 1));
    EXPECT_TRUE(TerminateThread(spinning, 2));
    EXPECT_EQ(WaitForSingleObject(waiting, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(spinning, 5000), WAIT_OBJECT_0);
    GetExitCodeThread(spinning, &code);
    EXPECT_EQ(code, 2u);
    EXPECT_FALSE(TerminateThread(nullptr, 0));
}

TEST_F(Threads, ThreadStartsAtOnceWithItsParameterAndEndsWithItsResult)
{
    static DWORD parameter = 41;
    HANDLE thread = CreateThread(
        nullptr, 4096, [](LPVOID p) -> DWORD { return *static_cast<DWORD*>(p) + 1; }, &parameter, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
}

std::size_t ThreadRecords()
{
    auto lock = winlayer::LockLayer();
    return winlayer::ThreadRecordCount(lock);
}

// A thread's record goes once the thread has ended and its handle is closed, in either order,
// and not before: the handle answers until it is closed, and a closed handle answers nothing.
TEST_F(Threads, AThreadsRecordIsFreedOnceItHasEndedAndItsHandleIsClosed)
{
    const std::size_t before = ThreadRecords();

    HANDLE endedFirst = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 7; }, nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(endedFirst, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(ThreadRecords(), before + 1);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(endedFirst, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(CloseHandle(endedFirst));
    EXPECT_EQ(ThreadRecords(), before);
    EXPECT_FALSE(GetExitCodeThread(endedFirst, &code));
    EXPECT_EQ(WaitForSingleObject(endedFirst, 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(endedFirst));

    // Closed while it still runs: the record stays until it has ended.
    static std::atomic<bool> mayEnd{false};
    HANDLE closedFirst = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            while (!mayEnd) {
                std::this_thread::sleep_for(1ms);
            }
            return 0;
        },
        nullptr, 0, nullptr);
    EXPECT_TRUE(CloseHandle(closedFirst));
    EXPECT_EQ(ThreadRecords(), before + 1);
    mayEnd = true;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (ThreadRecords() != before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(ThreadRecords(), before);
}

// A thread that cannot be created (the process limit reached here; a memory limit does the same)
// makes CreateThread return NULL, as Win32 does, and says why on stderr the first time; the layer
// goes on: one made once the limit is lifted runs. In a child process, as an unprivileged user when the test runs as root, whom
// the limit does not bind.
TEST(ThreadLimit, CreateThreadGivesNullWhenNoThreadCanBeCreated)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            constexpr uid_t kNobody = 65534;
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
                _exit(2);
            }
            rlimit limit{};
            getrlimit(RLIMIT_NPROC, &limit);
            const rlim_t before = limit.rlim_cur;
            limit.rlim_cur = 1;
            setrlimit(RLIMIT_NPROC, &limit);
            DWORD id = 7;
            const auto routine = [](LPVOID) -> DWORD { return 5; };
            if (CreateThread(nullptr, 0, routine, nullptr, 0, &id) != nullptr || id != 7 ||
                CreateThread(nullptr, 0, routine, nullptr, 0, &id) != nullptr) {
                _exit(3);
            }
            limit.rlim_cur = before;
            setrlimit(RLIMIT_NPROC, &limit);
            HANDLE thread = CreateThread(nullptr, 0, routine, nullptr, 0, &id);
            DWORD code = 0;
            _exit(thread != nullptr && WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0 &&
                          GetExitCodeThread(thread, &code) && code == 5
                      ? 0
                      : 4);
        },
        // The reason, once: the program does not look at the result, so the layer says it.
        ::testing::ExitedWithCode(0), "^[^\n]*: CreateThread cannot start a thread: Resource temporarily unavailable\n$");
}

}  // namespace
