// What a terminal can show, as its environment announces it: the driver needs colour and the
// block characters, which only a UTF-8 locale gets through. Pure: the environment is passed in.
#pragma once

#include <string>

namespace winlayer {

enum class ColourDepth {
    None,        // no colour at all (TERM=dumb, a VT100): the picture cannot be shown
    Palette256,  // the 256-colour palette: its 6 x 6 x 6 cube and grey ramp
    Direct,      // 24-bit colour
};

// The variables that say what the terminal shows; null for one not set.
struct TerminalEnvironment {
    const char* term = nullptr;
    const char* colorTerm = nullptr;
    const char* lcAll = nullptr;
    const char* lcCtype = nullptr;
    const char* lang = nullptr;

    static TerminalEnvironment OfProcess();
};

// 24-bit colour where COLORTERM says truecolor or 24bit, or TERM names a direct-colour entry;
// none for TERM unset, dumb or unknown, a VT52 to VT520, and monochrome entries; otherwise the
// 256-colour palette, which every colour terminal in use today has.
ColourDepth ColoursOf(const TerminalEnvironment& environment);

// Whether the locale's character set is UTF-8, as the C library would choose the locale: the
// first non-empty of LC_ALL, LC_CTYPE and LANG; none (or "C", "POSIX", a name without a UTF-8
// code set) is not.
bool Utf8Locale(const TerminalEnvironment& environment);

// Why the terminal cannot show the window, as words that follow "standard input and output
// are": empty when it can.
std::string WhyTerminalCannotShow(const TerminalEnvironment& environment);

}  // namespace winlayer
