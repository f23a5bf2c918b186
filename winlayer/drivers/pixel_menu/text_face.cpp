/*
 * Opens the matched sans-serif font through fontconfig and FreeType, measures text with it and
 * blends its glyphs into a pixel view. Open finds and sizes the face, then the constructor fills
 * the advance table and vertical metrics, which do not change afterwards. TextWidth reads just
 * that table, while drawing goes through GlyphOf, which loads glyphs into the face's single slot
 * and adds to the cache, so it cannot run on two threads at once for one face. Pen positions and
 * advances are in 1/64 pixels until a glyph is placed.
 */
#include "drivers/pixel_menu/text_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

#include "drivers/shown_text.h"

namespace winlayer {
namespace {

constexpr char32_t kCheckMark = 0x2714;

// The file and face index fontconfig picks for the sans-serif font at `pixels`.
bool MatchSansSerif(double pixels, std::string& file, int& index)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (pattern == nullptr) {
        return false;
    }
    // The size has to be in the pattern before the substitutions, since fontconfig's rules may
    // depend on it; FcFontMatch in turn expects both substitutions to have been made.
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return false;
    }
    // The string belongs to `match`, so it is copied into `file` before the pattern is destroyed.
    FcChar8* path = nullptr;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr;
    if (found) {
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) {
            // A match that names no index means the first face of the file.
            index = 0;
        }
    }
    FcPatternDestroy(match);
    return found;
}

FT_Face Face(void* face) { return static_cast<FT_Face>(face); }

}  // namespace

std::unique_ptr<TextFace> TextFace::Open(double pixels, std::string& whyNot)
{
    std::string file;
    int index = 0;
    if (!MatchSansSerif(pixels, file, index)) {
        whyNot = "fontconfig finds no sans-serif font for the menu";
        return nullptr;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        whyNot = "FreeType cannot be started";
        return nullptr;
    }
    FT_Face face = nullptr;
    // A width of 0 means the same as the height. The size is rounded to whole pixels, 19.5 to 20,
    // while Pixels() keeps reporting the value asked for.
    if (FT_New_Face(library, file.c_str(), index, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(pixels))) != 0) {
        // The face is null when opening the file failed, but open when only setting the size did.
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
        whyNot = "the menu's font " + file + " cannot be opened";
        return nullptr;
    }
    return std::unique_ptr<TextFace>(new TextFace(library, face, pixels));
}

TextFace::TextFace(void* library, void* face, double pixels) : library_(library), face_(face), pixels_(pixels)
{
    const FT_Size_Metrics& metrics = Face(face_)->size->metrics;
    // Rounded from 1/64 pixels to the nearest pixel. The descender is negative below the baseline,
    // so it is negated first: -230 gives (230 + 32) >> 6 = 4.
    ascent_ = static_cast<int>((metrics.ascender + 32) >> 6);
    descent_ = static_cast<int>((-metrics.descender + 32) >> 6);
    for (int byte = 0; byte < 256; ++byte) {
        advances_[static_cast<std::size_t>(byte)] = AdvanceOf(AnsiCharacter(static_cast<char>(byte)));
    }
    // A font without the glyph leaves the advance at 0, which is what HasCheckMark tests.
    if (FT_Get_Char_Index(Face(face_), kCheckMark) != 0) {
        checkMarkAdvance_ = AdvanceOf(kCheckMark);
    }
}

TextFace::~TextFace()
{
    // The face goes first: closing the library also frees the faces still open in it.
    FT_Done_Face(Face(face_));
    FT_Done_FreeType(static_cast<FT_Library>(library_));
}

long TextFace::AdvanceOf(char32_t code) const
{
    const FT_UInt index = FT_Get_Char_Index(Face(face_), code);
    // Index 0 is the font's missing-glyph entry; such a character takes no room and GlyphOf draws
    // nothing for it, so layout and drawing agree.
    if (index == 0 || FT_Load_Glyph(Face(face_), index, FT_LOAD_TARGET_LIGHT) != 0) {
        return 0;
    }
    // 16.16 unhinted, to 26.6.
    return (Face(face_)->glyph->linearHoriAdvance + 512) >> 10;
}

int TextFace::TextWidth(std::string_view ansi) const
{
    long width = 0;
    for (const char ch : ansi) {
        width += advances_[static_cast<unsigned char>(ch)];
    }
    // Rounds the sum up once, not each character: 449/64 pixels, just over 7, gives 8.
    return static_cast<int>((width + 63) / 64);
}

const TextFace::Glyph& TextFace::GlyphOf(char32_t code)
{
    auto found = glyphs_.find(code);
    if (found != glyphs_.end()) {
        return found->second;
    }
    // Stays empty when the glyph is missing or fails to render; the empty entry is cached too, so
    // the failure is not repeated at each draw.
    Glyph glyph;
    const FT_UInt index = FT_Get_Char_Index(Face(face_), code);
    if (index != 0 && FT_Load_Glyph(Face(face_), index, FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(Face(face_)->glyph, FT_RENDER_MODE_LIGHT) == 0) {
        const FT_GlyphSlot slot = Face(face_)->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(bitmap.width);
            glyph.rows = static_cast<int>(bitmap.rows);
            glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows));
            for (int y = 0; y < glyph.rows; ++y) {
                // Rows are `pitch` bytes apart, which may be more than the width, and are packed
                // here without padding. The copy is needed because the next load overwrites the
                // slot.
                const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
                std::copy(row, row + glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
            }
        }
    }
    return glyphs_.emplace(code, std::move(glyph)).first->second;
}

void TextFace::DrawCharacter(const PixelView& target, long pen, int baseline, char32_t code, std::uint32_t rgb)
{
    const Glyph& glyph = GlyphOf(code);
    // The pen snaps to the nearest whole pixel: 672 (10.5 pixels) gives 11.
    const int originX = static_cast<int>((pen + 32) >> 6) + glyph.left;
    const int originY = baseline - glyph.top;
    for (int y = 0; y < glyph.rows; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            target.Blend(originX + x, originY + y, rgb,
                         glyph.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(glyph.width) +
                                        static_cast<std::size_t>(x)]);
        }
    }
}

void TextFace::Draw(const PixelView& target, int x, int baseline, std::string_view ansi, std::uint32_t rgb)
{
    long pen = static_cast<long>(x) * 64;
    for (const char ch : ansi) {
        DrawCharacter(target, pen, baseline, AnsiCharacter(ch), rgb);
        // The pen keeps its fraction between characters, so the rounding of one glyph's place does
        // not add up along the line.
        pen += advances_[static_cast<unsigned char>(ch)];
    }
}

void TextFace::DrawCheckMark(const PixelView& target, int x, int baseline, std::uint32_t rgb)
{
    DrawCharacter(target, static_cast<long>(x) * 64, baseline, kCheckMark, rgb);
}

}  // namespace winlayer
