#include "render/caption_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

std::string AsString(const CaptionText& text)
{
    return std::string(text.Chars, static_cast<std::size_t>(text.Length));
}

struct CaptionCase {
    int width;
    int height;
    int rate;
    const char* expected;
};

TEST(FormatCaption, BuildsSizeAndRate)
{
    const CaptionCase cases[] = {
        {256, 200, 63, "Plasma 256x200  63 FPS"},
        // A minimized window reports 0 x 0, which shows as no digits at all.
        {0, 0, 63, "Plasma x  63 FPS"},
        // A rate of 0 leaves three blanks between the size and "FPS".
        {256, 200, 0, "Plasma 256x200   FPS"},
        {1, 1, 1, "Plasma 1x1  1 FPS"},
        {-1, -200, -63, "Plasma x   FPS"},
        // The longest caption the inputs allow.
        {65535, 65535, 2147483647, "Plasma 65535x65535  2147483647 FPS"},
    };
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(AsString(FormatCaption(c.width, c.height, c.rate)), c.expected);
    }
    EXPECT_EQ(FormatCaption(65535, 65535, 2147483647).Length, 34);
}

TEST(DecimalText, PositiveDigitsOnly)
{
    const struct {
        int value;
        const char* expected;
    } cases[] = {
        {7, "7"},   {10, "10"}, {100, "100"}, {2147483647, "2147483647"},
        {0, ""},    {-5, ""},   {INT_MIN, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(AsString(DecimalText(c.value)), c.expected);
    }
}

TEST(FrameRate, ThousandTimesFramesOverElapsed)
{
    const struct {
        int frames;
        int elapsedMs;
        int expected;
    } cases[] = {
        {12, 501, 23},
        {1, 1200, 0},
        {63, 1000, 63},
        {0, 501, 0},
        // Negative quotients truncate toward zero.
        {-1, 3, -333},
        // 2147483 * 1000 still fits; one more frame wraps the product negative.
        {2147483, 1, 2147483000},
        {2147484, 1, -2147483296},
        {2147484, 1000, -2147483},
        // A product that wraps past 2^32 comes back small and positive.
        {4294968, 1, 704},
        // INT_MIN * 1000 is a multiple of 2^32.
        {INT_MIN, 7, 0},
        {INT_MAX, 1, -1000},
        // Outside the contract (elapsed must be positive): a defined 0.
        {12, 0, 0},
        {12, -1, 0},
        {INT_MIN, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " / " << c.elapsedMs);
        EXPECT_EQ(FrameRate(c.frames, c.elapsedMs), c.expected);
    }
}

TEST(CaptionText, ConcatenationKeepsFirst255Characters)
{
    CaptionText text = {};
    const CaptionText digits = DecimalText(1234567890);
    for (int piece = 0; piece < 25; ++piece) {
        AppendText(text, digits);
    }
    ASSERT_EQ(text.Length, 250);

    AppendText(text, digits);  // 260 would not fit
    EXPECT_EQ(text.Length, CaptionCapacity);
    EXPECT_EQ(AsString(text).substr(250), "12345");

    AppendChars(text, "more");
    AppendText(text, digits);
    EXPECT_EQ(text.Length, CaptionCapacity);
    EXPECT_EQ(AsString(text).substr(250), "12345");

    CaptionText almostFull = {};
    for (int piece = 0; piece < 25; ++piece) {
        AppendText(almostFull, digits);
    }
    AppendChars(almostFull, "Plasma ");
    EXPECT_EQ(AsString(almostFull).substr(250), "Plasm");
}

TEST(CopyWindowText, TerminatesWithZero)
{
    char buffer[WindowTextSize];
    std::memset(buffer, '#', sizeof buffer);
    CopyWindowText(FormatCaption(256, 200, 63), buffer);
    EXPECT_STREQ(buffer, "Plasma 256x200  63 FPS");

    CopyWindowText(DecimalText(0), buffer);
    EXPECT_STREQ(buffer, "");
}

TEST(CopyWindowText, LongTextKeepsFirst63CharactersInsideTheBuffer)
{
    CaptionText text = {};
    for (int piece = 0; piece < 10; ++piece) {
        AppendText(text, DecimalText(1234567890));  // 100 characters
    }

    // One guard byte on each side shows the copy stays inside its 64 characters.
    struct {
        char before;
        char buffer[WindowTextSize];
        char after;
    } guarded;
    std::memset(&guarded, '#', sizeof guarded);
    CopyWindowText(text, guarded.buffer);

    EXPECT_EQ(std::strlen(guarded.buffer), 63u);
    EXPECT_EQ(std::string(guarded.buffer), AsString(text).substr(0, 63));
    EXPECT_EQ(guarded.before, '#');
    EXPECT_EQ(guarded.after, '#');

    // Exactly 63 characters fit with the zero.
    CaptionText exact = {};
    for (int piece = 0; piece < 7; ++piece) {
        AppendText(exact, DecimalText(123456789));  // 63 characters
    }
    CopyWindowText(exact, guarded.buffer);
    EXPECT_EQ(std::string(guarded.buffer), AsString(exact));
}

}  // namespace
