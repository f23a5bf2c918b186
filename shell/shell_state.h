// The state the shell shares: the client size (also read by the render thread), the optimal
// window size and the main window's menu.
#ifndef PLASMA_SHELL_STATE_H
#define PLASMA_SHELL_STATE_H

#include <windows.h>

#include <atomic>

// Width and height of the main window's client area, 0 until the first WM_SIZE. The window
// procedure writes them, the render thread reads them; each is one whole 32-bit word.
extern std::atomic<DWORD> ClientWidth;
extern std::atomic<DWORD> ClientHeight;

// Where start-up places the window, and "Optimal Size" places it again.
const int WindowX = 30;
const int WindowY = 30;

// The outer window size whose client area is 256 x 200; set once by start-up.
extern int OptimalWidth;
extern int OptimalHeight;

// The main window's menu bar; null until start-up has shown the window.
extern HMENU MainMenu;

#endif
