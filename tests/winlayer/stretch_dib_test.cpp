// StretchDIBits onto a surface: orientation, scaling, the AND of shrinking, mirroring,
// clipping on both sides, and what the call returns.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "gdi32/stretch_dib.h"
#include "gdi32/stretch_dib_lines.h"

namespace winlayer {
namespace {

constexpr std::uint32_t kUntouched = 0x00EEEEEEu;

// A 32-bpp DIB built from its picture, given top line first. Every word gets a set fourth
// byte, which the surface must not show.
struct TestDib {
    BITMAPINFO info{};
    std::vector<std::uint32_t> words;

    TestDib(int width, const std::vector<std::vector<std::uint32_t>>& picture, bool bottomUp = true)
    {
        const int height = static_cast<int>(picture.size());
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = bottomUp ? height : -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        for (int stored = 0; stored < height; ++stored) {
            const auto& line = picture[static_cast<std::size_t>(bottomUp ? height - 1 - stored : stored)];
            for (std::uint32_t word : line) {
                words.push_back(word | 0xA5000000u);
            }
        }
    }
};

// A picture whose every pixel names its place: 0x00RRCC.
std::vector<std::vector<std::uint32_t>> NumberedPicture(int width, int height)
{
    std::vector<std::vector<std::uint32_t>> picture(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture[static_cast<std::size_t>(y)].push_back(static_cast<std::uint32_t>(y << 8 | x));
        }
    }
    return picture;
}

std::uint32_t Numbered(int column, int row) { return static_cast<std::uint32_t>(row << 8 | column); }

Surface MakeSurface(int width, int height)
{
    Surface surface;
    surface.Resize(width, height);
    for (auto& pixel : surface.pixels) {
        pixel = kUntouched;
    }
    return surface;
}

int Draw(Surface& surface, const TestDib& dib, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
         int ySrc, int srcWidth, int srcHeight)
{
    return StretchDibToSurface(surface, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight,
                               dib.words.data(), &dib.info, DIB_RGB_COLORS, SRCCOPY);
}

// The surface as rows of pixels, top first, for whole-picture comparisons.
std::vector<std::vector<std::uint32_t>> Rows(const Surface& surface)
{
    std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(surface.height));
    for (int y = 0; y < surface.height; ++y) {
        for (int x = 0; x < surface.width; ++x) {
            rows[static_cast<std::size_t>(y)].push_back(surface.At(x, y));
        }
    }
    return rows;
}

TEST(StretchDibOrientation, BottomUpStoresTheBottomLineFirst)
{
    for (bool bottomUp : {true, false}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        const TestDib dib(2, NumberedPicture(2, 3), bottomUp);
        Surface surface = MakeSurface(2, 3);
        EXPECT_EQ(Draw(surface, dib, 0, 0, 2, 3, 0, 0, 2, 3), 3);
        EXPECT_EQ(Rows(surface), NumberedPicture(2, 3));
    }
    // Memory row 0 of a positive-height DIB lands on the surface's bottom row.
    TestDib dib(1, {{1}, {2}, {3}});
    ASSERT_EQ(dib.words[0] & 0xFFFFFFu, 3u);
    Surface surface = MakeSurface(1, 3);
    Draw(surface, dib, 0, 0, 1, 3, 0, 0, 1, 3);
    EXPECT_EQ(surface.At(0, 2), 3u);
}

TEST(StretchDibOrientation, SourceOriginIsBottomLeftForBottomUp)
{
    // The one-line source rectangle at y 0 is the bottom line of a bottom-up DIB but the
    // top line of a top-down one.
    const struct {
        bool bottomUp;
        int pictureRow;
    } cases[] = {{true, 3}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bottomUp ? "bottom-up" : "top-down");
        const TestDib dib(4, NumberedPicture(4, 4), c.bottomUp);
        Surface surface = MakeSurface(2, 1);
        Draw(surface, dib, 0, 0, 2, 1, 1, 0, 2, 1);
        EXPECT_EQ(surface.At(0, 0), Numbered(1, c.pictureRow));
        EXPECT_EQ(surface.At(1, 0), Numbered(2, c.pictureRow));
    }
    // Rows 1 and 2 from the bottom of a bottom-up 4-line DIB are picture rows 2 and 1.
    const TestDib dib(4, NumberedPicture(4, 4));
    Surface surface = MakeSurface(1, 2);
    Draw(surface, dib, 0, 0, 1, 2, 0, 1, 1, 2);
    EXPECT_EQ(surface.At(0, 0), Numbered(0, 1));
    EXPECT_EQ(surface.At(0, 1), Numbered(0, 2));
}

