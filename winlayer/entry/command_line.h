// The Linux program's own options, read before any display is opened: -h or --help, and
// --version. The program's code takes no arguments, so anything else is refused here.
#pragma once

#include <optional>

namespace winlayer {

// Handles the command line: prints the usage (-h, --help) or the version (--version) on
// stdout, or says in one line on stderr that an argument is not known. Returns the exit code
// the process ends with then (0, 1 when stdout cannot be written, 2 for a bad argument), or
// nothing when there are no arguments and the program is to run.
std::optional<int> HandleCommandLine(int argc, const char* const* argv);

}  // namespace winlayer
