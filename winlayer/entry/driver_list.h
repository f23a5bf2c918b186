// The display drivers the program can run on, in the order they are preferred.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "user32/driver.h"

namespace winlayer {

// One display the entry can choose: adding a display is adding one of these to the list.
struct DriverEntry {
    const char* name;  // what WINLAYER_DRIVER names it by
    bool automatic;    // tried when WINLAYER_DRIVER names none
    // The driver, or null with `whyNot` set to why this machine cannot show it (a phrase that
    // fits after "but", such as "DISPLAY is not set").
    std::unique_ptr<Driver> (*open)(std::string& whyNot);
};

// Every driver built in, most preferred first.
std::span<const DriverEntry> DriverList();

// The driver `requested` names (empty: the first automatic one that opens), or null with the
// reason in one line, without the program's name or a newline, in `message`.
std::unique_ptr<Driver> ChooseDriver(std::span<const DriverEntry> list, std::string_view requested,
                                     std::string& message);

}  // namespace winlayer