TEST(StretchDibScaling, OneToOneIsAnExactCopyWithTheFourthByteCleared)
{
    const TestDib dib(5, NumberedPicture(5, 4));
    Surface surface = MakeSurface(7, 6);
    Draw(surface, dib, 1, 2, 5, 4, 0, 0, 5, 4);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 7; ++x) {
            const bool inside = x >= 1 && x < 6 && y >= 2 && y < 6;
            EXPECT_EQ(surface.At(x, y), inside ? Numbered(x - 1, y - 2) : kUntouched) << x << "," << y;
        }
    }
    // The DIB words carry 0xA5 in their fourth byte; none of it reaches the surface.
    EXPECT_EQ(dib.words[0] >> 24, 0xA5u);
    EXPECT_EQ(surface.At(1, 2) >> 24, 0u);
}

TEST(StretchDibScaling, DoublingCoversTwoByTwo)
{
    const TestDib dib(2, {{1, 2}, {3, 4}});
    Surface surface = MakeSurface(4, 4);
    Draw(surface, dib, 0, 0, 4, 4, 0, 0, 2, 2);
    const std::vector<std::vector<std::uint32_t>> expected = {
        {1, 1, 2, 2},
        {1, 1, 2, 2},
        {3, 3, 4, 4},
        {3, 3, 4, 4},
    };
    EXPECT_EQ(Rows(surface), expected);
}

TEST(StretchDibScaling, ThreeToSevenSamplesPixelCentres)
{
    // Destination pixel i of 7 shows source pixel floor((2i + 1) * 3 / 14).
    const int columnMap[7] = {0, 0, 1, 1, 1, 2, 2};
    const TestDib dib(3, NumberedPicture(3, 3));
    Surface surface = MakeSurface(7, 7);
    Draw(surface, dib, 0, 0, 7, 7, 0, 0, 3, 3);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(surface.At(x, y), Numbered(columnMap[x], columnMap[y])) << x << "," << y;
        }
    }
}

// Every surface pixel as a direct reading of the rules gives it, one pixel at a time: the
// destination pixel's source span on each axis (the centre sample when enlarging or at 1:1,
// the pixels shared out when shrinking), clipped to the DIB, ANDed together.
std::vector<std::vector<std::uint32_t>> ExpectedRows(const Surface& before, const TestDib& dib, int xDest, int yDest,
                                                     int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                                                     int srcHeight)
{
    const std::int64_t dibWidth = dib.info.bmiHeader.biWidth;
    const bool bottomUp = dib.info.bmiHeader.biHeight > 0;
    const std::int64_t dibHeight = bottomUp ? dib.info.bmiHeader.biHeight : -std::int64_t{dib.info.bmiHeader.biHeight};
    struct Span {
        std::int64_t first;
        std::int64_t last;
    };
    // The source span of destination pixel p on one axis, in source coordinates.
    auto span = [](std::int64_t p, std::int64_t origin, std::int64_t extent, std::int64_t sourceFirst,
                   std::int64_t sourceCount, bool mirrored, std::int64_t limit) {
        const std::int64_t destFirst = extent < 0 ? origin + extent : origin;
        const std::int64_t n = extent < 0 ? -extent : extent;
        if (p < destFirst || p >= destFirst + n) {
            return Span{0, 0};
        }
        const std::int64_t i = p - destFirst;
        const std::int64_t u = mirrored ? n - 1 - i : i;
        const std::int64_t m = sourceCount;
        Span s = m > n ? Span{sourceFirst + u * m / n, sourceFirst + (u + 1) * m / n}
                       : Span{sourceFirst + (2 * u + 1) * m / (2 * n), sourceFirst + (2 * u + 1) * m / (2 * n) + 1};
        return Span{std::max<std::int64_t>(s.first, 0), std::min(s.last, limit)};
    };
    const std::int64_t columnFirst = srcWidth < 0 ? std::int64_t{xSrc} + srcWidth : xSrc;
    std::int64_t rowFirst = srcHeight < 0 ? std::int64_t{ySrc} + srcHeight : ySrc;
    const std::int64_t columnCount = std::abs(std::int64_t{srcWidth});
    const std::int64_t rowCount = std::abs(std::int64_t{srcHeight});
    if (bottomUp) {
        rowFirst = dibHeight - (rowFirst + rowCount);  // picture rows, top first
    }
    auto rows = Rows(before);
    for (int y = 0; y < before.height; ++y) {
        const Span r = span(y, yDest, destHeight, rowFirst, rowCount, (destHeight < 0) != (srcHeight < 0), dibHeight);
        for (int x = 0; x < before.width; ++x) {
            const Span c =
                span(x, xDest, destWidth, columnFirst, columnCount, (destWidth < 0) != (srcWidth < 0), dibWidth);
            if (r.first >= r.last || c.first >= c.last) {
                continue;
            }
            std::uint32_t value = 0xFFFFFFFFu;
            for (std::int64_t row = r.first; row < r.last; ++row) {
                const std::int64_t stored = bottomUp ? dibHeight - 1 - row : row;
                for (std::int64_t column = c.first; column < c.last; ++column) {
                    value &= dib.words[static_cast<std::size_t>(stored * dibWidth + column)];
                }
            }
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = value & 0x00FFFFFFu;
        }
    }
    return rows;
}

