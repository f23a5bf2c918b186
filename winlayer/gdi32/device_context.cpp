#include "gdi32/device_context.h"

#include <vector>

#include "gdi32/stretch_dib.h"
#include "user32/desktop.h"
#include "user32/driver.h"

namespace winlayer {
namespace {

// Contexts live in reusable slots, so taking one per frame allocates nothing once the pool has
// grown to the number held at once. A handle names its slot and the slot's generation, so a
// released handle stays invalid when the slot is reused.
struct Slot {
    HWND window = nullptr;
    std::uint32_t generation = 0;
    bool held = false;
};

constexpr std::uintptr_t kHandleTag = 0x40000000;
constexpr std::uintptr_t kIndexBits = 16;
constexpr std::uintptr_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uintptr_t kGenerationMask = 0x3FFF;

// Guarded by the layer lock.
std::vector<Slot>& Slots()
{
    // Never destroyed: threads may still use it at exit.
    static std::vector<Slot>& slots = *new std::vector<Slot>;
    return slots;
}

Slot* SlotOf(HDC dc)
{
    const auto value = reinterpret_cast<std::uintptr_t>(dc);
    if ((value & ~(kIndexMask | (kGenerationMask << kIndexBits))) != kHandleTag) {
        return nullptr;
    }
    const std::size_t index = value & kIndexMask;
    auto& slots = Slots();
    if (index >= slots.size()) {
        return nullptr;
    }
    Slot& slot = slots[index];
    const bool current = slot.held && (slot.generation & kGenerationMask) == ((value >> kIndexBits) & kGenerationMask);
    return current ? &slot : nullptr;
}

}  // namespace

HDC NewDeviceContext(const LayerLock&, HWND window)
{
    auto& slots = Slots();
    std::size_t index = 0;
    while (index < slots.size() && slots[index].held) {
        ++index;
    }
    if (index > kIndexMask) {
        return nullptr;
    }
    if (index == slots.size()) {
        slots.emplace_back();
    }
    Slot& slot = slots[index];
    slot.window = window;
    slot.held = true;
    ++slot.generation;
    return reinterpret_cast<HDC>(kHandleTag | ((slot.generation & kGenerationMask) << kIndexBits) | index);
}

HWND WindowOfDeviceContext(const LayerLock&, HDC dc)
{
    const Slot* slot = SlotOf(dc);
    return slot == nullptr ? nullptr : slot->window;
}

bool ReleaseDeviceContext(const LayerLock&, HWND window, HDC dc)
{
    Slot* slot = SlotOf(dc);
    if (slot == nullptr || slot->window != window) {
        return false;
    }
    slot->held = false;
    slot->window = nullptr;
    return true;
}

void SurfaceDamaged(const LayerLock&, const Window& window)
{
    CurrentDriver().SurfaceChanged(window.handle, window.surface, window.surfaceOrigin);
}

}  // namespace winlayer

using namespace winlayer;

HDC WINAPI GetDC(HWND window)
{
    // There is no screen to draw on outside windows: GetDC(NULL) gives nothing.
    auto lock = LockLayer();
    StopPointLocked(lock);
    if (FindWindowRecord(lock, window) == nullptr) {
        return nullptr;
    }
    return NewDeviceContext(lock, window);
}

int WINAPI ReleaseDC(HWND window, HDC dc)
{
    auto lock = LockLayer();
    StopPointLocked(lock);
    if (!ReleaseDeviceContext(lock, window, dc)) {
        return 0;
    }
    if (const Window* record = FindWindowRecord(lock, window)) {
        SurfaceDamaged(lock, *record);
    }
    return 1;
}

int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                         int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                         DWORD rop)
{
    auto lock = LockLayer();
    StopPointLocked(lock);
    Window* window = FindWindowRecord(lock, WindowOfDeviceContext(lock, dc));
    if (window == nullptr) {
        return 0;
    }
    // The surface holds only the visible part of the client area.
    return StretchDibToSurface(window->surface, xDest - window->surfaceOrigin.x, yDest - window->surfaceOrigin.y,
                               destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits, info, usage, rop);
}
