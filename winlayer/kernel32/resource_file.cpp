/*
 * Turns the bytes of a .res file into entries whose data are views into those same bytes.
 * ParseResourceFile walks the buffer from offset 0: ReadEntry checks one entry's sizes, has ReadId
 * decode its type and name, and says where the next entry starts. The first failure ends the walk,
 * and its reason is returned in place of the entries read so far. FindResourceData repeats the
 * whole parse on each call, then searches the list.
 */
#include "kernel32/resource_file.h"

#include <utility>

#include "kernel32/byte_reader.h"

namespace winlayer {

namespace {

// DataSize, HeaderSize.
constexpr std::size_t kSizesBytes = 8;
// DataVersion, MemoryFlags, LanguageId, Version, Characteristics: the end of a header.
constexpr std::size_t kTrailerBytes = 16;
// The smallest header: the sizes, an ordinal type and name (4 bytes each), the trailer.
constexpr std::size_t kMinHeaderBytes = kSizesBytes + 4 + 4 + kTrailerBytes;

// Reads a type or name field in [offset, limit) into `id`; sets `end` just past it.
// Returns why it could not, or nullptr.
const char* ReadId(const ByteReader& reader, std::size_t offset, std::size_t limit, ResourceId& id, std::size_t& end)
{
    // U16 checks only against the buffer, so the header's own limit is tested here; otherwise a
    // field could be read out of the entry's data.
    const auto first = offset + 2 <= limit ? reader.U16(offset) : std::nullopt;
    if (!first) {
        return "type or name runs past the header";
    }
    // 0xFFFF marks an ordinal, held in the next two bytes; any other value is already the first
    // unit of a string, so reading restarts at `offset`.
    if (*first == 0xFFFF) {
        const auto ordinal = offset + 4 <= limit ? reader.U16(offset + 2) : std::nullopt;
        if (!ordinal) {
            return "ordinal runs past the header";
        }
        id.emplace<std::uint16_t>(*ordinal);
        end = offset + 4;
        return nullptr;
    }
    auto text = reader.NulTerminated16(offset, limit);
    if (!text) {
        return "type or name string has no terminator inside the header";
    }
    id.emplace<std::u16string>(std::move(text->text));
    end = text->end;
    return nullptr;
}

struct EntryAt {
    ResourceEntry entry;
    std::size_t next;  // where the following entry starts
};

// Needs `offset` to be a multiple of four, as 0 and each `next` are, so that aligning file offsets
// also aligns within the header.
Parsed<EntryAt> ReadEntry(const ByteReader& reader, std::size_t offset)
{
    const auto dataSize = reader.U32(offset);
    const auto headerSize = reader.U32(offset + 4);
    if (!dataSize || !headerSize) {
        return ParseError<EntryAt>("entry sizes truncated");
    }
    if (*headerSize < kMinHeaderBytes) {
        return ParseError<EntryAt>("header size smaller than its fixed part");
    }
    if (*headerSize % 4 != 0) {
        return ParseError<EntryAt>("header size not a multiple of four");
    }
    if (!reader.Has(offset, *headerSize)) {
        return ParseError<EntryAt>("header runs past the end of the file");
    }
    const std::size_t headerEnd = offset + *headerSize;
    // This check is what allows the unchecked Sub below; zero bytes of data pass even at the very
    // end of the file.
    if (!reader.Has(headerEnd, *dataSize)) {
        return ParseError<EntryAt>("data runs past the end of the file");
    }

    ResourceEntry entry;
    std::size_t at = offset + kSizesBytes;
    // `at` is passed by value as the start and by reference as the end, so each call moves it on
    // to the next field.
    if (const char* error = ReadId(reader, at, headerEnd, entry.type, at)) {
        return ParseError<EntryAt>(error);
    }
    if (const char* error = ReadId(reader, at, headerEnd, entry.name, at)) {
        return ParseError<EntryAt>(error);
    }
    // With an ordinal type and the name "AB", an entry at 0 has its name at 12..18, so the trailer
    // starts at 20 and the header needs 36 bytes.
    at = AlignDword(at);
    if (at > headerEnd || headerEnd - at < kTrailerBytes) {
        return ParseError<EntryAt>("header size too small for its type, name and fixed fields");
    }
    // The optionals are dereferenced untested because the trailer is now known to lie inside the
    // header, and the header inside the buffer.
    entry.memoryFlags = *reader.U16(at + 4);
    entry.language = *reader.U16(at + 6);
    entry.data = reader.Sub(headerEnd, *dataSize);
    // Five bytes of data at 64 end at 69, so `next` is 72; it may pass the end of the file, which
    // simply ends the caller's loop.
    return ParsedValue(EntryAt{std::move(entry), AlignDword(headerEnd + *dataSize)});
}

bool IsOrdinal(const ResourceId& id, std::uint16_t ordinal)
{
    // Null when the id is a string, so the string "4" never matches the ordinal 4.
    const auto* value = std::get_if<std::uint16_t>(&id);
    return value && *value == ordinal;
}

bool IsNullEntry(const ResourceEntry& entry)
{
    return entry.data.empty() && IsOrdinal(entry.type, 0) && IsOrdinal(entry.name, 0);
}

}  // namespace

Parsed<std::vector<ResourceEntry>> ParseResourceFile(std::span<const std::byte> file)
{
    const ByteReader reader(file);
    std::vector<ResourceEntry> entries;
    std::size_t offset = 0;
    bool first = true;
    // The padding after the last entry's data may be missing; anything else left over
    // must be a whole entry.
    while (offset < reader.size()) {
        auto read = ReadEntry(reader, offset);
        if (!read) {
            return ParseError<std::vector<ResourceEntry>>(std::move(read.error));
        }
        if (first) {
            if (!IsNullEntry(read.value->entry)) {
                return ParseError<std::vector<ResourceEntry>>("file does not start with the null entry");
            }
            first = false;
        } else {
            entries.push_back(std::move(read.value->entry));
        }
        offset = read.value->next;
    }
    // Still set only when the loop never ran, that is, for zero bytes of input.
    if (first) {
        return ParseError<std::vector<ResourceEntry>>("file is empty");
    }
    return ParsedValue(std::move(entries));
}

Parsed<std::span<const std::byte>> FindResourceData(std::span<const std::byte> file, std::uint16_t type,
                                                    std::uint16_t name)
{
    auto entries = ParseResourceFile(file);
    if (!entries) {
        return ParseError<std::span<const std::byte>>(std::move(entries.error));
    }
    for (const ResourceEntry& entry : *entries.value) {
        if (IsOrdinal(entry.type, type) && IsOrdinal(entry.name, name)) {
            // The view points into `file`, not into `entries`, so it outlives this function's
            // list.
            return ParsedValue(entry.data);
        }
    }
    return ParseError<std::span<const std::byte>>("no resource of type " + std::to_string(type) + " named " +
                                                  std::to_string(name));
}

}  // namespace winlayer
