// The menu template parser: both formats as the resource compiler writes them
// (resources/sample.rc, built into this test), the documented example as bytes, and
// malformed templates of every kind.
#include "user32/menu_template.h"

#include <gtest/gtest.h>

#include <random>

#include "kernel32/module_resources.h"
#include "kernel32/resource_file.h"
#include "resource_test_bytes.h"

namespace winlayer {
namespace {

using namespace winlayer_test;

// std::byte does not convert from int by itself, so each value is cast, keeping its low eight
// bits. Taking ints lets numbers and characters such as 'A' stand in one list.
Bytes FromInts(std::initializer_list<int> values)
{
    Bytes bytes;
    for (int value : values) {
        bytes.push_back(std::byte(value));
    }
    return bytes;
}

// MENUITEM "A",1 + POPUP "B",2,0,0,0x1234 {MENUITEM "C",3}, byte by byte.
const Bytes kDocumentedExample = FromInts({
    0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00,  // version 1, offset 4, help id
    0,    0,    0,    0,    0,    0,    0,    0,    1, 0, 0, 0, 0x00, 0x00, 'A', 0, 0, 0, 0, 0,  // "A", 1, padding
    0,    0,    0,    0,    0,    0,    0,    0,    2, 0, 0, 0, 0x81, 0x00, 'B', 0, 0, 0, 0, 0,  // pop-up, last item
    0x34, 0x12, 0x00, 0x00,                                                                      // its help id
    0,    0,    0,    0,    0,    0,    0,    0,    3, 0, 0, 0, 0x80, 0x00, 'C', 0, 0, 0,        // "C", 3, last item
});
// Describe writes an item as text/id/type/state, with a pop-up's items in braces after it. The
// help id 0x1234 does not appear.
constexpr const char* kDocumentedTree = "A/1/0/0, B/2/0/0{C/3/0/0}";

// This menu has a string for a name, so the entries are searched one by one. If it is not there
// the test is marked as failed and goes on with an empty span.
std::span<const std::byte> SampleNamedMenu()
{
    const auto entries = ParseResourceFile(ModuleResources());
    if (entries) {
        for (const ResourceEntry& entry : *entries.value) {
            if (entry.name == ResourceId{u"SAMPLEMENU"}) {
                return entry.data;
            }
        }
    }
    ADD_FAILURE() << "SAMPLEMENU missing: " << entries.error;
    return {};
}

// Looks the menu up by type and number. The check is not fatal, so a caller may get an empty span.
std::span<const std::byte> SampleClassicMenu()
{
    const auto found = FindResourceData(ModuleResources(), kResourceTypeMenu, 1);
    EXPECT_TRUE(found) << found.error;
    return found ? *found.value : std::span<const std::byte>{};
}

// Turns either outcome into one string, so a single comparison covers both and a failure prints
// the parser's reason. The copy is gone before Describe runs, so the parsed menu has to own its
// text and not point into the template.
std::string Parse(std::span<const std::byte> bytes)
{
    const auto parsed = ParseMenuTemplate(Copy(bytes));
    return parsed ? Describe(*parsed.value) : "error: " + parsed.error;
}

TEST(MenuTemplate, DocumentedExtendedExample)
{
    EXPECT_EQ(Parse(kDocumentedExample), kDocumentedTree);
    // The resource compiler writes exactly these bytes; the padding after the last
    // item belongs to the .res entry, and bytes after the end are ignored.
    EXPECT_EQ(Copy(SampleNamedMenu()), kDocumentedExample);
    Bytes padded = kDocumentedExample;
    // The example is 70 bytes long: 8 of header, 20 for "A", 20 and 4 for "B" with its help id, 18
    // for "C". Two more bring it to 72, a multiple of four.
    padded.resize(padded.size() + 2, std::byte{0});
    EXPECT_EQ(Parse(padded), kDocumentedTree);
}

TEST(MenuTemplate, ClassicFormatFromTheResourceCompiler)
{
    // The first word is the version, 0 for classic and 1 for MENUEX, so this makes sure the sample
    // really goes down the classic path.
    ASSERT_EQ(PeekU16(SampleClassicMenu(), 0), 0);
    // MF_CHECKED 8, MF_GRAYED 1, MF_DISABLED 2 become the same state bits; the classic
    // separator (flags 0, id 0, no text) becomes MFT_SEPARATOR; the text leaves
    // UTF-16 as Windows-1252 ("\xe9" and the euro sign 0x80).
    EXPECT_EQ(Parse(SampleClassicMenu()),
              "&File/0/0/0{&Open/10/0/8, /0/800/0, Gray/11/0/1, Inactive/12/0/2}, Caf\xe9 \x80/13/0/0");
    const auto loaded = LoadMenuResource(ModuleResources(), 1);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(Describe(*loaded.value), Parse(SampleClassicMenu()));
}

TEST(MenuTemplate, LoadMenuResourceReportsAMissingMenu)
{
    // The lookup fails before anything is parsed, and its reason has to come through to the
    // caller.
    const auto loaded = LoadMenuResource(ModuleResources(), 99);
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.error.find("no resource"), std::string::npos) << loaded.error;
}

TEST(MenuTemplate, HonoursTheHeaderOffset)
{
    // The offset counts from byte 4, so 12 puts the first item at byte 16 instead of the usual 8.
    auto extended = TemplateWriter::Extended(12);
    extended.ExItem(0, MFS_GRAYED, 7, 0x80, u"X");
    EXPECT_EQ(Parse(extended.bytes), "X/7/0/3");

    auto classic = TemplateWriter::Classic();
    // Sets the offset word to 2, so items start at byte 6, behind two filler bytes. A parser that
    // ignored the offset would take 0xEEEE for the first item's flags.
    PokeU16(classic.bytes, 2, 2);
    classic.bytes.insert(classic.bytes.end(), 2, std::byte{0xEE});
    classic.ClassicItem(0x80 | MF_CHECKED, 7, u"X");
    EXPECT_EQ(Parse(classic.bytes), "X/7/0/8");
}

TEST(MenuTemplate, EmptyTemplateIsAnEmptyMenu)
{
    // What the resource compiler writes for MENU { } and MENUEX { }.
    EXPECT_EQ(Parse(TemplateWriter::Classic().bytes), "");
    EXPECT_EQ(Parse(TemplateWriter::Extended().bytes), "");
}

// Byte 0x80 belongs to the euro sign, so U+20AC becomes 0x80 while U+0080 has no byte left and
// becomes a question mark. U+0081 keeps its value because the code page leaves that byte
// undefined. After a lone surrogate the next character must survive, as the "y" does.
TEST(MenuTemplate, TextBecomesWindows1252)
{
    struct Case {
        std::u16string utf16;
        std::string ansi;
    } const cases[] = {
        {u"Plain ASCII", "Plain ASCII"},
        {u"\u00e9\u00ff\u00a0", "\xe9\xff\xa0"},            // Latin-1 maps to itself
        {u"\u20ac\u2026\u0178\u017e", "\x80\x85\x9f\x9e"},  // the code page's specials
        {u"\u0081\u009d", "\x81\x9d"},                      // undefined bytes keep their C1 control
        {u"\u0080\u0100\u4e2d", "???"},                     // not in the code page
        {u"a\U0001F600b", "a?b"},                           // a surrogate pair is one character
        {std::u16string(u"x\xd800y"), "x?y"},               // a lone surrogate
    };
    for (const Case& c : cases) {
        auto writer = TemplateWriter::Extended();
        writer.ExItem(0, 0, 1, 0x80, c.utf16);
        const auto parsed = ParseMenuTemplate(writer.bytes);
        ASSERT_TRUE(parsed) << parsed.error;
        EXPECT_EQ(parsed.value->items.at(0).text, c.ansi);
    }
}

// Builds a chain with one item on each level: popups = 2 gives P{P{Leaf}}. A flat loop is enough
// because a pop-up's items directly follow it in the template. Each item also carries the end flag
// 0x80, with 0x01 for a MENUEX pop-up or 0x10 for a classic one, so the leaf closes all the levels
// at once.
Bytes Nested(bool extended, int popups)
{
    auto writer = extended ? TemplateWriter::Extended() : TemplateWriter::Classic();
    for (int i = 0; i < popups; ++i) {
        if (extended) {
            writer.ExItem(0, 0, 0, 0x81, u"P");
        } else {
            writer.ClassicItem(0x90, 0, u"P");
        }
    }
    if (extended) {
        writer.ExItem(0, 0, 1, 0x80, u"Leaf");
    } else {
        writer.ClassicItem(0x80, 1, u"Leaf");
    }
    return writer.bytes;
}

TEST(MenuTemplate, NestingLimit)
{
    for (bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "MENUEX" : "classic");
        const auto deepest = ParseMenuTemplate(Nested(extended, kMaxMenuNesting));
        ASSERT_TRUE(deepest) << deepest.error;
        const Menu* menu = &*deepest.value;
        // Goes down one level a step. The pointer stays good because deepest owns the whole tree.
        for (int i = 0; i < kMaxMenuNesting; ++i) {
            menu = menu->items.at(0).popup.get();
        }
        EXPECT_EQ(menu->items.at(0).text, "Leaf");

        // One level too many tests the limit itself; 100000 tests that parsing stops there, since
        // recursing through that many levels could use up the stack.
        for (int popups : {kMaxMenuNesting + 1, 100000}) {
            const auto tooDeep = ParseMenuTemplate(Nested(extended, popups));
            EXPECT_FALSE(tooDeep);
            EXPECT_NE(tooDeep.error.find("nested deeper"), std::string::npos) << tooDeep.error;
        }
    }
}