TEST(StretchDibScaling, EveryScaleMatchesTheRulesPixelForPixel)
{
    // A picture whose pixels name their place (column below 4096, row above), in widths that
    // leave partial vector blocks, at whole-number and other scales, mirrored, offset, past the
    // surface on every side and wider than one block of columns.
    struct Case {
        const char* name;
        int dibWidth, dibHeight;
        bool bottomUp;
        int surfaceWidth, surfaceHeight;
        int xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight;
    };
    const Case cases[] = {
        {"1:1", 37, 9, true, 37, 9, 0, 0, 37, 9, 0, 0, 37, 9},
        {"1:1 offset, clipped each side", 37, 9, true, 30, 8, -3, -2, 37, 9, 0, 0, 37, 9},
        {"1:1 part of the source", 37, 9, false, 40, 10, 5, 1, 20, 5, 9, 2, 20, 5},
        {"1:1 mirrored", 37, 9, true, 37, 9, 36, 0, -37, 9, 0, 0, 37, 9},
        {"2x", 37, 9, true, 74, 18, 0, 0, 74, 18, 0, 0, 37, 9},
        {"2x starting mid-pixel", 37, 9, true, 70, 18, -3, 0, 74, 18, 0, 0, 37, 9},
        {"3x clipped at the right", 21, 5, true, 50, 15, 0, 0, 63, 15, 0, 0, 21, 5},
        {"4x", 13, 5, false, 52, 20, 0, 0, 52, 20, 0, 0, 13, 5},
        {"5x starting mid-pixel", 13, 5, true, 60, 20, -7, -2, 65, 25, 0, 0, 13, 5},
        {"3x ending inside the surface", 7, 3, true, 30, 10, 1, 1, 21, 9, 0, 0, 7, 3},
        {"8x", 9, 4, true, 72, 32, 0, 0, 72, 32, 0, 0, 9, 4},
        {"8x past the right edge", 9, 4, true, 69, 32, 0, 0, 72, 32, 0, 0, 9, 4},
        {"1.25x", 32, 8, true, 40, 10, 0, 0, 40, 10, 0, 0, 32, 8},
        {"1.5x clipped", 32, 8, true, 45, 12, -1, 0, 48, 12, 0, 0, 32, 8},
        {"7.5x by 5.4x", 16, 5, true, 120, 27, 0, 0, 120, 27, 0, 0, 16, 5},
        {"2.5x ending inside the surface", 14, 6, true, 40, 16, 2, 1, 35, 15, 0, 0, 14, 6},
        {"2.5x mirrored both ways", 14, 6, true, 35, 15, 34, 14, -35, -15, 0, 0, 14, 6},
        {"2x wider than a block", 700, 3, true, 1400, 6, 0, 0, 1400, 6, 0, 0, 700, 3},
        {"1.3x wider than a block", 700, 3, true, 910, 6, 0, 0, 910, 6, 0, 0, 700, 3},
        {"1:1 wider than a block", 1300, 2, true, 1290, 2, -5, 0, 1300, 2, 0, 0, 1300, 2},
        {"3x one way, shrunk the other", 10, 12, true, 30, 5, 0, 0, 30, 5, 0, 0, 10, 12},
        {"shrunk one way, 2x the other", 12, 4, true, 5, 8, 0, 0, 5, 8, 0, 0, 12, 4},
        {"0.5x", 40, 20, true, 20, 10, 0, 0, 20, 10, 0, 0, 40, 20},
        {"0.78x clipped, mirrored", 40, 20, false, 30, 15, 31, -1, -31, 16, 0, 0, 40, 20},
        {"2.5 columns a pixel, the source past the DIB's left", 10, 6, true, 6, 3, 0, 0, 6, 3, -5, 0, 15, 6},
        {"1.9 columns a pixel, the source past the DIB's right", 10, 6, true, 6, 3, 0, 0, 6, 3, 3, 0, 11, 6},
        {"0.3x", 100, 30, true, 30, 9, 0, 0, 30, 9, 0, 0, 100, 30},
        {"3000 columns to 2, past one block", 3000, 3, true, 2, 1, 0, 0, 2, 1, 0, 0, 3000, 3},
        {"shrunk wider than a block of pixels", 1500, 2, true, 700, 1, 0, 0, 700, 1, 0, 0, 1500, 2},
        {"1:1 from a DIB of one column", 1, 3, true, 4, 3, 1, 0, 1, 3, 0, 0, 1, 3},
        {"6x from a DIB of one column", 1, 3, true, 8, 6, 1, 0, 6, 6, 0, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::uint32_t>> picture(static_cast<std::size_t>(c.dibHeight));
        for (int y = 0; y < c.dibHeight; ++y) {
            for (int x = 0; x < c.dibWidth; ++x) {
                picture[static_cast<std::size_t>(y)].push_back(static_cast<std::uint32_t>(y << 12 | x));
            }
        }
        const TestDib dib(c.dibWidth, picture, c.bottomUp);
        Surface surface = MakeSurface(c.surfaceWidth, c.surfaceHeight);
        const auto expected = ExpectedRows(surface, dib, c.xDest, c.yDest, c.destWidth, c.destHeight, c.xSrc, c.ySrc,
                                           c.srcWidth, c.srcHeight);
        Draw(surface, dib, c.xDest, c.yDest, c.destWidth, c.destHeight, c.xSrc, c.ySrc, c.srcWidth, c.srcHeight);
        EXPECT_EQ(Rows(surface), expected);
    }
}

TEST(StretchDibLines, WholeScalesRunsAndStreamedLinesWriteTheirPixelsAndNothingElse)
{
    // The line writers that a processor without AVX2 uses for every enlargement but 2x (this
    // one may use lane permutation instead). Each reads only the DIB words its pixels show
    // (the row ends right after them, for the address checker to see) and writes only its
    // pixels (a guard word follows them).
    constexpr std::uint32_t kGuard = 0xDEADBEEFu;
    for (std::int64_t k = 2; k <= 9; ++k) {
        for (std::int64_t shown = 0; shown < k; ++shown) {
            for (std::int64_t count = 1; count <= 3 * k + 9; ++count) {
                SCOPED_TRACE(testing::Message() << k << "x, " << shown << " shown, " << count << " pixels");
                const std::int64_t wordsRead = (shown + count + k - 1) / k;
                std::vector<std::uint32_t> row;
                for (std::int64_t i = 0; i < wordsRead; ++i) {
                    row.push_back(static_cast<std::uint32_t>(0xA5000000u | (i + 1)));
                }
                std::vector<std::uint32_t> line(static_cast<std::size_t>(count) + 1, kGuard);
                stretch_lines::Replicate(line.data(), count, reinterpret_cast<const unsigned char*>(row.data()),
                                         shown, k);
                for (std::int64_t x = 0; x < count; ++x) {
                    ASSERT_EQ(line[static_cast<std::size_t>(x)], static_cast<std::uint32_t>((shown + x) / k + 1))
                        << "pixel " << x;
                }
                ASSERT_EQ(line.back(), kGuard);
            }
        }
    }

    // Runs of every length up to 9, in an order that puts long runs next to short ones.
    std::vector<stretch_lines::ColumnRun> runs;
    std::vector<std::uint32_t> expected;
    for (std::int32_t i = 0; i < 40; ++i) {
        const std::int32_t length = 1 + (i * 7) % 9;
        runs.push_back({i, length});
        expected.insert(expected.end(), static_cast<std::size_t>(length), static_cast<std::uint32_t>(i + 1));
    }
    std::vector<std::uint32_t> row;
    for (std::int32_t i = 0; i < 40; ++i) {
        row.push_back(0xA5000000u | static_cast<std::uint32_t>(i + 1));
    }
    // Repeated lines written past the caches, from every alignment.
    for (std::size_t offset = 0; offset < 4; ++offset) {
        for (std::int64_t count = 0; count <= 13; ++count) {
            std::vector<std::uint32_t> line(offset + static_cast<std::size_t>(count) + 1, kGuard);
            stretch_lines::StreamLine(line.data() + offset, row.data(), count);
            stretch_lines::FinishStreaming();
            ASSERT_TRUE(std::equal(line.begin() + static_cast<std::ptrdiff_t>(offset), line.end() - 1, row.begin()))
                << offset << " " << count;
            ASSERT_TRUE(std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(offset),
                                    [](std::uint32_t word) { return word == kGuard; }));
            ASSERT_EQ(line.back(), kGuard);
        }
    }

    for (std::size_t used = 1; used <= runs.size(); ++used) {
        std::int64_t count = 0;
        for (std::size_t i = 0; i < used; ++i) {
            count += runs[i].length;
        }
        std::vector<std::uint32_t> line(static_cast<std::size_t>(count) + 1, kGuard);
        stretch_lines::FillRuns(line.data(), count, runs.data(), used,
                                reinterpret_cast<const unsigned char*>(row.data()));
        ASSERT_TRUE(std::equal(line.begin(), line.end() - 1, expected.begin())) << used << " runs";
        ASSERT_EQ(line.back(), kGuard) << used << " runs";
    }
}

