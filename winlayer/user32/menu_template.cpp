/*
 * Turns the raw bytes of an RT_MENU resource into a tree of menus and items. Parse checks the
 * header, then hands over to one of two recursive readers, one for each format. A reader handles
 * one menu level and calls itself for a pop-up before going on to the next sibling. All levels
 * share one read position by reference, so a nested call leaves it just behind the pop-up's last
 * item. The first failure stores its reason and sends false up through the levels to Parse, which
 * returns the reason as the error.
 */
#include "user32/menu_template.h"

#include <string_view>
#include <utility>

#include "kernel32/byte_reader.h"
#include "kernel32/code_page.h"
#include "kernel32/resource_file.h"

namespace winlayer {

namespace {

// MENUEX item flags (the WORD after the id).
constexpr std::uint16_t kExPopup = 0x01;
// Marks the last item of its own level. On a pop-up item it ends the level that holds the pop-up,
// not the pop-up's contents, which still follow in the data.
constexpr std::uint16_t kExEnd = 0x80;
// Classic item flags.
constexpr std::uint16_t kClassicEnd = 0x80;
// The end flag and MF_POPUP are in neither this mask nor the type mask: they steer the parser and
// don't reach the finished item.
constexpr UINT kClassicStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MFS_DEFAULT;
constexpr UINT kClassicTypeBits = 0x0004 /*MF_BITMAP*/ | 0x0020 /*MF_MENUBARBREAK*/ | 0x0040 /*MF_MENUBREAK*/ |
                                  0x0100 /*MF_OWNERDRAW*/ | MFT_RADIOCHECK | MF_SEPARATOR | 0x2000 /*MFT_RIGHTORDER*/ |
                                  0x4000 /*MF_RIGHTJUSTIFY*/;

// Units below 0x80 and from 0xA0 to 0xFF have the same value in Windows-1252. The 32 codes between
// are searched for in the table, where the index gives the byte: a match at entry 5 becomes 0x85.
char AnsiChar(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return static_cast<char>(unit);
    }
    for (unsigned byte = 0; byte < 32; ++byte) {
        if (kCp1252High[byte] == unit) {
            return static_cast<char>(0x80 + byte);
        }
    }
    return '?';
}

// UTF-16 to the layer's ANSI code page, Windows-1252; a surrogate pair is one '?'.
std::string ToAnsi(std::u16string_view text)
{
    std::string ansi;
    ansi.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The bounds test has to come before the look at text[i + 1]. For a pair only the low half
        // is skipped; the high half goes on to AnsiChar, finds no match and becomes the single
        // '?'. A lone surrogate ends as '?' too.
        const bool pair =
            unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair) {
            ++i;
        }
        ansi.push_back(AnsiChar(unit));
    }
    return ansi;
}

class TemplateParser {
public:
    explicit TemplateParser(std::span<const std::byte> data) : reader_(data) {}

    Parsed<Menu> Parse()
    {
        const auto version = reader_.U16(0);
        const auto offset = reader_.U16(2);
        if (!version || !offset) {
            return ParseError<Menu>("template header truncated");
        }
        if (*version > 1) {
            return ParseError<Menu>("unknown menu template version " + std::to_string(*version));
        }
        const bool extended = *version == 1;
        // The offset counts from its own end to the first item. MENUEX items are
        // DWORD-aligned and its header holds a help id; classic items are WORDs.
        if (extended && (*offset < 4 || *offset % 4 != 0)) {
            return ParseError<Menu>("bad MENUEX item offset " + std::to_string(*offset));
        }
        if (!extended && *offset % 2 != 0) {
            return ParseError<Menu>("bad classic item offset " + std::to_string(*offset));
        }
        // The header's two WORDs take 4 bytes, so a classic offset of 0 puts the first item at 4,
        // and a MENUEX offset of 4 puts it at 8, behind the help id.
        std::size_t at = 4 + std::size_t{*offset};
        if (at > reader_.size()) {
            return ParseError<Menu>("item offset runs past the end of the template");
        }

        Menu menu;
        // Has to be settled before the readers run, since they treat a level without items as an
        // error.
        if (at == reader_.size()) {
            return ParsedValue(std::move(menu));
        }
        const bool ok = extended ? ExtendedItems(at, 0, menu) : ClassicItems(at, 0, menu);
        if (!ok) {
            return ParseError<Menu>(std::move(error_));
        }
        return ParsedValue(std::move(menu));
    }

private:
    // Returns false so that a reader can store the reason and give up in one statement.
    bool Fail(std::string reason)
    {
        error_ = std::move(reason);
        return false;
    }

