// Standard input, output and error made safe before the program opens anything.
#pragma once

namespace winlayer {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. A process started with one
// of them closed would otherwise give its number to the next file or connection it opens (the
// X connection, say), and whatever a library writes to stderr or stdout would land there. A
// descriptor stays closed only where /dev/null cannot be opened.
void OpenClosedStandardDescriptors();

}  // namespace winlayer
