#include "gdi32/stretch_dib.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "gdi32/stretch_dib_lines.h"

namespace winlayer {
namespace {

// The surface word and the DIB word share one layout only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "32-bpp DIB words are read as B,G,R,x bytes");

using stretch_lines::kColourBits;

// Columns are mapped in runs of this many, so the mapping table lives on the stack.
constexpr std::int64_t kColumnRun = 512;

// A surface from this size on is larger than the caches keep for a frame.
constexpr std::size_t kStreamingBytes = std::size_t{4} << 20;

// A run of pixels on one axis: [first, first + count).
struct Interval {
    std::int64_t first = 0;
    std::int64_t count = 0;
};

// Source pixels [first, last) that one destination pixel shows.
struct Span {
    std::int64_t first = 0;
    std::int64_t last = 0;

    bool Empty() const { return first >= last; }
    bool operator==(const Span&) const = default;
};

// Win32 rectangles given by an origin and a signed extent cover the pixels between
// origin and origin + extent, whichever way the extent points.
Interval Normalised(int origin, int extent)
{
    if (extent < 0) {
        return {std::int64_t{origin} + extent, -std::int64_t{extent}};
    }
    return {origin, extent};
}

Interval Intersect(Interval a, Interval b)
{
    const std::int64_t first = std::max(a.first, b.first);
    const std::int64_t last = std::min(a.first + a.count, b.first + b.count);
    return {first, std::max<std::int64_t>(last - first, 0)};
}

// One axis of the stretch, both sides in coordinates that grow rightwards or downwards
// (the source in picture order, top line first). When the two extents had different
// signs the picture is mirrored along this axis.
struct Axis {
    Interval dest;
    Interval source;
    bool mirrored = false;

    // What destination pixel `i` (counted from dest.first) shows. Sizes are up to 2^31,
    // so every product here fits in 64 bits.
    Span SourceOf(std::int64_t i) const
    {
        const std::int64_t n = dest.count;
        const std::int64_t m = source.count;
        const std::int64_t u = mirrored ? n - 1 - i : i;
        if (m > n) {
            // Shrinking: the source pixels are shared out, each to exactly one destination pixel.
            return {source.first + u * m / n, source.first + (u + 1) * m / n};
        }
        // 1:1 or enlarging: the source pixel under the centre of the destination pixel.
        const std::int64_t k = (2 * u + 1) * m / (2 * n);
        return {source.first + k, source.first + k + 1};
    }

    // SourceOf, limited to the pixels that exist in the DIB.
    Span ClippedSourceOf(std::int64_t i, std::int64_t dibExtent) const
    {
        const Span span = SourceOf(i);
        return {std::max<std::int64_t>(span.first, 0), std::min(span.last, dibExtent)};
    }
};

bool IsSupportedHeader(const BITMAPINFOHEADER& header)
{
    return header.biSize >= sizeof(BITMAPINFOHEADER) && header.biWidth > 0 && header.biHeight != 0 &&
           header.biHeight != INT32_MIN && header.biPlanes == 1 && header.biBitCount == 32 &&
           header.biCompression == BI_RGB;
}

// The 32-bpp DIB: rows of `width` words, stored bottom line first unless top-down.
struct DibPixels {
    const unsigned char* bits = nullptr;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool bottomUp = true;

