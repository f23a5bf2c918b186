// Reader of a .res file, the resource compiler's output (`windres -O res`): a list of
// entries, each a header naming the resource's type and name, then its data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "kernel32/parsed.h"

namespace winlayer {

inline constexpr std::uint16_t kResourceTypeMenu = 4;  // RT_MENU

// A resource's type or name: an ordinal, or a (UTF-16) string.
using ResourceId = std::variant<std::uint16_t, std::u16string>;

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    std::uint16_t language = 0;
    std::uint16_t memoryFlags = 0;
    std::span<const std::byte> data;  // a view into the file's bytes
};

// Every entry of the file after its leading null entry, in file order. The whole file
// is checked: any entry that does not fit the buffer or the format is an error.
Parsed<std::vector<ResourceEntry>> ParseResourceFile(std::span<const std::byte> file);

// The data of the first entry (in file order, any language) whose type and name are
// the given ordinals. An error when the file is malformed or has no such entry.
Parsed<std::span<const std::byte>> FindResourceData(std::span<const std::byte> file, std::uint16_t type,
                                                    std::uint16_t name);

}  // namespace winlayer
