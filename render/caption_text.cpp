#include "render/caption_text.h"

static_assert(sizeof(int) == 4, "the caption numbers are 32-bit integers");

void AppendChars(CaptionText& text, const char* chars)
{
    while (*chars != 0 && text.Length < CaptionCapacity) {
        text.Chars[text.Length] = *chars;
        text.Length = text.Length + 1;
        chars = chars + 1;
    }
}

void AppendText(CaptionText& text, const CaptionText& piece)
{
    int index = 0;
    while (index < piece.Length && text.Length < CaptionCapacity) {
        text.Chars[text.Length] = piece.Chars[index];
        text.Length = text.Length + 1;
        index = index + 1;
    }
}

CaptionText DecimalText(int value)
{
    // Digits come out least significant first, so they fill a scratch area from its end.
    char digits[10];
    int first = 10;
    while (value > 0) {
        first = first - 1;
        digits[first] = static_cast<char>('0' + value % 10);
        value = value / 10;
    }

    CaptionText text = {};
    while (first < 10) {
        text.Chars[text.Length] = digits[first];
        text.Length = text.Length + 1;
        first = first + 1;
    }
    return text;
}

int FrameRate(int frames, int elapsedMs)
{
    // A zero or negative interval has no meaningful rate; refusing it also keeps the
    // division away from zero and from the one quotient (INT_MIN / -1) that does not fit.
    if (elapsedMs <= 0) {
        return 0;
    }
    // The product wraps modulo 2^32 as 32-bit hardware arithmetic does; unsigned
    // arithmetic makes that wrap well defined, and the conversion back is modular.
    unsigned int product = static_cast<unsigned int>(frames) * 1000u;
    return static_cast<int>(product) / elapsedMs;
}

CaptionText FormatCaption(int width, int height, int rate)
{
    CaptionText text = {};
    AppendChars(text, "Plasma ");
    AppendText(text, DecimalText(width));
    AppendChars(text, "x");
    AppendText(text, DecimalText(height));
    AppendChars(text, "  ");
    AppendText(text, DecimalText(rate));
    AppendChars(text, " FPS");
    return text;
}

void CopyWindowText(const CaptionText& text, char (&buffer)[WindowTextSize])
{
    int count = text.Length;
    if (count > WindowTextSize - 1) {
        count = WindowTextSize - 1;
    }
    int index = 0;
    while (index < count) {
        buffer[index] = text.Chars[index];
        index = index + 1;
    }
    buffer[count] = 0;
}
