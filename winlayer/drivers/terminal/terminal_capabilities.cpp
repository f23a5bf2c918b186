/*
 * Judges from five environment variables whether a terminal can show the window, and in how many
 * colours. OfProcess takes the pointers from the process environment; the other functions work
 * only on the struct they are given, turning its pointers into views without copying the text.
 * WhyTerminalCannotShow combines the colour and locale verdicts, colour first, into one message.
 */
#include "drivers/terminal/terminal_capabilities.h"

#include <cstdlib>
#include <string_view>

#include "drivers/quoted_text.h"

namespace winlayer {
namespace {

// A string_view must not be built from a null pointer, so an unset variable becomes an empty view
// and the callers treat unset and empty alike.
std::string_view Value(const char* variable) { return variable == nullptr ? std::string_view() : variable; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, so the result does not depend on the C locale in force.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The locale name the C library would take for LC_CTYPE.
std::string_view LocaleName(const TerminalEnvironment& environment)
{
    for (const char* variable : {environment.lcAll, environment.lcCtype, environment.lang}) {
        // An empty variable is passed over, but LC_ALL=C still wins over LANG=en_US.UTF-8.
        if (!Value(variable).empty()) {
            return Value(variable);
        }
    }
    return {};
}

}  // namespace

TerminalEnvironment TerminalEnvironment::OfProcess()
{
    return TerminalEnvironment{std::getenv("TERM"), std::getenv("COLORTERM"), std::getenv("LC_ALL"),
                               std::getenv("LC_CTYPE"), std::getenv("LANG")};
}

ColourDepth ColoursOf(const TerminalEnvironment& environment)
{
    const std::string_view term = Value(environment.term);
    const std::string_view colorTerm = Value(environment.colorTerm);
    // The digit keeps names such as "vte-256color" out; the length test must come before term[2].
    const bool vt = term.size() >= 3 && term.starts_with("vt") && term[2] >= '0' && term[2] <= '9';
    // Tested before COLORTERM, so TERM=dumb with COLORTERM=truecolor still gives None.
    if (term.empty() || term == "dumb" || term == "unknown" || vt || term.ends_with("-m") ||
        term.ends_with("-mono")) {
        return ColourDepth::None;
    }
    if (EqualsIgnoringCase(colorTerm, "truecolor") || EqualsIgnoringCase(colorTerm, "24bit") ||
        term.ends_with("-direct")) {
        return ColourDepth::Direct;
    }
    return ColourDepth::Palette256;
}

bool Utf8Locale(const TerminalEnvironment& environment)
{
    std::string_view name = LocaleName(environment);
    // "de_DE.UTF-8@euro" becomes "de_DE.UTF-8"; without an '@', find gives npos and the whole name
    // stays.
    name = name.substr(0, name.find('@'));  // a modifier follows the code set
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return false;  // "C", "POSIX", or a language whose default code set is not UTF-8
    }
    const std::string_view codeSet = name.substr(dot + 1);
    return EqualsIgnoringCase(codeSet, "UTF-8") || EqualsIgnoringCase(codeSet, "utf8");
}

std::string WhyTerminalCannotShow(const TerminalEnvironment& environment)
{
    if (ColoursOf(environment) == ColourDepth::None) {
        return Value(environment.term).empty()
                   ? "a terminal of no known kind (TERM is not set)"
                   : "a terminal without colour (TERM=" + QuotedForMessage(Value(environment.term)) + ")";
    }
    if (!Utf8Locale(environment)) {
        const std::string_view name = LocaleName(environment);
        return "a terminal in a locale without UTF-8 for the block characters (" +
               (name.empty() ? std::string("LANG is not set") : "the locale is " + QuotedForMessage(name)) +
               "; LC_ALL=C.UTF-8 gives one)";
    }
    return {};
}

}  // namespace winlayer