TEST(StretchDibLines, StraightCopiesFromEveryAlignmentWriteTheirPixelsAndNothingElse)
{
    // The 1:1 line copy in each width of vector the processor has, the wider ones storing
    // aligned vectors and starting and ending the line in masked or overlapping ones: every
    // place within a cache line, every length to past two vectors, a guard word on each side;
    // the DIB row ends right after its words.
    const auto copy = [](std::uint32_t vectorBytes, std::size_t offset, std::int64_t count) {
        const std::uint32_t kGuard = 0xDEADBEEFu;
        std::vector<std::uint32_t> row;
        for (std::int64_t i = 0; i < count; ++i) {
            row.push_back(0xA5000000u | static_cast<std::uint32_t>(i + 1));
        }
        // A guard word, then the line `offset` words after a 64-byte boundary.
        std::vector<std::uint32_t> buffer(static_cast<std::size_t>(count) + 48, kGuard);
        const auto toBoundary = (64 - reinterpret_cast<std::uintptr_t>(buffer.data() + 1) % 64) % 64 / 4;
        std::uint32_t* const line = buffer.data() + 1 + toBoundary + offset;
        stretch_lines::CopyColoursInVectorsOf(vectorBytes, line, reinterpret_cast<const unsigned char*>(row.data()),
                                              count);
        for (std::int64_t x = 0; x < count; ++x) {
            ASSERT_EQ(line[x], static_cast<std::uint32_t>(x + 1)) << "pixel " << x;
        }
        ASSERT_EQ(line[-1], kGuard);
        ASSERT_EQ(line[count], kGuard);
    };
    for (const std::uint32_t vectorBytes : {16u, 32u, 64u}) {
        if (!stretch_lines::CanCopyInVectorsOf(vectorBytes)) {
            continue;
        }
        for (std::size_t offset = 0; offset < 16; ++offset) {
            for (std::int64_t count = 0; count <= 40; ++count) {
                SCOPED_TRACE(testing::Message() << vectorBytes << "-byte vectors, " << offset
                                                << " words past a cache line, " << count << " pixels");
                copy(vectorBytes, offset, count);
            }
        }
    }
}

