#include <cctype>

#include "user32/windows_internal.h"

namespace winlayer {

std::string ClassKey(const char* name)
{
    std::string key(name);
    for (char& c : key) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return key;
}

}  // namespace winlayer

using namespace winlayer;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    // Class atoms, menu names given as strings and extra bytes are not needed by the program;
    // a class that asks for them is refused rather than half served.
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpfnWndProc == nullptr ||
        windowClass->lpszClassName == nullptr || IS_INTRESOURCE(windowClass->lpszClassName) ||
        (windowClass->lpszMenuName != nullptr && !IS_INTRESOURCE(windowClass->lpszMenuName)) ||
        windowClass->cbClsExtra != 0 || windowClass->cbWndExtra != 0) {
        return 0;
    }
    auto lock = LockLayer();
    StopPoint(lock);
    auto& classes = TheDesktop(lock).classes;
    const std::string key = ClassKey(windowClass->lpszClassName);
    if (classes.contains(key)) {
        return 0;
    }
    auto record = std::make_shared<WindowClass>();
    record->name = windowClass->lpszClassName;
    record->style = windowClass->style;
    record->procedure = windowClass->lpfnWndProc;
    record->instance = windowClass->hInstance;
    record->background = windowClass->hbrBackground;
    record->menuResource = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(windowClass->lpszMenuName));
    classes.emplace(key, std::move(record));
    return static_cast<ATOM>(0xC000 + classes.size());
}