    // Row `pictureRow` counted from the top of the picture.
    const unsigned char* Row(std::int64_t pictureRow) const
    {
        const std::int64_t storedRow = bottomUp ? height - 1 - pictureRow : pictureRow;
        return bits + static_cast<std::size_t>(storedRow) * static_cast<std::size_t>(width) * 4;
    }
    static std::uint32_t Word(const unsigned char* row, std::int64_t column)
    {
        std::uint32_t word;
        std::memcpy(&word, row + column * 4, sizeof word);  // DIB bits need not be aligned
        return word;
    }
};

// The visible part of one axis: destination pixels [first, last) that lie on the surface
// and show at least one DIB pixel. The mapping is monotonic, so they form one run; finding
// it walks at most the destination pixels on the surface.
struct Visible {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

Visible VisiblePart(const Axis& axis, std::int64_t surfaceExtent, std::int64_t dibExtent)
{
    const Interval onSurface = Intersect(axis.dest, {0, surfaceExtent});
    Visible visible{onSurface.first, onSurface.first + onSurface.count};
    while (visible.first < visible.last && axis.ClippedSourceOf(visible.first - axis.dest.first, dibExtent).Empty()) {
        ++visible.first;
    }
    while (visible.last > visible.first &&
           axis.ClippedSourceOf(visible.last - 1 - axis.dest.first, dibExtent).Empty()) {
        --visible.last;
    }
    return visible;
}

// --- Shrinking on either axis: a destination pixel may show a block of source pixels ---

// Source columns ANDed down the rows of one destination line, this many at a time.
constexpr std::int64_t kAndBlock = 2048;

// Shrinking in the default mode (BLACKONWHITE): the pixels that collapse onto one destination
// pixel are ANDed together. The source rows of the line are ANDed down each column first, a
// block of columns at a time, then the columns of each destination pixel across. `columns`
// holds the `count` pixels' DIB spans, which follow each other one way or the other; none is
// longer than two when `twoColumnsAtMost`.
void AndCollapsedPixels(std::uint32_t* to, std::int64_t count, const Span* columns, bool twoColumnsAtMost,
                        const DibPixels& dib, Span sourceRows, std::array<std::uint32_t, kAndBlock>& accumulated)
{
    const std::int64_t lowest = std::min(columns[0].first, columns[count - 1].first);
    const std::int64_t highest = std::max(columns[0].last, columns[count - 1].last);
    const std::ptrdiff_t rowStep = (dib.bottomUp ? -1 : 1) * static_cast<std::ptrdiff_t>(dib.width) * 4;
    const unsigned char* firstRow = dib.Row(sourceRows.first);
    const std::int64_t rowCount = sourceRows.last - sourceRows.first;
    if (highest - lowest <= kAndBlock) {
        // Every span in one block, as whenever the line shrinks less than four times.
        stretch_lines::AndRows(accumulated.data(), firstRow + lowest * 4, rowStep, rowCount, highest - lowest);
        if (twoColumnsAtMost) {
            // At most two columns a pixel: the first and the last, which may be the same one.
            for (std::int64_t x = 0; x < count; ++x) {
                const std::uint32_t* span = accumulated.data() + (columns[x].first - lowest);
                to[x] = span[0] & span[columns[x].last - columns[x].first - 1] & kColourBits;
            }
            return;
        }
        for (std::int64_t x = 0; x < count; ++x) {
            const std::uint32_t* span = accumulated.data() + (columns[x].first - lowest);
            const std::int64_t length = columns[x].last - columns[x].first;
            std::uint32_t value = span[0];
            for (std::int64_t c = 1; c < length; ++c) {
                value &= span[c];
            }
            to[x] = value & kColourBits;
        }
        return;
    }
    std::fill(to, to + count, 0xFFFFFFFFu);
    for (std::int64_t base = lowest; base < highest; base += kAndBlock) {
        const std::int64_t width = std::min(kAndBlock, highest - base);
        stretch_lines::AndRows(accumulated.data(), firstRow + base * 4, rowStep, rowCount, width);
        for (std::int64_t x = 0; x < count; ++x) {
            const std::int64_t first = std::max(columns[x].first, base);
            const std::int64_t last = std::min(columns[x].last, base + width);
            std::uint32_t value = to[x];
            for (std::int64_t c = first; c < last; ++c) {
                value &= accumulated[static_cast<std::size_t>(c - base)];
            }
            to[x] = value;
        }
    }
    for (std::int64_t x = 0; x < count; ++x) {
        to[x] &= kColourBits;
    }
}

// Draws columns [x0, x1) of the visible rows; `columns` holds their DIB spans.
void DrawColumnRun(Surface& surface, const DibPixels& dib, const Axis& columnAxis, const Axis& rowAxis, Visible rows,
                   std::int64_t x0, std::int64_t x1, const Span* columns,
                   std::array<std::uint32_t, kAndBlock>& accumulated)
{
    // Shrunk at most twice, a pixel shows one or two columns.
    const bool twoColumnsAtMost = columnAxis.source.count <= 2 * columnAxis.dest.count;
    const std::size_t runBytes = static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t);
    const std::size_t surfaceWidth = static_cast<std::size_t>(surface.width);
    // Columns that each show one source pixel; `straight` when those follow each other
    // too, as at 1:1 without mirroring, where a row is a plain copy.
    bool singleColumns = true;
    bool straight = true;
    for (std::int64_t x = x0; x < x1; ++x) {
        const Span& span = columns[x - x0];
        singleColumns = singleColumns && span.last - span.first == 1;
        straight = straight && span.first == columns[0].first + (x - x0);
    }
    straight = straight && singleColumns;