TEST(StretchDibScaling, ShrinkingAndsTheCollapsedPixels)
{
    // Five columns onto two: pixel 0 takes source [0, 2), pixel 1 takes [2, 5).
    const TestDib row(5, {{0x0F0F0Fu, 0x0000FFu, 0xF0F0F0u, 0xFF00FFu, 0xFFFF0Fu}});
    Surface surface = MakeSurface(2, 1);
    Draw(surface, row, 0, 0, 2, 1, 0, 0, 5, 1);
    EXPECT_EQ(surface.At(0, 0), 0x0F0F0Fu & 0x0000FFu);
    EXPECT_EQ(surface.At(1, 0), 0xF0F0F0u & 0xFF00FFu & 0xFFFF0Fu);

    // Both axes: each 2 x 2 block of a 4 x 2 DIB collapses onto one pixel.
    // Every result needs a pixel from each row and each column of its block.
    const TestDib block(4, {{0x00FFFFu, 0xFFFFFFu, 0xFFFF00u, 0xFFFFFFu},  //
                            {0xFFFFFFu, 0xFF00FFu, 0xFFFFFFu, 0x00FFFFu}});
    surface = MakeSurface(2, 1);
    Draw(surface, block, 0, 0, 2, 1, 0, 0, 4, 2);
    EXPECT_EQ(surface.At(0, 0), 0x0000FFu);
    EXPECT_EQ(surface.At(1, 0), 0x00FF00u);

    // Shrinking on one axis only: rows are ANDed, columns are replicated.
    const TestDib column(1, {{0x00FFFFu}, {0xFFFF00u}});
    surface = MakeSurface(2, 1);
    Draw(surface, column, 0, 0, 2, 1, 0, 0, 1, 2);
    EXPECT_EQ(surface.At(0, 0), 0x00FF00u);
    EXPECT_EQ(surface.At(1, 0), 0x00FF00u);
}

