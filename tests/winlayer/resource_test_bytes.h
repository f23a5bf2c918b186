// Byte-level helpers for the resource and menu template tests: exact-size copies (so
// that AddressSanitizer catches a read one byte past the end), little-endian pokes to
// corrupt fields, and a small writer of menu templates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "user32/menu.h"

namespace winlayer_test {

using Bytes = std::vector<std::byte>;

// The first `length` bytes, in a heap block of exactly that size.
inline Bytes Prefix(std::span<const std::byte> bytes, std::size_t length)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

inline Bytes Copy(std::span<const std::byte> bytes) { return Prefix(bytes, bytes.size()); }

inline void PokeU16(Bytes& bytes, std::size_t offset, std::uint16_t value)
{
    bytes.at(offset) = std::byte(value & 0xFF);
    bytes.at(offset + 1) = std::byte(value >> 8);
}

inline void PokeU32(Bytes& bytes, std::size_t offset, std::uint32_t value)
{
    PokeU16(bytes, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    PokeU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

inline std::uint16_t PeekU16(std::span<const std::byte> bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(bytes[offset]) |
                                      std::to_integer<unsigned>(bytes[offset + 1]) << 8);
}

inline Bytes Ascii(const std::string& text)
{
    Bytes bytes;
    for (char c : text) {
        bytes.push_back(std::byte(static_cast<unsigned char>(c)));
    }
    return bytes;
}

// Writes menu templates item by item, with the format's alignment.
class TemplateWriter {
public:
    // Header: version and item offset; MENUEX adds the help id (offset 4).
    static TemplateWriter Extended(std::uint16_t offset = 4)
    {
        TemplateWriter writer;
        writer.U16(1);
        writer.U16(offset);
        for (std::uint16_t i = 0; i < offset; i += 2) {
            writer.U16(0);
        }
        return writer;
    }
    static TemplateWriter Classic()
    {
        TemplateWriter writer;
        writer.U16(0);
        writer.U16(0);
        return writer;
    }

    // A MENUEX item; a pop-up (flags & 1) gets its help id, its items follow.
    TemplateWriter& ExItem(std::uint32_t type, std::uint32_t state, std::uint32_t id, std::uint16_t flags,
                           const std::u16string& text)
    {
        Align();
        U32(type);
        U32(state);
        U32(id);
        U16(flags);
        Text(text);
        if (flags & 0x01) {
            Align();
            U32(0);
        }
        return *this;
    }

    // A classic item; a pop-up (flags & 0x10) has no id, its items follow.
    TemplateWriter& ClassicItem(std::uint16_t flags, std::uint16_t id, const std::u16string& text)
    {
        U16(flags);
        if (!(flags & 0x10)) {
            U16(id);
        }
        Text(text);
        return *this;
    }

    Bytes bytes;

private:
    void U16(std::uint16_t value)
    {
        bytes.push_back(std::byte(value & 0xFF));
        bytes.push_back(std::byte(value >> 8));
    }
    void U32(std::uint32_t value)
    {
        U16(static_cast<std::uint16_t>(value & 0xFFFF));
        U16(static_cast<std::uint16_t>(value >> 16));
    }
    void Text(const std::u16string& text)
    {
        for (char16_t unit : text) {
            U16(unit);
        }
        U16(0);
    }
    void Align()
    {
        while (bytes.size() % 4 != 0) {
            bytes.push_back(std::byte{0});
        }
    }
};

// A menu tree as one line: items "text/id/type/state" (type and state in hex), a
// pop-up's items in braces after it.
inline std::string Describe(const winlayer::Menu& menu)
{
    static const char* const kHex = "0123456789abcdef";
    auto hex = [](unsigned value) {
        std::string digits;
        do {
            digits.insert(digits.begin(), kHex[value % 16]);
            value /= 16;
        } while (value);
        return digits;
    };
    std::string line;
    for (const winlayer::MenuItem& item : menu.items) {
        if (!line.empty()) {
            line += ", ";
        }
        line += item.text + "/" + std::to_string(item.id) + "/" + hex(item.type) + "/" + hex(item.state);
        if (item.popup) {
            line += "{" + Describe(*item.popup) + "}";
        }
    }
    return line;
}

}  // namespace winlayer_test
