#include "shell/main_window.h"

#include "effect/pixel_field.h"
#include "render/render_thread.h"
#include "resources/command_ids.h"
#include "shell/shell_state.h"

HANDLE RenderThread = NULL;

// The render thread's initial stack commitment; it grows up to the executable's reservation.
const SIZE_T RenderThreadStackCommit = 4096;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        RenderThread = CreateThread(NULL, RenderThreadStackCommit, RenderThreadProc, window, 0, NULL);
        return 0;

    case WM_DESTROY:
        TerminateThread(RenderThread, 0);
        PostQuitMessage(0);
        return 0;

    case WM_SIZE: {
        const DWORD width = LOWORD(lParam);
        const DWORD height = HIWORD(lParam);
        ClientWidth.store(width, std::memory_order_relaxed);
        ClientHeight.store(height, std::memory_order_relaxed);
        // Until start-up has fetched the menu this addresses no menu and changes nothing.
        const bool shownPixelForPixel = width == FieldWidth && height == FieldHeight;
        CheckMenuItem(MainMenu, IDM_OPTIMAL_SIZE, MF_BYCOMMAND | (shownPixelForPixel ? MF_CHECKED : MF_UNCHECKED));
        return DefWindowProcA(window, message, wParam, lParam);
    }

    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            PostMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);

    case WM_COMMAND:
        // The variants of the effect's code have no handling: the plain code is the only one.
        switch (LOWORD(wParam)) {
        case IDM_OPTIMAL_SIZE:
            MoveWindow(window, WindowX, WindowY, OptimalWidth, OptimalHeight, TRUE);
            break;
        case IDM_EXIT:
            PostMessageA(window, WM_CLOSE, 0, 0);
            break;
        }
        return 0;

    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