std::vector<std::vector<std::uint32_t>> Flipped(std::vector<std::vector<std::uint32_t>> rows, bool across, bool down)
{
    if (down) {
        std::reverse(rows.begin(), rows.end());
    }
    if (across) {
        for (auto& row : rows) {
            std::reverse(row.begin(), row.end());
        }
    }
    return rows;
}

TEST(StretchDibMirroring, OppositeSignsMirrorTheAxis)
{
    // Each case draws into the whole 7 x 7 surface; a negative destination extent counts
    // from the far edge, so the rectangle stays the same. Enlarging (3 -> 7) and
    // shrinking (9 -> 7) cover both mappings.
    const struct {
        const char* name;
        int xDest, yDest, destWidth, destHeight;
        int xSrc, ySrc, srcWidth, srcHeight;
        bool across, down;
    } cases[] = {
        {"dest width", 7, 0, -7, 7, 0, 0, 3, 3, true, false},
        {"source width", 0, 0, 7, 7, 3, 0, -3, 3, true, false},
        {"both widths", 7, 0, -7, 7, 3, 0, -3, 3, false, false},
        {"dest height", 0, 7, 7, -7, 0, 0, 3, 3, false, true},
        {"source height", 0, 0, 7, 7, 0, 3, 3, -3, false, true},
        {"dest both", 7, 7, -7, -7, 0, 0, 3, 3, true, true},
        {"shrinking, dest width", 7, 0, -7, 7, 0, 0, 9, 9, true, false},
        {"shrinking, source height", 0, 0, 7, 7, 0, 9, 9, -9, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int sourceSize = c.srcWidth < 0 ? -c.srcWidth : c.srcWidth;
        // Bit patterns, so the AND of shrinking is visible too.
        std::vector<std::vector<std::uint32_t>> picture(static_cast<std::size_t>(sourceSize));
        for (int y = 0; y < sourceSize; ++y) {
            for (int x = 0; x < sourceSize; ++x) {
                picture[static_cast<std::size_t>(y)].push_back(~(1u << x) & ~(1u << (12 + y)) & 0xFFFFFFu);
            }
        }
        const TestDib dib(sourceSize, picture);
        Surface plain = MakeSurface(7, 7);
        Draw(plain, dib, 0, 0, 7, 7, 0, 0, sourceSize, sourceSize);
        Surface mirrored = MakeSurface(7, 7);
        Draw(mirrored, dib, c.xDest, c.yDest, c.destWidth, c.destHeight, c.xSrc, c.ySrc, c.srcWidth, c.srcHeight);
        EXPECT_EQ(Rows(mirrored), Flipped(Rows(plain), c.across, c.down));
    }
}

TEST(StretchDibMirroring, NegativeWidthCoversThePixelsLeftOfTheOrigin)
{
    const TestDib dib(3, {{1, 2, 3}});
    Surface surface = MakeSurface(5, 1);
    Draw(surface, dib, 4, 0, -3, 1, 0, 0, 3, 1);
    const std::vector<std::vector<std::uint32_t>> expected = {{kUntouched, 3, 2, 1, kUntouched}};
    EXPECT_EQ(Rows(surface), expected);
}

TEST(StretchDibClipping, OnlyPixelsOnTheSurfaceAreWritten)
{
    const TestDib dib(4, NumberedPicture(4, 4));
    const struct {
        const char* name;
        int xDest, yDest;
    } cases[] = {
        {"negative origin", -2, -1},
        {"past the right and bottom", 3, 2},
        {"fully left", -4, 0},
        {"fully below", 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Surface surface = MakeSurface(5, 5);
        EXPECT_EQ(Draw(surface, dib, c.xDest, c.yDest, 4, 4, 0, 0, 4, 4), 4);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                const int sx = x - c.xDest;
                const int sy = y - c.yDest;
                const bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
                EXPECT_EQ(surface.At(x, y), inside ? Numbered(sx, sy) : kUntouched) << x << "," << y;
            }
        }
    }
}

