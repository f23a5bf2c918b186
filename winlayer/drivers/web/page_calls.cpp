/*
 * Carries each message to the page's JavaScript in two halves. The Show functions pack their
 * arguments into integers or a heap copy of the text and queue one of the OnPage functions, which
 * runs on the browser's main thread and calls a method of Module.plasmaPage. The copy belongs to
 * the queued function, which deletes it after use, since the caller's own string may be gone by
 * then.
 */
#include "drivers/web/page_calls.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstdint>
#include <cstring>

namespace winlayer::page {
namespace {

// Text that travels to the main thread: owned by the queued call, freed once shown.
char* CopyForPage(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    // The extra byte is the terminator, by which UTF8ToString finds the end.
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void LookOnPage(char* json)
{
    // EM_ASM runs at once on this thread and UTF8ToString makes a JavaScript string of the bytes,
    // so the copy can be deleted right after.
    EM_ASM({ Module.plasmaPage.look(JSON.parse(UTF8ToString($0))); }, json);
    delete[] json;
}

void TitleOnPage(char* text)
{
    EM_ASM({ Module.plasmaPage.title(UTF8ToString($0)); }, text);
    delete[] text;
}

void MenuOnPage(char* json)
{
    EM_ASM({ Module.plasmaPage.menu(JSON.parse(UTF8ToString($0))); }, json);
    delete[] json;
}

void TrackingOnPage(int active, int barEntry, int popupOpen, int popupItem)
{
    EM_ASM({ Module.plasmaPage.tracking($0 != 0, $1, $2 != 0, $3); }, active, barEntry, popupOpen, popupItem);
}

void PlacementOnPage(int x, int y, int width, int height, int barTop, int left, int top, int right, int bottom,
                     int caption)
{
    EM_ASM({ Module.plasmaPage.placement($0, $1, $2, $3, $4, $5, $6, $7, $8, $9); }, x, y, width, height, barTop, left,
           top, right, bottom, caption);
}

void WindowOnPage(int visible, int minimized)
{
    EM_ASM({ Module.plasmaPage.shown($0 != 0, $1 != 0); }, visible, minimized);
}

void DestroyedOnPage()
{
    EM_ASM({ Module.plasmaPage.destroyed(); });
}

}  // namespace

void ShowLook(const std::string& json)
{
    // The signature constant must match the parameters of the function behind the cast: VI is no
    // result and one 32-bit argument, here the text's pointer.
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, reinterpret_cast<void*>(LookOnPage), CopyForPage(json));
}

void ShowTitle(const std::string& utf8)
{
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, reinterpret_cast<void*>(TitleOnPage),
                                                CopyForPage(utf8));
}

void ShowMenu(const std::string& json)
{
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, reinterpret_cast<void*>(MenuOnPage), CopyForPage(json));
}

void ShowMenuTracking(const MenuTracking& tracking)
{
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VIIII, reinterpret_cast<void*>(TrackingOnPage),
                                                tracking.active ? 1 : 0, tracking.barEntry, tracking.popupOpen ? 1 : 0,
                                                tracking.popupItem);
}

void ShowPlacement(const Placement& placement)
{
    // Relative to the frame, which the page draws around the menu bar and the client area.
    const RECT& frame = placement.frame;
    const RECT& client = placement.client;
    // For a frame from 100, 50 to 500, 350 with a client area starting at 108, 100, this sends x
    // 100, y 50, width 400, height 300, left 8 and top 50.
    emscripten_async_run_in_main_runtime_thread(
        EM_FUNC_SIG_VIIIIIIIIII, reinterpret_cast<void*>(PlacementOnPage), static_cast<int>(frame.left),
        static_cast<int>(frame.top), static_cast<int>(frame.right - frame.left),
        static_cast<int>(frame.bottom - frame.top), static_cast<int>(placement.shown.top - frame.top),
        static_cast<int>(client.left - frame.left), static_cast<int>(client.top - frame.top),
        static_cast<int>(client.right - frame.left), static_cast<int>(client.bottom - frame.top), kCaptionHeight);
    // Queued second, so the page has the new rectangles before it shows or hides the window.
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VII, reinterpret_cast<void*>(WindowOnPage),
                                                placement.visible ? 1 : 0, placement.minimized ? 1 : 0);
}

void ShowDestroyed()
{
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_V, reinterpret_cast<void*>(DestroyedOnPage));
}

}  // namespace winlayer::page
