// The program's entry: the window class, the one window, the menu's initial state and the
// message loop.
#include <windows.h>

#include <cstring>

#include "effect/pixel_field.h"
#include "resources/command_ids.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"

WNDCLASSEXA MainWindowClass;
MSG MainMessage;

// COLOR_BTNSHADOW + 1: the system-colour brush of the class background.
HBRUSH const BackgroundBrush = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNSHADOW + 1));

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    HINSTANCE instance = GetModuleHandleA(NULL);

    std::memset(&MainWindowClass, 0, sizeof MainWindowClass);
    MainWindowClass.cbSize = sizeof MainWindowClass;
    MainWindowClass.style = CS_HREDRAW | CS_VREDRAW;
    MainWindowClass.lpfnWndProc = MainWndProc;
    MainWindowClass.hInstance = instance;
    MainWindowClass.hbrBackground = BackgroundBrush;
    MainWindowClass.lpszMenuName = MAKEINTRESOURCE(IDR_MAINMENU);
    MainWindowClass.lpszClassName = "ZorvaClass";
    RegisterClassExA(&MainWindowClass);

    // A sizable frame with a caption and a one-line menu bar around the image's own size.
    OptimalWidth = 2 * GetSystemMetrics(SM_CXFRAME) + FieldWidth;
    OptimalHeight = 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) +
                    FieldHeight;

    HWND window = CreateWindowExA(0, "ZorvaClass", "HelloWords", WS_OVERLAPPEDWINDOW, WindowX, WindowY, OptimalWidth,
                                  OptimalHeight, NULL, NULL, instance, NULL);
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);

    // The window was created at the optimal size, and its first WM_SIZE came before the menu
    // was known, so the mark is set here without looking at the size.
    MainMenu = GetMenu(window);
    CheckMenuItem(MainMenu, IDM_OPTIMAL_SIZE, MF_BYCOMMAND | MF_CHECKED);
    CheckMenuItem(MainMenu, IDM_CPU, MF_BYCOMMAND | MF_CHECKED);
    EnableMenuItem(MainMenu, IDM_CPU, MF_BYCOMMAND | MF_DISABLED);
    EnableMenuItem(MainMenu, IDM_CPU_OPTIMIZED, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
    EnableMenuItem(MainMenu, IDM_MMX_OPTIMIZED, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
    EnableMenuItem(MainMenu, IDM_MMX, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);

    while (GetMessageA(&MainMessage, NULL, 0, 0)) {
        TranslateMessage(&MainMessage);
        DispatchMessageA(&MainMessage);
    }
    ExitProcess(0);
}
