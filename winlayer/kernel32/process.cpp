#include "kernel32/process.h"

#include <errno.h>  // program_invocation_name
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "kernel32/process_end.h"
#include "kernel32/threads.h"

namespace winlayer {
namespace {

using namespace std::chrono_literals;

// How long the end of the process waits for the program's other threads to stop at their next
// call into the layer (a frame being drawn finishes first), and, should a second thread try to
// end the process meanwhile, how long that one waits for the first before it ends it itself.
constexpr auto kThreadsStopWithin = 500ms;
constexpr auto kEndingFinishesWithin = 3s;

// Guarded by the layer lock.
struct ExitRecord {
    bool recordInsteadOfExiting = false;
    std::optional<UINT> code;
};

ExitRecord& Record(const LayerLock&)
{
    // Never destroyed: threads may still use it at exit.
    static ExitRecord& record = *new ExitRecord;
    return record;
}

std::atomic<bool> processEnding{false};
std::atomic<int> endingSignal{0};

// The base address a 32-bit Windows executable is loaded at.
const HMODULE kProgramModule = reinterpret_cast<HMODULE>(0x00400000);

// Another thread is ending the process, and may be waiting for this one to end: this one waits
// instead, and ends it should that take too long.
[[noreturn]] void WaitForTheOtherEnd(int exitCode)
{
    std::this_thread::sleep_for(kEndingFinishesWithin);
    std::_Exit(exitCode);
}

// What ExitProcess does to a process that really ends, once the caller has made itself the
// one that ends it: the program's other threads stop (as Win32 ends them), the display is
// given back and its threads end, then the process goes, by the signal that asked for the end
// when one did. For a fault the program's threads are not waited for: what the failing thread
// left half done is no state to go on from.
[[noreturn]] void EndProcess(int exitCode, bool forFault)
{
    if (!forFault) {
        TerminateOtherThreadsAndWait(kThreadsStopWithin);
    }
    RunProcessEndHooks();
    std::fflush(nullptr);
    if (const int signal = endingSignal.load()) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigaction(signal, &fallback, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        raise(signal);
    }
    std::_Exit(exitCode);
}

}  // namespace

void RecordExitInsteadOfExiting()
{
    auto lock = LockLayer();
    Record(lock).recordInsteadOfExiting = true;
    Record(lock).code.reset();
}

std::optional<UINT> WaitForExitCode(std::chrono::milliseconds timeout)
{
    auto lock = LockLayer();
    WaitAsObserver(lock, timeout, [&lock] { return Record(lock).code.has_value(); });
    return Record(lock).code;
}

void EndProcessForFault(std::string_view what, std::string_view reason)
{
    if (processEnding.exchange(true)) {
        WaitForTheOtherEnd(1);
    }
    std::fprintf(stderr, "%s: %.*s: %.*s\n", program_invocation_name, static_cast<int>(what.size()), what.data(),
                 static_cast<int>(reason.size()), reason.data());
    EndProcess(1, true);
}

void EndBySignalOnExit(int signal)
{
    int none = 0;
    endingSignal.compare_exchange_strong(none, signal);
}

}  // namespace winlayer

void WINAPI ExitProcess(UINT exitCode)
{
    using namespace winlayer;
    bool recordOnly = false;
    {
        auto lock = LockLayer();
        recordOnly = Record(lock).recordInsteadOfExiting;
    }
    if (!recordOnly) {
        if (processEnding.exchange(true)) {
            WaitForTheOtherEnd(static_cast<int>(exitCode));
        }
        EndProcess(static_cast<int>(exitCode), false);
    }
    TerminateOtherThreadsAndWait();
    auto lock = LockLayer();
    Record(lock).code = exitCode;
    ThreadRecord& self = CurrentThread(lock);
    self.terminateRequested = true;
    self.terminateCode = exitCode;
    WakeAllThreads(lock);
    throw ThreadTerminated{};
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName)
{
    // The program is the only module there is.
    return moduleName == nullptr ? winlayer::kProgramModule : nullptr;
}
