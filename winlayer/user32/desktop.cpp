#include "user32/desktop.h"

namespace winlayer {

Desktop& TheDesktop(const LayerLock&)
{
    static Desktop& desktop = *new Desktop;  // never destroyed: threads may still use it at exit
    return desktop;
}

std::uintptr_t NewHandleValue(const LayerLock& lock)
{
    Desktop& desktop = TheDesktop(lock);
    desktop.nextHandle += 4;
    return desktop.nextHandle;
}

Window* FindWindowRecord(const LayerLock& lock, HWND handle)
{
    auto& windows = TheDesktop(lock).windows;
    auto found = windows.find(handle);
    return found == windows.end() ? nullptr : found->second.get();
}

}  // namespace winlayer
