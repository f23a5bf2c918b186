// The program's own menu (resources/plasma.rc, compiled and built into this test as it
// is into the program): its resource entry among the script's others, the tree the layer
// builds from it, the initial menu state start-up sets, and the same bytes cut short or
// corrupted.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "command_ids.h"
#include "kernel32/module_resources.h"
#include "kernel32/resource_file.h"
#include "resource_test_bytes.h"
#include "user32/menu.h"
#include "user32/menu_template.h"

namespace winlayer {
namespace {

using namespace winlayer_test;

constexpr const char* kPlasmaTree =
    "Options/0/0/0{CPU/32000/0/8, CPU Optimized/32001/0/0, MMX/32002/0/0, MMX Optimized/32005/0/0, "
    "/0/800/0, Optimal Size/32003/0/8}, Exit/32004/0/0";

std::span<const std::byte> PlasmaRes() { return ModuleResources(); }

Bytes PlasmaTemplate()
{
    const auto found = FindResourceData(PlasmaRes(), kResourceTypeMenu, IDR_MAINMENU);
    EXPECT_TRUE(found) << found.error;
    return found ? Copy(*found.value) : Bytes{};
}

constexpr std::uint16_t kResourceTypeIcon = 3;        // RT_ICON
constexpr std::uint16_t kResourceTypeGroupIcon = 14;  // RT_GROUP_ICON
constexpr std::uint16_t kResourceTypeVersion = 16;    // RT_VERSION

// Where an entry's data ends, and where its padding does: the file cut anywhere from one to the
// other is whole (the last entry's padding may be missing).
struct EntryEnd {
    std::size_t data;
    std::size_t padding;
    bool menu;  // the menu's entry
};

std::vector<EntryEnd> EntryEnds()
{
    const auto entries = ParseResourceFile(PlasmaRes());
    EXPECT_TRUE(entries) << entries.error;
    std::vector<EntryEnd> ends;
    for (const ResourceEntry& entry : entries ? *entries.value : std::vector<ResourceEntry>{}) {
        const auto end = static_cast<std::size_t>(entry.data.data() + entry.data.size() - PlasmaRes().data());
        ends.push_back({end, (end + 3) / 4 * 4, entry.type == ResourceId{kResourceTypeMenu}});
    }
    return ends;
}

// The icon's four images, the menu, the icon's group (which lists the images) and the version,
// in the order of their types as the resource compiler writes them, all language neutral.
TEST(PlasmaMenuResource, LanguageNeutralMenuIconAndVersionEntries)
{
    const auto entries = ParseResourceFile(PlasmaRes());
    ASSERT_TRUE(entries) << entries.error;
    const std::pair<ResourceId, ResourceId> expected[] = {
        {ResourceId{kResourceTypeIcon}, ResourceId{std::uint16_t{1}}},
        {ResourceId{kResourceTypeIcon}, ResourceId{std::uint16_t{2}}},
        {ResourceId{kResourceTypeIcon}, ResourceId{std::uint16_t{3}}},
        {ResourceId{kResourceTypeIcon}, ResourceId{std::uint16_t{4}}},
        {ResourceId{kResourceTypeMenu}, ResourceId{std::uint16_t{IDR_MAINMENU}}},
        {ResourceId{kResourceTypeGroupIcon}, ResourceId{std::uint16_t{1}}},
        {ResourceId{kResourceTypeVersion}, ResourceId{std::uint16_t{1}}},  // VS_VERSION_INFO
    };
    ASSERT_EQ(entries.value->size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((*entries.value)[i].type, expected[i].first);
        EXPECT_EQ((*entries.value)[i].name, expected[i].second);
        EXPECT_EQ((*entries.value)[i].language, 0);
    }
    // MENUEX: version 1, offset 4, help id 0.
    const Bytes bytes = PlasmaTemplate();
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(PeekU16(bytes, 0), 1);
    EXPECT_EQ(PeekU16(bytes, 2), 4);
}

TEST(PlasmaMenuResource, BuildsTheMenuBar)
{
    const auto menu = LoadMenuResource(PlasmaRes(), IDR_MAINMENU);
    ASSERT_TRUE(menu) << menu.error;
    EXPECT_EQ(Describe(*menu.value), kPlasmaTree);
    ASSERT_EQ(menu.value->items.size(), 2u);
    EXPECT_NE(menu.value->items[0].popup, nullptr);
    EXPECT_EQ(menu.value->items[1].popup, nullptr);
}

// Start-up's calls, in its order, on the loaded menu, and the states they leave.
TEST(PlasmaMenuResource, StartUpMenuState)
{
    auto loaded = LoadMenuResource(PlasmaRes(), IDR_MAINMENU);
    ASSERT_TRUE(loaded) << loaded.error;
    Menu& menu = *loaded.value;
    EXPECT_EQ(CheckItem(menu, IDM_OPTIMAL_SIZE, MF_BYCOMMAND | MF_CHECKED), DWORD{MF_CHECKED});
    EXPECT_EQ(CheckItem(menu, IDM_CPU, MF_BYCOMMAND | MF_CHECKED), DWORD{MF_CHECKED});
    EXPECT_EQ(EnableItem(menu, IDM_CPU, MF_BYCOMMAND | MF_DISABLED), 0);
    EXPECT_EQ(EnableItem(menu, IDM_CPU_OPTIMIZED, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED), 0);
    EXPECT_EQ(EnableItem(menu, IDM_MMX_OPTIMIZED, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED), 0);
    EXPECT_EQ(EnableItem(menu, IDM_MMX, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED), 0);

    struct Expected {
        UINT id;
        UINT state;
    } const expected[] = {
        {IDM_CPU, MF_CHECKED | MF_DISABLED}, {IDM_CPU_OPTIMIZED, MF_DISABLED | MF_GRAYED},
        {IDM_MMX, MF_DISABLED | MF_GRAYED},  {IDM_MMX_OPTIMIZED, MF_DISABLED | MF_GRAYED},
        {IDM_OPTIMAL_SIZE, MF_CHECKED},      {IDM_EXIT, MF_ENABLED},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(ItemState(menu, e.id, MF_BYCOMMAND), e.state) << e.id;
    }
    EXPECT_EQ(ItemState(menu, 0, MF_BYPOSITION), UINT{6 << 8 | MF_POPUP});

    // The size handler's check mark follows the size.
    EXPECT_EQ(CheckItem(menu, IDM_OPTIMAL_SIZE, MF_BYCOMMAND | MF_UNCHECKED), DWORD{MF_CHECKED});
    EXPECT_EQ(CheckItem(menu, IDM_OPTIMAL_SIZE, MF_BYCOMMAND | MF_UNCHECKED), DWORD{0});
}

TEST(PlasmaMenuResource, EveryTruncationOfTheResFileIsRejected)
{
    const std::size_t size = PlasmaRes().size();
    const auto ends = EntryEnds();
    const auto menuEntry = std::find_if(ends.begin(), ends.end(), [](const EntryEnd& end) { return end.menu; });
    ASSERT_NE(menuEntry, ends.end());
    const std::size_t menuEnd = menuEntry->data;
    for (std::size_t length = 0; length < size; ++length) {
        SCOPED_TRACE(length);
        const Bytes cut = Prefix(PlasmaRes(), length);
        const auto parsed = ParseResourceFile(cut);
        // Whole files: the null entry alone, and that with the entries before the cut.
        const bool whole = length == 0x20 || std::any_of(ends.begin(), ends.end(), [&](const EntryEnd& end) {
                               return end.data <= length && length <= end.padding;
                           });
        EXPECT_EQ(parsed.value.has_value(), whole) << parsed.error;
        const auto menu = LoadMenuResource(cut, IDR_MAINMENU);
        EXPECT_EQ(menu.value.has_value(), whole && length >= menuEnd);
        EXPECT_EQ(menu.error.empty(), whole && length >= menuEnd);
    }
}

TEST(PlasmaMenuResource, EveryTruncationOfTheTemplateIsRejected)
{
    const Bytes whole = PlasmaTemplate();
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        const auto parsed = ParseMenuTemplate(Prefix(whole, length));
        if (length == 8) {  // the header alone: an empty menu
            ASSERT_TRUE(parsed) << parsed.error;
            EXPECT_TRUE(parsed.value->items.empty());
        } else {
            EXPECT_FALSE(parsed);
            EXPECT_FALSE(parsed.error.empty());
        }
    }
}

TEST(PlasmaMenuResource, CorruptedTemplateFieldsAreRejected)
{
    // Template offsets: "Options" at 8 (flags at 20), "Optimal Size" at 0xC4 (flags
    // at 0xD0), "Exit" at 0xEC (flags at 0xF8, terminator at 0x102).
    const Bytes whole = PlasmaTemplate();
    ASSERT_EQ(whole.size(), 0x104u);
    ASSERT_EQ(PeekU16(whole, 20), 0x01);
    ASSERT_EQ(PeekU16(whole, 0xD0), 0x80);
    ASSERT_EQ(PeekU16(whole, 0xF8), 0x80);
    struct Case {
        const char* what;
        void (*corrupt)(Bytes&);
        const char* reason;
    } const cases[] = {
        {"version 2", [](Bytes& b) { PokeU16(b, 0, 2); }, "version"},
        {"offset 2", [](Bytes& b) { PokeU16(b, 2, 2); }, "offset"},
        {"odd offset", [](Bytes& b) { PokeU16(b, 2, 5); }, "offset"},
        {"offset past the end", [](Bytes& b) { PokeU16(b, 2, 0xFFFC); }, "runs past the end"},
        {"the bar has no end flag", [](Bytes& b) { PokeU16(b, 0xF8, 0); }, "no end flag"},
        {"the pop-up has no end flag", [](Bytes& b) { PokeU16(b, 0xD0, 0); }, "no end flag"},
        {"the last item opens an empty pop-up", [](Bytes& b) { PokeU16(b, 0xF8, 0x81); }, "help id"},
        {"the last text has no terminator", [](Bytes& b) { PokeU16(b, 0x102, 'x'); }, "no terminator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = whole;
        c.corrupt(bytes);
        const auto parsed = ParseMenuTemplate(bytes);
        EXPECT_FALSE(parsed);
        EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
    }
}

}  // namespace
}  // namespace winlayer
