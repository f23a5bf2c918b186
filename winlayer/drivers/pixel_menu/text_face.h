// The desktop's sans-serif font (the one fontconfig matches for "sans-serif") through FreeType,
// at one size in pixels: the menu's text, antialiased, drawn into pixels on the client. Laying
// text out uses the font's unhinted advances, so the same text is as wide, in its own pixels, at
// every size: a menu laid out once in logical pixels fits its text at any scale.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/pixel_menu/pixel_view.h"

namespace winlayer {

class TextFace {
public:
    // The font at `pixels` pixels (the em square), or null with the reason in `whyNot`.
    static std::unique_ptr<TextFace> Open(double pixels, std::string& whyNot);
    ~TextFace();
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    double Pixels() const { return pixels_; }
    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    // The width of ANSI (Windows-1252) text, rounded up to whole pixels.
    int TextWidth(std::string_view ansi) const;
    // Whether the font has the check mark (U+2714, a heavy check mark), and its width.
    bool HasCheckMark() const { return checkMarkAdvance_ > 0; }
    int CheckMarkWidth() const { return (checkMarkAdvance_ + 63) / 64; }

    // Draws ANSI text in the colour 0xRRGGBB, its pen starting at `x`, its baseline at `baseline`.
    void Draw(const PixelView& target, int x, int baseline, std::string_view ansi, std::uint32_t rgb);
    void DrawCheckMark(const PixelView& target, int x, int baseline, std::uint32_t rgb);

private:
    struct Glyph {
        int left = 0;  // from the pen to the bitmap's left edge
        int top = 0;   // from the baseline up to the bitmap's top edge
        int width = 0;
        int rows = 0;
        std::vector<std::uint8_t> coverage;
    };
    TextFace(void* library, void* face, double pixels);
    // The pen's advance over `code`, in 1/64 pixels (unhinted).
    long AdvanceOf(char32_t code) const;
    const Glyph& GlyphOf(char32_t code);
    // Draws one character with its pen at `pen` (1/64 pixels).
    void DrawCharacter(const PixelView& target, long pen, int baseline, char32_t code, std::uint32_t rgb);

    // A library of its own for each face, so that faces used on different threads share nothing.
    void* library_;  // FT_Library, FT_Face: FreeType's types stay in text_face.cpp
    void* face_;
    double pixels_;
    int ascent_ = 0;
    int descent_ = 0;
    std::array<long, 256> advances_{};  // by ANSI byte, in 1/64 pixels
    long checkMarkAdvance_ = 0;
    std::map<char32_t, Glyph> glyphs_;  // rendered once each
};

}  // namespace winlayer