    Span previousRows{};
    std::uint32_t* previousLine = nullptr;
    for (std::int64_t y = rows.first; y < rows.last; ++y) {
        const Span sourceRows = rowAxis.ClippedSourceOf(y - rowAxis.dest.first, dib.height);
        std::uint32_t* line = surface.pixels.data() + static_cast<std::size_t>(y) * surfaceWidth;
        if (previousLine != nullptr && sourceRows == previousRows) {
            // An enlarged row repeats the one above it.
            std::memcpy(line + x0, previousLine + x0, runBytes);
            continue;
        }
        if (straight && sourceRows.last - sourceRows.first == 1) {
            stretch_lines::CopyColours(line + x0, dib.Row(sourceRows.first) + columns[0].first * 4, x1 - x0);
        } else if (singleColumns && sourceRows.last - sourceRows.first == 1) {
            const unsigned char* source = dib.Row(sourceRows.first);
            for (std::int64_t x = x0; x < x1; ++x) {
                line[x] = DibPixels::Word(source, columns[x - x0].first) & kColourBits;
            }
        } else {
            AndCollapsedPixels(line + x0, x1 - x0, columns, twoColumnsAtMost, dib, sourceRows, accumulated);
        }
        previousRows = sourceRows;
        previousLine = line;
    }
}

// --- 1:1 and enlarging: every destination pixel shows exactly one source pixel ---

// Walks the source pixel under the centre of successive destination pixels of an axis that
// is not shrunk, (2u + 1) * m / (2n), without a division a pixel: q is the quotient and r
// the remainder of that fraction, and a step adds or takes away 2m.
class NearestWalk {
public:
    NearestWalk(const Axis& axis, std::int64_t i)
        : first_(axis.source.first), twoM_(2 * axis.source.count), twoN_(2 * axis.dest.count),
          mirrored_(axis.mirrored)
    {
        const std::int64_t u = mirrored_ ? axis.dest.count - 1 - i : i;
        const std::int64_t numerator = (2 * u + 1) * axis.source.count;
        q_ = numerator / twoN_;
        r_ = numerator % twoN_;
    }

    std::int64_t Source() const { return first_ + q_; }

