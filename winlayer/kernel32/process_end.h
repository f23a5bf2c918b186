// How the process ends besides with ExitProcess's code: for a thread that cannot go on. The
// drivers see this through the contract.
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

}  // namespace winlayer
