// The entry's choice of driver from a bootstrap list.
#include <gtest/gtest.h>

#include <string>

#include "drivers/quoted_text.h"
#include "entry/driver_list.h"

namespace winlayer {
namespace {

// Stub open functions stand in for real drivers: one returns a plain Driver, the others return
// null and leave their reason in the string. Most tests put them in a small table of name,
// automatic flag and open function, then check the pointer and message ChooseDriver gives back.
// The last test inspects the built-in list itself.
std::unique_ptr<Driver> Opens(std::string&) { return std::make_unique<Driver>(); }
std::unique_ptr<Driver> NoScreen(std::string& whyNot)
{
    whyNot = "there is no screen";
    return nullptr;
}
std::unique_ptr<Driver> NoKeys(std::string& whyNot)
{
    whyNot = "there are no keys";
    return nullptr;
}

TEST(DriverChoice, TakesTheFirstAutomaticDriverThatOpens)
{
    const DriverEntry list[] = {{"first", true, NoScreen}, {"second", true, Opens}, {"null", false, Opens}};
    std::string message;
    EXPECT_NE(ChooseDriver(list, "", message), nullptr);
    EXPECT_EQ(message, "");
}

TEST(DriverChoice, WithNothingUsableGivesEveryReasonAndNeverTheNamedOnlyDriver)
{
    // "null" would open if tried, so a null result proves it was passed over.
    const DriverEntry list[] = {{"first", true, NoScreen}, {"second", true, NoKeys}, {"null", false, Opens}};
    std::string message;
    EXPECT_EQ(ChooseDriver(list, "", message), nullptr);
    EXPECT_EQ(message, "no display available: there is no screen and there are no keys");
    const DriverEntry three[] = {{"first", true, NoScreen}, {"second", true, NoKeys}, {"third", true, NoScreen}};
    EXPECT_EQ(ChooseDriver(three, "", message), nullptr);
    // Reasons keep list order and repeats are not merged. The string still holds the previous
    // text, so the call must replace it, not append.
    EXPECT_EQ(message, "no display available: there is no screen, there are no keys and there is no screen");
}

TEST(DriverChoice, ABuildWithOnlyTheNamedOnlyDriverSaysSo)
{
    const DriverEntry list[] = {{"null", false, Opens}};
    std::string message;
    EXPECT_EQ(ChooseDriver(list, "", message), nullptr);
    EXPECT_EQ(message, "no display available: this build has no driver that shows a window");
}

TEST(DriverChoice, ANamedDriverIsUsedEvenWhenNotAutomaticAndOnlyItIsTried)
{
    const DriverEntry list[] = {{"first", true, Opens}, {"null", false, Opens}, {"broken", true, NoKeys}};
    std::string message;
    EXPECT_NE(ChooseDriver(list, "null", message), nullptr);
    // "first" would open, so null here shows that a named driver's failure has no fallback.
    EXPECT_EQ(ChooseDriver(list, "broken", message), nullptr);
    EXPECT_EQ(message, "WINLAYER_DRIVER=broken, but there are no keys");
}

TEST(DriverChoice, AnUnknownNameIsQuotedAndTheKnownOnesListed)
{
    const DriverEntry list[] = {{"a", true, Opens}, {"b", true, Opens}, {"c", false, Opens}};
    std::string message;
    // The hex escape ends at '[', so the name holds one ESC byte, which the message spells as four
    // visible characters.
    EXPECT_EQ(ChooseDriver(list, "vga\x1b[2J", message), nullptr);
    EXPECT_EQ(message, "unknown display driver 'vga\\x1B[2J' in WINLAYER_DRIVER (a, b or c)");
}

TEST(DriverChoice, TheBuiltInListEndsWithTheHeadlessDriverNamedOnly)
{
    const auto list = DriverList();
    // Fatal on failure, because back() on an empty list is undefined.
    ASSERT_FALSE(list.empty());
    EXPECT_STREQ(list.back().name, "headless");
    EXPECT_FALSE(list.back().automatic);
}

}  // namespace
}  // namespace winlayer