    bool CheckNesting(int depth)
    {
        // The top-level menu has depth 0, so depth 32 still passes and 33 fails. This also bounds
        // the recursion, whatever the template holds.
        return depth <= kMaxMenuNesting ||
               Fail("pop-ups nested deeper than " + std::to_string(kMaxMenuNesting) + " levels");
    }

    // Reads the items of one (sub)menu, up to and including the one flagged as its last.
    bool ExtendedItems(std::size_t& at, int depth, Menu& menu)
    {
        if (!CheckNesting(depth)) {
            return false;
        }
        for (;;) {
            // Texts can end between DWORD boundaries. An item at 8 has its text at 22; "New" with
            // its terminator ends at 30, so the next item starts at 32.
            at = AlignDword(at);
            // Applies only before the first item of a level. If data runs out later, the reads
            // below fail and the missing end flag is reported instead.
            if (at >= reader_.size() && menu.items.empty()) {
                return Fail("pop-up has no items");
            }
            const auto type = reader_.U32(at);
            const auto state = reader_.U32(at + 4);
            const auto id = reader_.U32(at + 8);
            const auto flags = reader_.U16(at + 12);
            if (!type || !state || !id || !flags) {
                return Fail("MENUEX item truncated (no end flag?)");
            }
            auto text = reader_.NulTerminated16(at + 14, reader_.size());
            if (!text) {
                return Fail("MENUEX item text has no terminator");
            }
            at = text->end;

            MenuItem item;
            item.type = *type;
            item.state = *state;
            item.id = *id;
            item.text = ToAnsi(text->text);
            if (*flags & kExPopup) {
                at = AlignDword(at);
                // The help id is read only to prove that it is there; its value is not kept.
                if (!reader_.U32(at)) {
                    return Fail("MENUEX pop-up help id truncated");
                }
                at += 4;
                item.popup = std::make_unique<Menu>();
                if (!ExtendedItems(at, depth + 1, *item.popup)) {
                    return false;
                }
            }
            menu.items.push_back(std::move(item));
            // Tested after the pop-up has been read, because the contents of a last item come
            // before the end of its level.
            if (*flags & kExEnd) {
                return true;
            }
        }
    }

    // Works like ExtendedItems, but items follow each other without padding and a pop-up item has
    // no id field: its text comes right after the flags, and its id stays 0.
    bool ClassicItems(std::size_t& at, int depth, Menu& menu)
    {
        if (!CheckNesting(depth)) {
            return false;
        }
        for (;;) {
            if (at >= reader_.size() && menu.items.empty()) {
                return Fail("pop-up has no items");
            }
            const auto flags = reader_.U16(at);
            if (!flags) {
                return Fail("classic item truncated (no end flag?)");
            }
            at += 2;
            const bool popup = (*flags & MF_POPUP) != 0;
            std::uint16_t id = 0;
            if (!popup) {
                const auto read = reader_.U16(at);
                if (!read) {
                    return Fail("classic item id truncated");
                }
                id = *read;
                at += 2;
            }
            auto text = reader_.NulTerminated16(at, reader_.size());
            if (!text) {
                return Fail("classic item text has no terminator");
            }
            at = text->end;

            MenuItem item;
            item.type = *flags & kClassicTypeBits;
            item.state = *flags & kClassicStateBits;
            item.id = id;
            item.text = ToAnsi(text->text);
            // The end flag is masked out so that a separator in last place, with flags 0x80, is
            // recognised as well. Without this case the item would keep type 0 and pass for a text
            // item with no text.
            if (!popup && (*flags & ~kClassicEnd) == 0 && id == 0 && text->text.empty()) {
                item.type = MFT_SEPARATOR;
            }
            if (popup) {
                item.popup = std::make_unique<Menu>();
                if (!ClassicItems(at, depth + 1, *item.popup)) {
                    return false;
                }
            }
            menu.items.push_back(std::move(item));
            if (*flags & kClassicEnd) {
                return true;
            }
        }
    }

    // A read that would pass the end of the data comes back empty, so each result is tested before
    // it is used.
    ByteReader reader_;
    std::string error_;
};

}  // namespace

Parsed<Menu> ParseMenuTemplate(std::span<const std::byte> data) { return TemplateParser(data).Parse(); }

Parsed<Menu> LoadMenuResource(std::span<const std::byte> resFile, std::uint16_t menuId)
{
    auto data = FindResourceData(resFile, kResourceTypeMenu, menuId);
    if (!data) {
        return ParseError<Menu>(std::move(data.error));
    }
    auto menu = ParseMenuTemplate(*data.value);
    if (!menu) {
        // Only parse errors get the menu id in front, as in "menu 12: pop-up has no items"; a
        // failed lookup passes on its own text unchanged.
        return ParseError<Menu>("menu " + std::to_string(menuId) + ": " + menu.error);
    }
    return menu;
}

}  // namespace winlayer
