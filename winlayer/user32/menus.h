// Menu handles: the menus of windows, loaded from the program's resources.
#pragma once

#include <windows.h>

#include "kernel32/layer_lock.h"
#include "user32/menu.h"

namespace winlayer {

// Loads menu resource `id` of the program and gives it a handle; null (with the reason on
// stderr) when the resource is missing or malformed.
HMENU LoadMenuOfProgram(const LayerLock& lock, WORD id);

// Frees a top-level menu and the handles of its pop-ups.
void DestroyMenuTree(const LayerLock& lock, HMENU menu);

Menu* FindMenu(const LayerLock& lock, HMENU menu);

}  // namespace winlayer
