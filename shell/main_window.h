// The main window's procedure.
#ifndef PLASMA_MAIN_WINDOW_H
#define PLASMA_MAIN_WINDOW_H

#include <windows.h>

// The render thread, started on WM_CREATE and terminated on WM_DESTROY.
extern HANDLE RenderThread;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
