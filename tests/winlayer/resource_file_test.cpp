// The .res reader, against what the resource compiler writes (resources/sample.rc,
// built into this test) and against every way that file can be cut short or corrupted.
#include "kernel32/resource_file.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "kernel32/module_resources.h"
#include "resource_test_bytes.h"

namespace winlayer {
namespace {

using namespace winlayer_test;

// Offsets in sample.res: the entry after the null entry has a string type
// ("SAMPLETYPE", name 7), so its header is 0x34 bytes.
constexpr std::size_t kFirstEntry = 0x20;
constexpr std::size_t kFirstTypeText = kFirstEntry + 8;
constexpr std::size_t kFirstHeaderEnd = kFirstEntry + 0x34;

std::span<const std::byte> Sample() { return ModuleResources(); }

TEST(ResourceFile, ListsEveryEntryAsWritten)
{
    const auto parsed = ParseResourceFile(Sample());
    ASSERT_TRUE(parsed) << parsed.error;
    const auto& entries = *parsed.value;
    ASSERT_EQ(entries.size(), 5u);

    EXPECT_EQ(entries[0].type, ResourceId{u"SAMPLETYPE"});
    EXPECT_EQ(entries[0].name, ResourceId{std::uint16_t{7}});
    EXPECT_EQ(Copy(entries[0].data), Ascii("odd"));  // 3 bytes: the padding is not data
    EXPECT_EQ(entries[0].memoryFlags, 0x1030);

    EXPECT_EQ(entries[1].type, ResourceId{kResourceTypeMenu});
    EXPECT_EQ(entries[1].name, ResourceId{u"SAMPLEMENU"});
    EXPECT_EQ(entries[2].type, ResourceId{kResourceTypeMenu});
    EXPECT_EQ(entries[2].name, ResourceId{std::uint16_t{1}});
    EXPECT_EQ(entries[2].language, 0);

    EXPECT_EQ(entries[3].language, 0x0407);
    EXPECT_EQ(Copy(entries[3].data), Ascii("de"));
    EXPECT_EQ(entries[4].language, 0x0409);
    EXPECT_EQ(Copy(entries[4].data), Ascii("en"));
}

TEST(ResourceFile, FindsByOrdinalsSkippingStringTypesAndNames)
{
    struct Case {
        std::uint16_t type, name;
        const char* expected;  // data, or nullptr when not found
    } const cases[] = {
        {10, 5, "de"},  // the first of two languages, in file order
        {7, 0, nullptr},
        {kResourceTypeMenu, 7, nullptr},  // name 7 exists, but under a string type
        {kResourceTypeMenu, 2, nullptr},
        {0, 0, nullptr},  // the null entry is not a resource
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.name));
        const auto found = FindResourceData(Sample(), c.type, c.name);
        if (c.expected) {
            ASSERT_TRUE(found) << found.error;
            EXPECT_EQ(Copy(*found.value), Ascii(c.expected));
        } else {
            EXPECT_FALSE(found);
            EXPECT_NE(found.error.find("no resource"), std::string::npos) << found.error;
        }
    }
    const auto menu = FindResourceData(Sample(), kResourceTypeMenu, 1);
    ASSERT_TRUE(menu) << menu.error;
    EXPECT_EQ(menu.value->size(), 0x5Eu);
    EXPECT_EQ(PeekU16(*menu.value, 0), 0);  // the classic template header
}

TEST(ResourceFile, NullEntryAloneIsAnEmptyFile)
{
    const auto parsed = ParseResourceFile(Prefix(Sample(), kFirstEntry));
    ASSERT_TRUE(parsed) << parsed.error;
    EXPECT_TRUE(parsed.value->empty());
}

