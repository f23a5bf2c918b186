#include "kernel32/process.h"

#include <cstdio>
#include <cstdlib>

#include "kernel32/threads.h"

namespace winlayer {
namespace {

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

// The base address a 32-bit Windows executable is loaded at.
const HMODULE kProgramModule = reinterpret_cast<HMODULE>(0x00400000);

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

}  // namespace winlayer

void WINAPI ExitProcess(UINT exitCode)
{
    using namespace winlayer;
    bool recordOnly = false;
    {
        auto lock = LockLayer();
        recordOnly = Record(lock).recordInsteadOfExiting;
        if (!recordOnly) {
            RunProcessEndHooks(lock);
        }
    }
    if (!recordOnly) {
        std::fflush(nullptr);
        std::_Exit(static_cast<int>(exitCode));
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
