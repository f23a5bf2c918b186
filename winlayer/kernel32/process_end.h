// How the process ends besides with ExitProcess's code: for a thread that cannot go on, or by
// the signal that asked for the end. The drivers see this through the contract.
//
// A thread that cannot go on: the process has run out of memory, or a thread it needs cannot
// start. Where Win32 would give a failure value, the program, by design, examines none, and a
// window that looked alive and showed nothing would be all its user saw; where the layer or a
// driver would throw, the process would abort. Either way the layer ends the process instead,
// in one line that says why.
#pragma once

#include <new>
#include <string_view>
#include <system_error>

namespace winlayer {

// Says "<program>: <what>: <reason>" on stderr and ends the process with exit code 1, giving
// back what the display borrowed first, as ExitProcess does. Call with no lock of the layer
// held. Should the process be ending already, it only waits for that.
[[noreturn]] void EndProcessForFault(std::string_view what, std::string_view reason);

// Runs `body`, a thread's work from its start; should it run out of memory or of threads
// (std::bad_alloc, std::system_error) the process ends so, `what` saying whose work it was
// ("the X11 driver"), instead of the exception ending it with an abort.
template <typename Body>
decltype(auto) EndingProcessOnExhaustion(std::string_view what, Body&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        EndProcessForFault(what, "out of memory");
    } catch (const std::system_error& error) {
        EndProcessForFault(what, error.what());
    }
}

// A signal asked the program to close (SIGINT, SIGTERM, SIGHUP) and a driver answered it as the
// user's close: once the program has ended, through ExitProcess, the process ends by that
// signal's default action instead of with the program's exit code, after the display is given
// back. So its parent sees what ended it, as it would had the signal not been caught, and a
// supervisor can tell a kill from a normal end. The first signal named is the one. Any thread,
// a signal handler's too.
void EndBySignalOnExit(int signal);

}  // namespace winlayer
