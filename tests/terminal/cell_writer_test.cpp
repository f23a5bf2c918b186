// The cell writer: the exact bytes for a small known window, and which cells a change rewrites.
#include <gtest/gtest.h>

#include <string>

#include "drivers/shown_text.h"
#include "drivers/terminal/cell_writer.h"
#include "drivers/terminal/frame_composer.h"

namespace terminal_tests {
namespace {

using winlayer::Cell;
using winlayer::CellGrid;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;

// A window two cells wide and three rows high: the caption "P", a blank menu bar, and one row
// of client area whose left cell is red over blue and whose right cell is green over green.
CellGrid SmallWindow()
{
    winlayer::Frame frame{2, 2, POINT{0, 0}, std::vector<std::uint32_t>(4)};
    frame.At(0, 0) = kRed;  // BGRX words: red is the third byte
    frame.At(0, 1) = kBlue;
    frame.At(1, 0) = kGreen;
    frame.At(1, 1) = kGreen;
    CellGrid grid;
    grid.Resize(2, 3);
    winlayer::ComposeWindow(winlayer::WindowView{"P", nullptr, -1, &frame}, grid);
    return grid;
}

std::string Written(const CellGrid& now, const CellGrid& before)
{
    std::string out;
    winlayer::AppendChangedCells(now, before, out);
    return out;
}

TEST(CellWriter, FirstFrameOfASmallWindowByteForByte)
{
    const std::string expected =
        // Caption: white on navy; the blank after it needs no colour change.
        "\x1b[1;1H\x1b[38;2;255;255;255;48;2;0;0;128mP "
        // Menu bar: blanks on grey.
        "\x1b[2;1H\x1b[48;2;192;192;192m  "
        // Client area: an upper half block red on blue, then a green blank.
        "\x1b[3;1H\x1b[38;2;255;0;0;48;2;0;0;255m\xe2\x96\x80\x1b[48;2;0;255;0m ";
    EXPECT_EQ(Written(SmallWindow(), CellGrid{}), expected);
}

TEST(CellWriter, SameCellsWriteNothing)
{
    EXPECT_EQ(Written(SmallWindow(), SmallWindow()), "");
}

TEST(CellWriter, OnlyChangedCellsAreWrittenWithTheirColoursStatedAgain)
{
    const CellGrid before = SmallWindow();
    CellGrid now = before;
    now.At(1, 2) = Cell{winlayer::kUpperHalfBlock, kBlue, kRed};
    // Colours in effect are not assumed from an earlier frame.
    EXPECT_EQ(Written(now, before), "\x1b[3;2H\x1b[38;2;0;0;255;48;2;255;0;0m\xe2\x96\x80");
}

TEST(CellWriter, TwoPixelsAlikeGoOutAsABlankAndTextBlanksStayBlanks)
{
    CellGrid before;
    before.Resize(2, 2);
    CellGrid now = before;
    now.At(0, 0) = Cell{winlayer::kUpperHalfBlock, kRed, kRed};
    now.At(1, 0) = Cell{winlayer::kUpperHalfBlock, kBlue, kRed};
    now.At(0, 1) = Cell{U' ', kGreen, kGreen};
    EXPECT_EQ(Written(now, before),
              "\x1b[1;1H\x1b[48;2;255;0;0m \x1b[38;2;0;0;255m\xe2\x96\x80\x1b[2;1H\x1b[48;2;0;255;0m ");
}

TEST(CellWriter, SkipsWithinARowMoveForwardAndNewRowsMoveTheCursor)
{
    CellGrid before;
    before.Resize(6, 2);
    CellGrid now = before;
    const Cell x{U'x', kRed, 0};
    now.At(0, 0) = x;
    now.At(2, 0) = x;  // one cell skipped
    now.At(5, 0) = x;  // two skipped
    now.At(1, 1) = x;  // next row
    EXPECT_EQ(Written(now, before), "\x1b[1;1H\x1b[38;2;255;0;0;48;2;0;0;0mx\x1b[Cx\x1b[2Cx\x1b[2;2Hx");
}

TEST(CellWriter, AGridOfAnotherSizeIsRedrawnWhole)
{
    CellGrid before;
    before.Resize(1, 1);
    CellGrid now;
    now.Resize(2, 1);
    EXPECT_EQ(Written(now, before), "\x1b[1;1H\x1b[48;2;0;0;0m  ");
}

TEST(CellWriter, ThePaletteSmallWindowByteForByte)
{
    std::string out;
    winlayer::AppendChangedCells(SmallWindow(), CellGrid{}, out, winlayer::ColourDepth::Palette256);
    // White 231, navy 18, grey 250 (of the ramp), red 196, blue 21, green 46.
    EXPECT_EQ(out, "\x1b[1;1H\x1b[38;5;231;48;5;18mP \x1b[2;1H\x1b[48;5;250m  "
                   "\x1b[3;1H\x1b[38;5;196;48;5;21m\xe2\x96\x80\x1b[48;5;46m ");
}

TEST(CellWriter, TwoColoursWithOneNearestPaletteEntryGoOutAsABlank)
{
    CellGrid before;
    before.Resize(1, 1);
    CellGrid now = before;
    now.At(0, 0) = Cell{winlayer::kUpperHalfBlock, 0xFE0000, 0xFF0101};
    std::string out;
    winlayer::AppendChangedCells(now, before, out, winlayer::ColourDepth::Palette256);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[48;5;196m ");
}

struct PaletteCase {
    std::uint32_t rgb;
    int entry;
};

class NearestPaletteColour : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(NearestPaletteColour, IsTheCubeOrGreyEntryNearest)
{
    EXPECT_EQ(winlayer::NearestPaletteColour(GetParam().rgb), GetParam().entry);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, NearestPaletteColour,
    ::testing::Values(PaletteCase{0x000000, 16}, PaletteCase{0xFFFFFF, 231}, PaletteCase{0xFF0000, 196},
                      PaletteCase{0x5F87AF, 67},   // exactly a cube colour
                      PaletteCase{0x2F2F2F, 236},  // between the cube's 0 and 95: the grey 48
                      PaletteCase{0x808080, 244},  // the grey 128 beats the cube's 135
                      PaletteCase{0xEEEEEE, 255},  // the last grey, 238
                      PaletteCase{0x0A0A0A, 232},  // the first grey, 8
                      PaletteCase{0xFF8000, 208},  // orange: 255, 135, 0
                      PaletteCase{0x20FF60, 47}));  // a green nearest 0, 255, 95

TEST(CellWriter, Utf8OfEachLength)
{
    std::string out;
    for (const char32_t code : {U'A', U'\u00e9', U'\u2713', U'\U0001F600'}) {
        winlayer::AppendUtf8(out, code);
    }
    EXPECT_EQ(out, "A\xc3\xa9\xe2\x9c\x93\xf0\x9f\x98\x80");
}

}  // namespace
}  // namespace terminal_tests