TEST(StretchDibClipping, HugeDestinationShowsTheRightVisiblePixels)
{
    // Only the destination pixels on the surface are computed, so these draws cost no more
    // than the 256 x 200 surface, however large the destination.
    const TestDib dib(2, {{1, 2}, {3, 4}});

    Surface surface = MakeSurface(256, 200);
    EXPECT_EQ(Draw(surface, dib, 0, 0, 65535, 65535, 0, 0, 2, 2), 2);
    for (std::uint32_t pixel : surface.pixels) {
        ASSERT_EQ(pixel, 1u);
    }

    // Of 65535 destination pixels, 0 to 32766 show source pixel 0 and 32767 onwards pixel 1.
    surface = MakeSurface(256, 200);
    Draw(surface, dib, -32766, -32766, 65535, 65535, 0, 0, 2, 2);
    EXPECT_EQ(surface.At(0, 0), 1u);
    EXPECT_EQ(surface.At(1, 0), 2u);
    EXPECT_EQ(surface.At(255, 0), 2u);
    EXPECT_EQ(surface.At(0, 1), 3u);
    EXPECT_EQ(surface.At(255, 199), 4u);

    // The program's own draw: a 256 x 200 image stretched over the largest client area.
    const TestDib image(256, NumberedPicture(256, 200));
    surface = MakeSurface(256, 200);
    EXPECT_EQ(Draw(surface, image, 0, 0, 65535, 65535, 0, 0, 256, 200), 200);
    EXPECT_EQ(surface.At(0, 0), Numbered(0, 0));
    EXPECT_EQ(surface.At(255, 199), Numbered(0, 0));  // 256 of 65535 is far below one source pixel

    // Extreme extents stay within 64-bit arithmetic.
    surface = MakeSurface(4, 4);
    EXPECT_EQ(Draw(surface, dib, INT_MAX, INT_MAX, INT_MIN, INT_MIN, 0, 0, 2, 2), 2);
    EXPECT_EQ(surface.At(0, 0), 4u);  // both axes mirrored; the far half of each is on the surface
    EXPECT_EQ(Draw(surface, dib, 0, 0, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN), 2);
}

TEST(StretchDibClipping, SourceOutsideTheDibIsNotRead)
{
    const TestDib dib(2, {{1, 2}, {3, 4}});

    // One column left of the DIB: its destination pixel stays as it was.
    Surface surface = MakeSurface(3, 2);
    EXPECT_EQ(Draw(surface, dib, 0, 0, 3, 2, -1, 0, 3, 2), 2);
    std::vector<std::vector<std::uint32_t>> expected = {{kUntouched, 1, 2}, {kUntouched, 3, 4}};
    EXPECT_EQ(Rows(surface), expected);

    // One line below a bottom-up DIB is outside it, under the picture's bottom.
    surface = MakeSurface(2, 3);
    EXPECT_EQ(Draw(surface, dib, 0, 0, 2, 3, 0, -1, 2, 3), 2);
    expected = {{1, 2}, {3, 4}, {kUntouched, kUntouched}};
    EXPECT_EQ(Rows(surface), expected);

    // Shrinking with part of the collapsed pixels outside: only the DIB's own are ANDed.
    const TestDib row(2, {{0x0000FFu, 0x00FFFFu}});
    surface = MakeSurface(1, 1);
    EXPECT_EQ(Draw(surface, row, 0, 0, 1, 1, 0, 0, 4, 1), 1);
    EXPECT_EQ(surface.At(0, 0), 0x0000FFu);

    // Entirely outside, on either axis: nothing drawn, and the call reports failure.
    const struct {
        int xSrc, ySrc, srcWidth, srcHeight;
    } outside[] = {{2, 0, 2, 2}, {-2, 0, 2, 2}, {0, 2, 2, 2}, {0, -5, 2, 5}, {3, 0, -1, 2}};
    for (const auto& c : outside) {
        SCOPED_TRACE(testing::Message() << c.xSrc << "," << c.ySrc << " " << c.srcWidth << "x" << c.srcHeight);
        surface = MakeSurface(2, 2);
        EXPECT_EQ(Draw(surface, dib, 0, 0, 2, 2, c.xSrc, c.ySrc, c.srcWidth, c.srcHeight), 0);
        for (std::uint32_t pixel : surface.pixels) {
            EXPECT_EQ(pixel, kUntouched);
        }
    }
}

