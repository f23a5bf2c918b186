// The running executable's resources: the bytes of the .res file built into it.
// The program's build embeds them and registers them at start-up (see
// cmake/WinlayerResources.cmake); the layer reads them to load menus.
#pragma once

#include <cstddef>
#include <span>

namespace winlayer {

// Makes `resFile` the executable's resources. The bytes must outlive every later
// reader (the embedded array lives for the whole process). Safe from any thread.
void RegisterModuleResources(std::span<const std::byte> resFile);

// The registered bytes; empty when none were registered.
std::span<const std::byte> ModuleResources();

}  // namespace winlayer
