// What the environment says a terminal shows: the colours and whether the locale is UTF-8,
// and the reason the driver gives when it cannot show the window.
#include <gtest/gtest.h>

#include <string>

#include "drivers/terminal/terminal_capabilities.h"

namespace terminal_tests {
namespace {

using winlayer::ColourDepth;
using winlayer::TerminalEnvironment;

// One row of the colour table: the values of TERM and COLORTERM, where a null pointer stands for a
// variable that is not set, and the depth ColoursOf must give for the two together.
struct ColourCase {
    const char* term;
    const char* colorTerm;
    ColourDepth depth;
};

class Colours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Colours, AreWhatTermAndColortermAnnounce)
{
    TerminalEnvironment environment;
    environment.term = GetParam().term;
    environment.colorTerm = GetParam().colorTerm;
    EXPECT_EQ(winlayer::ColoursOf(environment), GetParam().depth)
        << (GetParam().term ? GetParam().term : "(unset)") << " " << (GetParam().colorTerm ? GetParam().colorTerm : "");
}

// TERM is the gate: unset, "dumb" or a monochrome kind gives None, and a COLORTERM of "truecolor"
// beside an unset or dumb TERM does not lift it. On a terminal with colour, "truecolor" or "24bit"
// raises the palette to Direct, while another value such as "yes" leaves "xterm" at Palette256.
// "xterm-direct" is Direct without COLORTERM.
INSTANTIATE_TEST_SUITE_P(
    Terminals, Colours,
    ::testing::Values(ColourCase{nullptr, "truecolor", ColourDepth::None}, ColourCase{"", nullptr, ColourDepth::None},
                      ColourCase{"dumb", "truecolor", ColourDepth::None},
                      ColourCase{"vt100", nullptr, ColourDepth::None}, ColourCase{"vt220", nullptr, ColourDepth::None},
                      ColourCase{"xterm-mono", nullptr, ColourDepth::None},
                      ColourCase{"xterm-256color", nullptr, ColourDepth::Palette256},
                      ColourCase{"vte-256color", nullptr, ColourDepth::Palette256},
                      ColourCase{"screen", nullptr, ColourDepth::Palette256},
                      ColourCase{"xterm-256color", "truecolor", ColourDepth::Direct},
                      ColourCase{"screen", "24bit", ColourDepth::Direct},
                      ColourCase{"xterm-direct", nullptr, ColourDepth::Direct},
                      ColourCase{"xterm", "yes", ColourDepth::Palette256}));

// The three variables stand in order of precedence, LC_ALL before LC_CTYPE before LANG; null means
// not set.
struct LocaleCase {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
};

class Locales : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(Locales, AreUtf8AsTheCLibraryWouldChoose)
{
    TerminalEnvironment environment;
    environment.lcAll = GetParam().lcAll;
    environment.lcCtype = GetParam().lcCtype;
    environment.lang = GetParam().lang;
    EXPECT_EQ(winlayer::Utf8Locale(environment), GetParam().utf8);
}

// The first variable that is neither null nor empty decides alone. So LC_ALL "C" beats a LANG of
// "C.UTF-8", whereas an empty LC_ALL passes the choice on to LC_CTYPE. The charset counts as
// "UTF-8" or "utf8", also with a modifier such as "@euro" after it; a bare "en_US" does not count.
INSTANTIATE_TEST_SUITE_P(
    Variables, Locales,
    ::testing::Values(LocaleCase{nullptr, nullptr, nullptr, false}, LocaleCase{nullptr, nullptr, "C", false},
                      LocaleCase{nullptr, nullptr, "POSIX", false}, LocaleCase{nullptr, nullptr, "C.UTF-8", true},
                      LocaleCase{nullptr, nullptr, "en_US.utf8", true},
                      LocaleCase{nullptr, nullptr, "de_DE.UTF-8@euro", true},
                      LocaleCase{nullptr, nullptr, "en_US", false},
                      LocaleCase{nullptr, nullptr, "en_US.ISO-8859-1", false},
                      LocaleCase{"C", nullptr, "C.UTF-8", false}, LocaleCase{"", "C.UTF-8", "C", true},
                      LocaleCase{"", "", "C.UTF-8", true}, LocaleCase{nullptr, "C", "C.UTF-8", false}));

// One environment is changed step by step, so each check builds on the values set before it. An
// empty reason means the window can be shown.
TEST(TerminalCapabilities, AShowableTerminalHasNoReasonAndOthersNameTheirs)
{
    TerminalEnvironment environment;
    environment.term = "xterm-256color";
    environment.lang = "C.UTF-8";
    EXPECT_EQ(winlayer::WhyTerminalCannotShow(environment), "");
    environment.lang = "C";
    EXPECT_EQ(winlayer::WhyTerminalCannotShow(environment),
              "a terminal in a locale without UTF-8 for the block characters (the locale is 'C'; LC_ALL=C.UTF-8 "
              "gives one)");
    // LANG is still "C" here, so both reasons apply: the expected text pins that missing colour is
    // reported ahead of the locale, and alone.
    environment.term = "dumb";
    EXPECT_EQ(winlayer::WhyTerminalCannotShow(environment), "a terminal without colour (TERM='dumb')");
}

}  // namespace
}  // namespace terminal_tests
