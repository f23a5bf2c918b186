// How the process ends.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>

namespace winlayer {

// Under tests ExitProcess records its code and stops the threads of the program instead of
// ending the process, so that several runs of the program fit in one test process. Each call
// starts a new run: the code an earlier run recorded is forgotten.
void RecordExitInsteadOfExiting();
std::optional<UINT> WaitForExitCode(std::chrono::milliseconds timeout);

}  // namespace winlayer
