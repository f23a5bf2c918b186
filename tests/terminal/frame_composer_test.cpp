// The window as cells: caption and menu bar rows, the client area in half blocks, and the
// pop-up drawn over it with its check marks, dimmed grayed items and separators.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drivers/shown_text.h"
#include "drivers/terminal/cell_writer.h"
#include "drivers/terminal/frame_composer.h"
#include "drivers/terminal/text_menu.h"

namespace terminal_tests {
namespace {

using winlayer::CellGrid;
using winlayer::Menu;
using winlayer::MenuItem;

MenuItem Item(const char* text, UINT id, UINT state = 0, UINT type = MFT_STRING)
{
    MenuItem item;
    item.text = text;
    item.id = id;
    item.state = state;
    item.type = type;
    return item;
}

// The program's menu, in the state start-up leaves it: "CPU" checked and disabled but not
// grayed, the other variants grayed, "Optimal Size" checked.
Menu ProgramMenu()
{
    auto options = std::make_unique<Menu>();
    options->items.push_back(Item("CPU", 32000, MF_CHECKED | MF_DISABLED));
    options->items.push_back(Item("CPU Optimized", 32001, MF_GRAYED | MF_DISABLED));
    options->items.push_back(Item("MMX", 32002, MF_GRAYED | MF_DISABLED));
    options->items.push_back(Item("MMX Optimized", 32003, MF_GRAYED | MF_DISABLED));
    options->items.push_back(Item("", 0, 0, MFT_SEPARATOR));
    options->items.push_back(Item("&Optimal Size", 32004, MF_CHECKED));
    Menu bar;
    bar.items.push_back(Item("&Options", 0));
    bar.items.back().popup = std::move(options);
    bar.items.push_back(Item("E&xit", 32005));
    return bar;
}

// The characters of `count` cells of a row from `first` (all of it by default), in UTF-8.
std::string RowText(const CellGrid& grid, int row, int first = 0, int count = -1)
{
    std::string text;
    const int end = count < 0 ? grid.columns : first + count;
    for (int column = first; column < end; ++column) {
        winlayer::AppendUtf8(text, grid.At(column, row).glyph);
    }
    return text;
}

std::string Repeated(const char* piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

CellGrid Composed(int columns, int rows, const winlayer::WindowView& view)
{
    CellGrid grid;
    grid.Resize(columns, rows);
    winlayer::ComposeWindow(view, grid);
    return grid;
}

TEST(FrameComposer, CaptionAndMenuBarRows)
{
    const winlayer::TextMenuBar bar = winlayer::LayOutMenuBar(ProgramMenu());
    const CellGrid grid = Composed(20, 4, winlayer::WindowView{"Plasma 20x4  9 FPS", &bar});
    EXPECT_EQ(RowText(grid, 0), "Plasma 20x4  9 FPS  ");
    EXPECT_EQ(RowText(grid, 1), " Options  Exit      ");
    EXPECT_EQ(grid.At(0, 0).background, winlayer::kCaptionBackground);
    EXPECT_EQ(grid.At(19, 1).background, winlayer::kMenuBackground);
    // A caption longer than the row is cut off.
    EXPECT_EQ(RowText(Composed(6, 3, winlayer::WindowView{"Plasma 6x2  1 FPS", &bar}), 0), "Plasma");
}

TEST(FrameComposer, BarEntriesAreFoundByColumn)
{
    const winlayer::TextMenuBar bar = winlayer::LayOutMenuBar(ProgramMenu());
    EXPECT_EQ(winlayer::BarEntryAt(bar, 0), 0);   // the blank before "Options"
    EXPECT_EQ(winlayer::BarEntryAt(bar, 8), 0);   // the blank after it
    EXPECT_EQ(winlayer::BarEntryAt(bar, 9), 1);   // " Exit "
    EXPECT_EQ(winlayer::BarEntryAt(bar, 14), 1);
    EXPECT_EQ(winlayer::BarEntryAt(bar, 15), -1);
}

TEST(FrameComposer, ClientAreaIsTwoPixelsACellWithTheFrameAtItsOrigin)
{
    // The frame starts one pixel right and two down in the client area: black elsewhere.
    winlayer::Frame frame{1, 2, POINT{1, 2}, std::vector<std::uint32_t>(2)};
    frame.At(0, 0) = 0x123456;
    frame.At(0, 1) = 0xABCDEF;
    const CellGrid grid = Composed(2, 4, winlayer::WindowView{"", nullptr, -1, &frame});
    const winlayer::Cell black{winlayer::kUpperHalfBlock, 0, 0};
    EXPECT_EQ(grid.At(0, 2), black);
    EXPECT_EQ(grid.At(1, 2), black);
    EXPECT_EQ(grid.At(1, 3), (winlayer::Cell{winlayer::kUpperHalfBlock, 0x123456, 0xABCDEF}));
    EXPECT_EQ(winlayer::ClientSizeOfGrid(80, 24).cx, 80);
    EXPECT_EQ(winlayer::ClientSizeOfGrid(80, 24).cy, 44);
    EXPECT_EQ(winlayer::ClientSizeOfGrid(5, 1).cy, 0);
}

TEST(FrameComposer, PopupShowsChecksDimsGrayedItemsOnlyAndDrawsOverTheImage)
{
    const winlayer::TextMenuBar bar = winlayer::LayOutMenuBar(ProgramMenu());
    const CellGrid grid = Composed(24, 10, winlayer::WindowView{"", &bar, 0});
    // 18 cells: check column, the longest label, padding.
    EXPECT_EQ(RowText(grid, 2, 0, 18), " \u2713 CPU            ");
    EXPECT_EQ(RowText(grid, 3, 0, 18), "   CPU Optimized  ");
    EXPECT_EQ(RowText(grid, 6, 0, 18), Repeated("\u2500", 18));
    EXPECT_EQ(RowText(grid, 7, 0, 18), " \u2713 Optimal Size   ");
    // Disabled but not grayed is drawn normally; grayed is dimmed.
    EXPECT_EQ(grid.At(1, 2).foreground, winlayer::kMenuText);
    EXPECT_EQ(grid.At(3, 2).foreground, winlayer::kMenuText);
    EXPECT_EQ(grid.At(3, 3).foreground, winlayer::kGrayedText);
    EXPECT_EQ(grid.At(3, 7).foreground, winlayer::kMenuText);
    // The open bar entry is highlighted; the image shows beside the pop-up.
    EXPECT_EQ(grid.At(1, 1).background, winlayer::kOpenEntryBackground);
    EXPECT_EQ(grid.At(10, 1).background, winlayer::kMenuBackground);
    EXPECT_EQ(grid.At(17, 2).background, winlayer::kMenuBackground);
    EXPECT_EQ(grid.At(18, 2), (winlayer::Cell{winlayer::kUpperHalfBlock, 0, 0}));
    EXPECT_EQ(grid.At(0, 8), (winlayer::Cell{winlayer::kUpperHalfBlock, 0, 0}));
}

TEST(FrameComposer, PopupMovesLeftToFitAndIsCutAtTheBottom)
{
    const winlayer::TextMenuBar bar = winlayer::LayOutMenuBar(ProgramMenu());
    const winlayer::PopupBox box = winlayer::PlacePopup(bar, 0, 12, 5);
    EXPECT_EQ(box.column, 0);
    EXPECT_EQ(box.width, 12);
    EXPECT_EQ(box.row, 2);
    EXPECT_EQ(box.height, 3);
    EXPECT_TRUE(box.Contains(11, 4));
    EXPECT_FALSE(box.Contains(12, 4));
    EXPECT_FALSE(box.Contains(0, 5));
    // The pop-up of a bar entry far right ends at the grid's right edge.
    Menu menu = ProgramMenu();
    menu.items.insert(menu.items.begin(), Item("A long first entry", 1));
    const winlayer::TextMenuBar moved = winlayer::LayOutMenuBar(menu);
    ASSERT_TRUE(moved.entries[1].opensPopup);
    ASSERT_EQ(moved.entries[1].column, 20);
    const winlayer::PopupBox right = winlayer::PlacePopup(moved, 1, 30, 20);
    EXPECT_EQ(right.column, 12);
    EXPECT_EQ(right.width, 18);
    EXPECT_EQ(right.height, 6);
}

TEST(FrameComposer, PopupRowsPutShortcutsRightAligned)
{
    winlayer::TextMenuItem item;
    item.label = "Open";
    item.shortcut = "Ctrl+O";
    EXPECT_EQ(winlayer::PopupRowText(item, 17), "   Open  Ctrl+O  ");
    EXPECT_EQ(winlayer::PopupRowText(item, 20), "   Open     Ctrl+O  ");
}

}  // namespace
}  // namespace terminal_tests
