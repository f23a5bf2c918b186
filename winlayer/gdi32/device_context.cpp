#include "gdi32/device_context.h"

#include <cmath>
#include <vector>

#include "gdi32/stretch_dib.h"
#include "kernel32/threads.h"

namespace winlayer {
namespace {

// Contexts live in reusable slots, so taking one per frame allocates nothing once the pool has
// grown to the number held at once. A handle names its slot and the slot's generation, so a
// released handle stays invalid when the slot is reused.
struct Slot {
    HWND owner = nullptr;
    Surface* surface = nullptr;  // null once detached
    const POINT* origin = nullptr;
    const double* scale = nullptr;
    std::uint32_t generation = 0;
    bool held = false;
};

constexpr std::uintptr_t kHandleTag = 0x40000000;
constexpr std::uintptr_t kIndexBits = 16;
constexpr std::uintptr_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uintptr_t kGenerationMask = 0x3FFF;

// Guarded by the layer lock.
std::vector<Slot>& Slots(const LayerLock&)
{
    // Never destroyed: threads may still use it at exit.
    static std::vector<Slot>& slots = *new std::vector<Slot>;
    return slots;
}

Slot* SlotOf(const LayerLock& lock, HDC dc)
{
    const auto value = reinterpret_cast<std::uintptr_t>(dc);
    if ((value & ~(kIndexMask | (kGenerationMask << kIndexBits))) != kHandleTag) {
        return nullptr;
    }
    const std::size_t index = value & kIndexMask;
    auto& slots = Slots(lock);
    if (index >= slots.size()) {
        return nullptr;
    }
    Slot& slot = slots[index];
    const bool current = slot.held && (slot.generation & kGenerationMask) == ((value >> kIndexBits) & kGenerationMask);
    return current ? &slot : nullptr;
}

}  // namespace

int DevicePixels(int logical, double scale)
{
    return static_cast<int>(std::lround(static_cast<double>(logical) * scale));
}

HDC NewDeviceContext(const LayerLock& lock, HWND owner, Surface& surface, const POINT& origin, const double& scale)
{
    auto& slots = Slots(lock);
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
    slot.owner = owner;
    slot.surface = &surface;
    slot.origin = &origin;
    slot.scale = &scale;
    slot.held = true;
    ++slot.generation;
    return reinterpret_cast<HDC>(kHandleTag | ((slot.generation & kGenerationMask) << kIndexBits) | index);
}

bool ReleaseDeviceContext(const LayerLock& lock, HWND owner, HDC dc)
{
    Slot* slot = SlotOf(lock, dc);
    if (slot == nullptr || slot->owner != owner) {
        return false;
    }
    *slot = Slot{nullptr, nullptr, nullptr, nullptr, slot->generation, false};
    return true;
}

void DetachDeviceContexts(const LayerLock& lock, const Surface& surface)
{
    for (Slot& slot : Slots(lock)) {
        if (slot.surface == &surface) {
            slot.surface = nullptr;
            slot.origin = nullptr;
            slot.scale = nullptr;
        }
    }
}

}  // namespace winlayer

using namespace winlayer;

int WINAPI StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                         int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                         DWORD rop)
{
    auto lock = LockLayer();
    StopPoint(lock);
    const Slot* slot = SlotOf(lock, dc);
    if (slot == nullptr || slot->surface == nullptr) {
        return 0;
    }
    // The surface may hold only part of what the context covers, from its origin on, and in
    // more pixels: the destination's edges are taken to the surface's, and the source stretched
    // straight to them.
    const double scale = *slot->scale;
    const int left = DevicePixels(xDest - slot->origin->x, scale);
    const int top = DevicePixels(yDest - slot->origin->y, scale);
    const int right = DevicePixels(xDest + destWidth - slot->origin->x, scale);
    const int bottom = DevicePixels(yDest + destHeight - slot->origin->y, scale);
    return StretchDibToSurface(*slot->surface, left, top, right - left, bottom - top, xSrc, ySrc, srcWidth, srcHeight,
                               bits, info, usage, rop);
}