TEST(ResourceFile, RejectsCorruptedFields)
{
    struct Case {
        const char* what;
        void (*corrupt)(Bytes&);
        const char* reason;
    } const cases[] = {
        {"no bytes", [](Bytes& b) { b.clear(); }, "empty"},
        {"first entry is a resource", [](Bytes& b) { PokeU16(b, 10, 4); }, "null entry"},
        {"data size past the end", [](Bytes& b) { PokeU32(b, kFirstEntry, 0xFFFFFFFF); }, "data runs past"},
        {"last data one byte too long",
         [](Bytes& b) { PokeU32(b, b.size() - 0x24, 5); },  // "en" and its padding: 4 bytes
         "data runs past"},
        {"header size below the fixed part", [](Bytes& b) { PokeU32(b, kFirstEntry + 4, 0x1C); }, "fixed part"},
        {"header size not DWORD-aligned", [](Bytes& b) { PokeU32(b, kFirstEntry + 4, 0x36); }, "multiple of four"},
        {"header size past the end", [](Bytes& b) { PokeU32(b, kFirstEntry + 4, 0xFFFFFFF0); }, "header runs past"},
        {"header ends inside the name ordinal", [](Bytes& b) { PokeU32(b, kFirstEntry + 4, 0x20); },
         "ordinal runs past"},
        {"header ends before its fixed fields", [](Bytes& b) { PokeU32(b, kFirstEntry + 4, 0x24); }, "too small"},
        {"type string without terminator",
         [](Bytes& b) {
             for (std::size_t i = kFirstTypeText; i < kFirstHeaderEnd; ++i) {
                 b[i] = std::byte{'A'};
             }
         },
         "no terminator"},
        {"four stray bytes at the end", [](Bytes& b) { b.resize(b.size() + 4, std::byte{0}); }, "truncated"},
        {"an all-zero entry at the end", [](Bytes& b) { b.resize(b.size() + 8, std::byte{0}); }, "fixed part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = Copy(Sample());
        c.corrupt(bytes);
        bytes = Copy(bytes);  // exact size again after a resize
        const auto parsed = ParseResourceFile(bytes);
        EXPECT_FALSE(parsed);
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
        EXPECT_FALSE(FindResourceData(bytes, kResourceTypeMenu, 1));
    }
}

// Cut anywhere, the file is either malformed or ends right after an entry's data (the
// padding after the last entry may be missing), and then it holds exactly the entries
// before the cut.
TEST(ResourceFile, EveryTruncationIsRejectedOrAWholeShorterFile)
{
    const auto whole = ParseResourceFile(Sample());
    ASSERT_TRUE(whole) << whole.error;
    std::set<std::size_t> entryEnds = {kFirstEntry};
    std::vector<std::size_t> entriesBefore(Sample().size() + 1, 0);
    for (std::size_t i = 0; i < whole.value->size(); ++i) {
        const auto& data = (*whole.value)[i].data;
        const std::size_t end = static_cast<std::size_t>(data.data() - Sample().data()) + data.size();
        for (std::size_t cut = end; cut <= ((end + 3) & ~std::size_t{3}); ++cut) {
            entryEnds.insert(cut);
            entriesBefore[cut] = i + 1;
        }
    }
    for (std::size_t length = 0; length < Sample().size(); ++length) {
        SCOPED_TRACE(length);
        const Bytes cut = Prefix(Sample(), length);
        const auto parsed = ParseResourceFile(cut);
        if (entryEnds.count(length)) {
            ASSERT_TRUE(parsed) << parsed.error;
            EXPECT_EQ(parsed.value->size(), entriesBefore[length]);
        } else {
            EXPECT_FALSE(parsed);
            EXPECT_FALSE(parsed.error.empty());
        }
    }
}

// Random byte damage: never a crash or a read outside the buffer (the sanitizer build
// checks that), and every entry a successful parse returns lies inside the buffer.
TEST(ResourceFile, RandomDamageStaysInsideTheBuffer)
{
    std::mt19937 random(12345);
    const Bytes original = Copy(Sample());
    for (int round = 0; round < 5000; ++round) {
        Bytes bytes = original;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            bytes[random() % bytes.size()] = std::byte(random() & 0xFF);
        }
        bytes.resize(random() % 8 == 0 ? random() % bytes.size() : bytes.size());
        bytes = Copy(bytes);
        const auto parsed = ParseResourceFile(bytes);
        if (!parsed) {
            continue;
        }
        for (const ResourceEntry& entry : *parsed.value) {
            ASSERT_GE(entry.data.data(), bytes.data());
            ASSERT_LE(entry.data.data() + entry.data.size(), bytes.data() + bytes.size());
        }
    }
}

}  // namespace
}  // namespace winlayer
