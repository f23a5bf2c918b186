// The window caption: "Plasma WxH  N FPS" built from the shown size and the frame rate.
// Pure text work with fixed-size storage; no platform calls.
#pragma once

// Longest text kept while a caption is built; longer concatenations keep their start.
const int CaptionCapacity = 255;

// Size of the zero-terminated buffer handed to the window.
const int WindowTextSize = 64;

// A text of at most CaptionCapacity 8-bit characters, not zero-terminated.
struct CaptionText {
    int Length;
    char Chars[CaptionCapacity];
};

// Appends zero-terminated characters; whatever would pass CaptionCapacity is dropped.
void AppendChars(CaptionText& text, const char* chars);

// Appends another text; whatever would pass CaptionCapacity is dropped.
void AppendText(CaptionText& text, const CaptionText& piece);

// Digits of a positive value, most significant first; empty for 0 and for negative values.
CaptionText DecimalText(int value);

// frames * 1000 / elapsedMs in 32-bit arithmetic: the product wraps as a 32-bit word would,
// the quotient is truncated toward zero. elapsedMs must be positive; 0 or less gives 0.
int FrameRate(int frames, int elapsedMs);

// "Plasma " width "x" height "  " rate " FPS", each number as DecimalText gives it.
CaptionText FormatCaption(int width, int height, int rate);

// Copies the text into the window buffer and terminates it with a zero; a text longer than
// WindowTextSize - 1 keeps its first WindowTextSize - 1 characters.
void CopyWindowText(const CaptionText& text, char (&buffer)[WindowTextSize]);
