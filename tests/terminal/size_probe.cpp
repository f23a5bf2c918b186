// A program of the tests' own for the displays: one window whose caption says at once what size
// its client area has and how many WM_SIZE messages it has had ("80x44 #2"), so that a test sees
// each change of size the moment the program takes it, and every one it should not have had.
// Space adds " ok" to the caption once the program has handled every message before it;
// Escape closes the window and ends the program with exit code 0.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

int sizesSeen = 0;
char caption[64] = "";

void ShowCaption(HWND window) { SetWindowTextA(window, caption); }

LRESULT CALLBACK ProbeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        ++sizesSeen;
        std::snprintf(caption, sizeof caption, "%ux%u #%d", static_cast<unsigned>(LOWORD(lParam)),
                      static_cast<unsigned>(HIWORD(lParam)), sizesSeen);
        ShowCaption(window);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) {
            std::snprintf(caption + std::strlen(caption), sizeof caption - std::strlen(caption), " ok");
            ShowCaption(window);
        } else if (wParam == VK_ESCAPE) {
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ProbeProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "SizeProbe";
    if (RegisterClassExA(&windowClass) == 0) {
        return 1;
    }
    HWND window = CreateWindowExA(0, "SizeProbe", "probe", WS_OVERLAPPEDWINDOW, 30, 30, 264, 226, nullptr, nullptr,
                                  instance, nullptr);
    if (window == nullptr) {
        return 1;
    }
    ShowWindow(window, show);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