TEST(StretchDibResult, ScanLinesOfTheDibOnceTheSourceMeetsIt)
{
    const TestDib dib(4, NumberedPicture(4, 2));
    const TestDib topDown(4, NumberedPicture(4, 3), false);
    const struct {
        const char* name;
        const TestDib& dib;
        int destWidth, destHeight;
        int expected;
    } cases[] = {
        {"4 x 2 at 8 x 4", dib, 8, 4, 2},
        {"top-down", topDown, 4, 3, 3},
        {"empty width", dib, 0, 4, 2},
        {"empty height", dib, 8, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Surface surface = MakeSurface(8, 4);
        EXPECT_EQ(Draw(surface, c.dib, 0, 0, c.destWidth, c.destHeight, 0, 0, 4, 2), c.expected);
        if (c.destWidth == 0 || c.destHeight == 0) {
            for (std::uint32_t pixel : surface.pixels) {
                EXPECT_EQ(pixel, kUntouched);
            }
        }
    }
    // A surface with no pixels (a minimised window) still counts the draw as done.
    Surface empty;
    EXPECT_EQ(Draw(empty, dib, 0, 0, 8, 4, 0, 0, 4, 2), 2);
}

TEST(StretchDibResult, RefusesWhatItCannotDraw)
{
    const TestDib good(2, {{1, 2}, {3, 4}});
    const struct {
        const char* name;
        void (*spoil)(BITMAPINFOHEADER&);
    } headers[] = {
        {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 39; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -2; }},
        {"zero height", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
        {"24 bpp", [](BITMAPINFOHEADER& h) { h.biBitCount = 24; }},
        {"bit fields", [](BITMAPINFOHEADER& h) { h.biCompression = 3; }},
    };
    for (const auto& c : headers) {
        SCOPED_TRACE(c.name);
        TestDib dib = good;
        c.spoil(dib.info.bmiHeader);
        Surface surface = MakeSurface(2, 2);
        EXPECT_EQ(Draw(surface, dib, 0, 0, 2, 2, 0, 0, 2, 2), 0);
        EXPECT_EQ(surface.At(0, 0), kUntouched);
    }

    Surface surface = MakeSurface(2, 2);
    EXPECT_EQ(StretchDibToSurface(surface, 0, 0, 2, 2, 0, 0, 2, 2, nullptr, &good.info, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDibToSurface(surface, 0, 0, 2, 2, 0, 0, 2, 2, good.words.data(), nullptr, DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(StretchDibToSurface(surface, 0, 0, 2, 2, 0, 0, 2, 2, good.words.data(), &good.info, 1 /*DIB_PAL_COLORS*/,
                                  SRCCOPY),
              0);
    EXPECT_EQ(StretchDibToSurface(surface, 0, 0, 2, 2, 0, 0, 2, 2, good.words.data(), &good.info, DIB_RGB_COLORS,
                                  0x00EE0086 /*SRCPAINT*/),
              0);
    // An empty source rectangle meets nothing.
    EXPECT_EQ(Draw(surface, good, 0, 0, 2, 2, 0, 0, 0, 2), 0);
    for (std::uint32_t pixel : surface.pixels) {
        EXPECT_EQ(pixel, kUntouched);
    }
}

}  // namespace
}  // namespace winlayer
