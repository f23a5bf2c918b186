// libFuzzer entry for the layer's .res and menu template readers.
#include <cstddef>
#include <cstdint>
#include <span>

#include "res_menu_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plasma_fuzz::ReadResourcesAndMenus(std::as_bytes(std::span(data, size)));
    return 0;
}
