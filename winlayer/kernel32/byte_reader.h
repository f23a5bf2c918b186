// Bounds-checked little-endian reads from a byte buffer. Every read says whether the
// bytes it needs lie inside the buffer, so parsers of untrusted data never read past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace winlayer {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }

    // True when [offset, offset + count) lies inside the buffer.
    bool Has(std::size_t offset, std::size_t count) const
    {
        return offset <= bytes_.size() && bytes_.size() - offset >= count;
    }

    std::optional<std::uint16_t> U16(std::size_t offset) const
    {
        if (!Has(offset, 2)) {
            return std::nullopt;
        }
        return static_cast<std::uint16_t>(Byte(offset) | Byte(offset + 1) << 8);
    }

    std::optional<std::uint32_t> U32(std::size_t offset) const
    {
        if (!Has(offset, 4)) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(Byte(offset)) | static_cast<std::uint32_t>(Byte(offset + 1)) << 8 |
               static_cast<std::uint32_t>(Byte(offset + 2)) << 16 | static_cast<std::uint32_t>(Byte(offset + 3)) << 24;
    }

    struct String16 {
        std::u16string text;  // without the terminator
        std::size_t end;      // offset just past the terminator
    };

    // The NUL-terminated UTF-16 string at `offset`, whose terminator must end at or
    // before `limit` (clamped to the buffer); nothing when it does not.
    std::optional<String16> NulTerminated16(std::size_t offset, std::size_t limit) const
    {
        if (limit > bytes_.size()) {
            limit = bytes_.size();
        }
        std::u16string text;
        for (std::size_t at = offset; at <= limit && limit - at >= 2; at += 2) {
            const auto unit = static_cast<char16_t>(Byte(at) | Byte(at + 1) << 8);
            if (unit == 0) {
                return String16{std::move(text), at + 2};
            }
            text.push_back(unit);
        }
        return std::nullopt;
    }

    std::span<const std::byte> Sub(std::size_t offset, std::size_t count) const
    {
        return bytes_.subspan(offset, count);  // callers check Has() first
    }

private:
    unsigned Byte(std::size_t offset) const { return std::to_integer<unsigned>(bytes_[offset]); }

    std::span<const std::byte> bytes_;
};

// `offset` rounded up to a multiple of four (offsets here never come near SIZE_MAX:
// they are at most a buffer's size).
constexpr std::size_t AlignDword(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

}  // namespace winlayer
