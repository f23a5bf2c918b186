// The animation loop: frame after frame, as fast as the machine allows.
#ifndef PLASMA_RENDER_THREAD_H
#define PLASMA_RENDER_THREAD_H

#include <windows.h>

// How long the caption's frame rate is measured, in milliseconds; a pass that comes later
// than this after the last update refreshes it.
const int CaptionInterval = 500;

// The render thread's entry; its parameter is the main window. It never returns.
DWORD WINAPI RenderThreadProc(LPVOID window);

#endif