TEST(MenuTemplate, RejectsMalformedTemplates)
{
    auto ex = [] { return TemplateWriter::Extended(); };
    auto classic = [] { return TemplateWriter::Classic(); };
    // The reason is part of the expected result, so a template must fail for the fault it was
    // built to have. That is why the MENUEX odd offset comes with nine bytes: 4 + 5 is still
    // within them, leaving oddness as the complaint.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    } const cases[] = {
        {"no header", {}, "header truncated"},
        {"three bytes", FromInts({1, 0, 4}), "header truncated"},
        {"version 2", FromInts({2, 0, 4, 0, 0, 0, 0, 0}), "unknown menu template version 2"},
        {"MENUEX offset 0", FromInts({1, 0, 0, 0, 0, 0, 0, 0}), "bad MENUEX item offset"},
        {"MENUEX offset 2", FromInts({1, 0, 2, 0, 0, 0, 0, 0}), "bad MENUEX item offset"},
        {"MENUEX odd offset", FromInts({1, 0, 5, 0, 0, 0, 0, 0, 0}), "bad MENUEX item offset"},
        {"classic odd offset", FromInts({0, 0, 1, 0, 0}), "bad classic item offset"},
        {"offset past the end", FromInts({1, 0, 8, 0, 0, 0, 0, 0}), "runs past the end"},
        {"MENUEX item cut short",
         [&] {
             auto w = ex();
             // The fixed part of a MENUEX item is 14 bytes, three four-byte fields and a two-byte
             // flag word, so 13 is one too few.
             w.bytes.resize(w.bytes.size() + 13);
             return w.bytes;
         }(),
         "item truncated"},
        {"MENUEX text without terminator",
         [&] {
             auto w = ex().ExItem(0, 0, 1, 0x80, u"Tail");
             // The item takes 14 + 8 + 2 = 24 bytes, which needs no padding, so the last two bytes
             // are the terminator itself.
             w.bytes.resize(w.bytes.size() - 2);
             return w.bytes;
         }(),
         "no terminator"},
        {"MENUEX no end flag", ex().ExItem(0, 0, 1, 0, u"A").ExItem(0, 0, 2, 0, u"B").bytes, "no end flag"},
        {"MENUEX pop-up with no items", ex().ExItem(0, 0, 1, 0, u"A").ExItem(0, 0, 0, 0x81, u"P").bytes,
         "pop-up has no items"},
        {"MENUEX pop-up help id cut short",
         [&] {
             auto w = ex().ExItem(0, 0, 0, 0x81, u"P");
             // Leaves three of the four bytes of the help id that follows a MENUEX pop-up's text.
             w.bytes.resize(w.bytes.size() - 1);
             return w.bytes;
         }(),
         "help id truncated"},
        {"MENUEX pop-up whose items never end", ex().ExItem(0, 0, 0, 0x81, u"P").ExItem(0, 0, 1, 0, u"A").bytes,
         "no end flag"},
        {"classic text without terminator",
         [&] {
             auto w = classic().ClassicItem(0x80, 1, u"Tail");
             // Takes half of the two-byte terminator, so the text ends in a single stray byte.
             w.bytes.pop_back();
             return w.bytes;
         }(),
         "no terminator"},
        {"classic id cut short",
         [&] {
             auto w = classic();
             // Two bytes of flags and one of the two-byte id. The flags are zero, so this is no
             // pop-up and an id has to follow.
             w.bytes.resize(w.bytes.size() + 3);
             return w.bytes;
         }(),
         "id truncated"},
        {"classic no end flag", classic().ClassicItem(0, 1, u"A").ClassicItem(0, 2, u"B").bytes, "no end flag"},
        {"classic pop-up with no items", classic().ClassicItem(0x90, 0, u"P").bytes, "pop-up has no items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = ParseMenuTemplate(Copy(c.bytes));
        EXPECT_FALSE(parsed);
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
    }
}