    // On to the next destination pixel; 2m <= 2n, so one carry at most.
    void Next()
    {
        if (!mirrored_) {
            r_ += twoM_;
            if (r_ >= twoN_) {
                r_ -= twoN_;
                ++q_;
            }
        } else {
            r_ -= twoM_;
            if (r_ < 0) {
                r_ += twoN_;
                --q_;
            }
        }
    }

private:
    std::int64_t first_;
    std::int64_t twoM_;
    std::int64_t twoN_;
    bool mirrored_;
    std::int64_t q_ = 0;
    std::int64_t r_ = 0;
};

// How the columns of one chunk are drawn from their DIB row.
struct ColumnPlan {
    enum class Kind { Straight, Whole, Mapped };
    Kind kind = Kind::Mapped;
    std::int64_t firstColumn = 0;  // the DIB column of the chunk's first pixel
    std::int64_t factor = 1;       // Whole: each DIB column shows this many times
    std::int64_t shown = 0;        // Whole: copies of the first column left of the chunk
    // Mapped: the chunk's whole blocks of eight pixels, where the processor permutes lanes,
    // then runs for the rest.
    std::array<std::int32_t, kColumnRun / 8> bases;
    std::array<stretch_lines::LaneBlock, kColumnRun / 8> lanes;
    std::size_t blockCount = 0;
    std::array<stretch_lines::ColumnRun, kColumnRun> runs;
    std::size_t runCount = 0;
};

void PlanColumns(const Axis& axis, std::int64_t dibWidth, std::int64_t x0, std::int64_t x1, ColumnPlan& plan)
{
    const std::int64_t n = axis.dest.count;
    const std::int64_t m = axis.source.count;
    const std::int64_t u0 = x0 - axis.dest.first;
    NearestWalk walk(axis, u0);
    plan.firstColumn = walk.Source();
    if (!axis.mirrored && n == m) {
        plan.kind = ColumnPlan::Kind::Straight;  // a straight copy of part of a DIB row
        return;
    }
    if (!axis.mirrored && n % m == 0 && (n / m == 2 || !stretch_lines::CanPermuteLanes())) {
        // Enlarged a whole number of times: pixel u shows column u / k, as (2u + 1) / 2k rounds down to it.
        plan.kind = ColumnPlan::Kind::Whole;
        plan.factor = n / m;
        plan.shown = u0 % plan.factor;
        return;
    }
    // Enlarged, eight pixels show at most eight neighbouring columns; their block reads the
    // eight from the lowest, or the DIB's last eight where that would pass the row's end.
    std::array<std::int32_t, kColumnRun> columns;
    const std::int64_t count = x1 - x0;
    for (std::int64_t i = 0; i < count; ++i, walk.Next()) {
        columns[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(walk.Source());
    }
    const bool permuted = stretch_lines::CanPermuteLanes() && dibWidth >= 8;
    plan.kind = ColumnPlan::Kind::Mapped;
    plan.blockCount = permuted ? static_cast<std::size_t>(count / 8) : 0;
    for (std::size_t b = 0; b < plan.blockCount; ++b) {
        const std::int32_t* block = &columns[8 * b];
        const std::int64_t lowest = std::min(block[0], block[7]);
        const auto base = static_cast<std::int32_t>(std::min(lowest, dibWidth - 8));
        plan.bases[b] = base;
        for (std::size_t lane = 0; lane < 8; ++lane) {
            plan.lanes[b].lane[lane] = block[lane] - base;
        }
    }
    plan.runCount = 0;
    for (std::int64_t i = static_cast<std::int64_t>(8 * plan.blockCount); i < count; ++i) {
        const std::int32_t column = columns[static_cast<std::size_t>(i)];
        if (plan.runCount > 0 && plan.runs[plan.runCount - 1].source == column) {
            ++plan.runs[plan.runCount - 1].length;
        } else {
            plan.runs[plan.runCount++] = stretch_lines::ColumnRun{column, 1};
        }
    }
}

// Draws columns [x0, x1) of the visible rows, neither axis being shrunk. `streamRepeats` when
// the lines that repeat the one above go past the caches.
void DrawUnshrunkColumns(Surface& surface, const DibPixels& dib, const Axis& columnAxis, const Axis& rowAxis,
                         Visible rows, std::int64_t x0, std::int64_t x1, bool streamRepeats, ColumnPlan& plan)
{
    PlanColumns(columnAxis, dib.width, x0, x1, plan);
    const std::size_t runBytes = static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t);
    const std::size_t surfaceWidth = static_cast<std::size_t>(surface.width);
    NearestWalk rowWalk(rowAxis, rows.first - rowAxis.dest.first);
    if (plan.kind == ColumnPlan::Kind::Straight && rowAxis.source.count == rowAxis.dest.count && !rowAxis.mirrored) {
        // 1:1 both ways, the program's own case: each line copies the DIB row after the last.
        const unsigned char* source = dib.Row(rowWalk.Source()) + plan.firstColumn * 4;
        const std::ptrdiff_t rowStep = (dib.bottomUp ? -1 : 1) * static_cast<std::ptrdiff_t>(dib.width) * 4;
        for (std::int64_t y = rows.first; y < rows.last; ++y) {
            std::uint32_t* line = surface.pixels.data() + static_cast<std::size_t>(y) * surfaceWidth;
            stretch_lines::CopyColours(line + x0, source, x1 - x0);
            if (y + 1 < rows.last) {
                source += rowStep;  // never past the DIB's last row
            }
        }
        return;
    }
    std::int64_t previousRow = -1;
    std::uint32_t* previousLine = nullptr;
    for (std::int64_t y = rows.first; y < rows.last; ++y, rowWalk.Next()) {
        const std::int64_t sourceRow = rowWalk.Source();
        std::uint32_t* line = surface.pixels.data() + static_cast<std::size_t>(y) * surfaceWidth;
        if (sourceRow == previousRow) {
            // An enlarged row repeats the last one drawn, which the caches still hold.
            if (streamRepeats) {
                stretch_lines::StreamLine(line + x0, previousLine + x0, x1 - x0);
            } else {
                std::memcpy(line + x0, previousLine + x0, runBytes);
            }
            continue;
        }
        const unsigned char* source = dib.Row(sourceRow);
        switch (plan.kind) {
        case ColumnPlan::Kind::Straight:
            stretch_lines::CopyColours(line + x0, source + plan.firstColumn * 4, x1 - x0);
            break;
        case ColumnPlan::Kind::Whole:
            stretch_lines::Replicate(line + x0, x1 - x0, source + plan.firstColumn * 4, plan.shown, plan.factor);
            break;
        case ColumnPlan::Kind::Mapped: {
            const std::int64_t blocked = static_cast<std::int64_t>(8 * plan.blockCount);
            if (plan.blockCount > 0) {
                stretch_lines::PermuteLanes(line + x0, plan.blockCount, plan.bases.data(), plan.lanes.data(), source);
            }
            stretch_lines::FillRuns(line + x0 + blocked, x1 - x0 - blocked, plan.runs.data(), plan.runCount, source);
            break;
        }
        }
        previousRow = sourceRow;
        previousLine = line;
    }
}

}  // namespace

int StretchDibToSurface(Surface& surface, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                        int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    if (bits == nullptr || info == nullptr || !IsSupportedHeader(info->bmiHeader) || usage != DIB_RGB_COLORS ||
        rop != SRCCOPY) {
        return 0;
    }
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const DibPixels dib{static_cast<const unsigned char*>(bits), header.biWidth,
                        header.biHeight > 0 ? header.biHeight : -std::int64_t{header.biHeight}, header.biHeight > 0};
    const int scanLines = static_cast<int>(dib.height);

    // The source rectangle must meet the DIB. Its origin is the bottom-left corner for a
    // bottom-up DIB, so turn it into picture rows counted from the top.
    const Interval sourceColumns = Normalised(xSrc, srcWidth);
    Interval sourceRows = Normalised(ySrc, srcHeight);
    if (Intersect(sourceColumns, {0, dib.width}).count == 0 || Intersect(sourceRows, {0, dib.height}).count == 0) {
        return 0;
    }
    if (dib.bottomUp) {
        sourceRows.first = dib.height - (sourceRows.first + sourceRows.count);
    }

    const Axis columnAxis{Normalised(xDest, destWidth), sourceColumns, (destWidth < 0) != (srcWidth < 0)};
    const Axis rowAxis{Normalised(yDest, destHeight), sourceRows, (destHeight < 0) != (srcHeight < 0)};
    if (columnAxis.dest.count == 0 || rowAxis.dest.count == 0) {
        return scanLines;  // an empty destination draws nothing, yet counts as done
    }

    // Only the destination pixels on the surface that show DIB pixels are computed, so a
    // destination far larger than the surface costs no more than the surface itself.
    const Visible columns = VisiblePart(columnAxis, surface.width, dib.width);
    const Visible rows = VisiblePart(rowAxis, surface.height, dib.height);
    if (columns.first >= columns.last || rows.first >= rows.last) {
        return scanLines;
    }

    const bool freshBuffer = surface.BeforeDrawing(columns.first == 0 && columns.last == surface.width &&
                                                   rows.first == 0 && rows.last == surface.height);
    const bool shrunk = columnAxis.source.count > columnAxis.dest.count || rowAxis.source.count > rowAxis.dest.count;
    if (!shrunk) {
        // A buffer set aside a frame ago is out of the caches, and no display reads it before
        // the next presentation: on a large surface, the repeated lines bypass the caches.
        const bool streamRepeats = freshBuffer && surface.pixels.size() * sizeof(std::uint32_t) >= kStreamingBytes;
        ColumnPlan plan;
        for (std::int64_t x0 = columns.first; x0 < columns.last; x0 += kColumnRun) {
            DrawUnshrunkColumns(surface, dib, columnAxis, rowAxis, rows, x0, std::min(x0 + kColumnRun, columns.last),
                                streamRepeats, plan);
        }
        if (streamRepeats) {
            stretch_lines::FinishStreaming();
        }
        return scanLines;
    }

    std::array<Span, kColumnRun> columnSpans;
    std::array<std::uint32_t, kAndBlock> accumulated;
    for (std::int64_t x0 = columns.first; x0 < columns.last; x0 += kColumnRun) {
        const std::int64_t x1 = std::min(x0 + kColumnRun, columns.last);
        for (std::int64_t x = x0; x < x1; ++x) {
            columnSpans[static_cast<std::size_t>(x - x0)] =
                columnAxis.ClippedSourceOf(x - columnAxis.dest.first, dib.width);
        }
        DrawColumnRun(surface, dib, columnAxis, rowAxis, rows, x0, x1, columnSpans.data(), accumulated);
    }
    return scanLines;
}

}  // namespace winlayer