// Cut anywhere, a template is rejected, except right after its header (an empty
// menu, as an empty script gives).
TEST(MenuTemplate, EveryTruncationOfTheCompiledTemplatesIsRejected)
{
    for (const auto& bytes : {Copy(SampleNamedMenu()), Copy(SampleClassicMenu()), kDocumentedExample}) {
        ASSERT_GT(bytes.size(), 8u);
        // The offset counts from byte 4, giving 8 for the MENUEX samples and 4 for the classic
        // one.
        const std::size_t itemsStart = 4 + PeekU16(bytes, 2);
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            SCOPED_TRACE(length);
            const auto parsed = ParseMenuTemplate(Prefix(bytes, length));
            if (length == itemsStart) {
                ASSERT_TRUE(parsed) << parsed.error;
                EXPECT_TRUE(parsed.value->items.empty());
            } else {
                // A shorter cut loses part of the header or leaves the offset past the end. A
                // longer one either splits an item or stops between two, where the missing end
                // flag gives it away.
                EXPECT_FALSE(parsed);
                EXPECT_FALSE(parsed.error.empty());
            }
        }
    }
}

// Random byte damage: never a crash or a read outside the buffer (the sanitizer build
// checks that), and a parse either gives a menu or says why not.
TEST(MenuTemplate, RandomDamageNeverReadsOutsideTheTemplate)
{
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(777);
    for (const auto& original : {Copy(SampleNamedMenu()), Copy(SampleClassicMenu())}) {
        for (int round = 0; round < 5000; ++round) {
            Bytes bytes = original;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < changes; ++i) {
                // The right side of an assignment is evaluated first, so the new value is drawn
                // before the position, which keeps the sequence the same from one compiler to
                // another.
                bytes[random() % bytes.size()] = std::byte(random() & 0xFF);
            }
            // About one round in four also cuts the template, to anything from nothing up to one
            // byte short.
            bytes = Prefix(bytes, random() % 4 == 0 ? random() % bytes.size() : bytes.size());
            const auto parsed = ParseMenuTemplate(bytes);
            // Exactly one of the two must be there: a menu with an error text fails, and so does a
            // refusal without one.
            EXPECT_EQ(parsed.value.has_value(), parsed.error.empty());
        }
    }
}

}  // namespace
}  // namespace winlayer
