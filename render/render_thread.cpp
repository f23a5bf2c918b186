#include "render/render_thread.h"

#include "effect/pixel_field.h"
#include "render/caption_text.h"
#include "shell/shell_state.h"

DWORD WINAPI RenderThreadProc(LPVOID parameter)
{
    HWND window = static_cast<HWND>(parameter);
    // One pass less than a whole interval ago, so that the first update comes once the
    // interval has passed.
    DWORD lastUpdateTick = GetTickCount() - 1;
    int frameCount = 0;
    char captionBuffer[WindowTextSize];

    // The field as a bottom-up 32-bit image: its first word is the bottom-left pixel.
    BITMAPINFO image = {};
    image.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    image.bmiHeader.biWidth = FieldWidth;
    image.bmiHeader.biHeight = FieldHeight;
    image.bmiHeader.biPlanes = 1;
    image.bmiHeader.biBitCount = 32;
    image.bmiHeader.biCompression = BI_RGB;

    for (;;) {
        frameCount = frameCount + 1;

        // Taken as a signed difference, the tick counter's wrap does no harm.
        const DWORD now = GetTickCount();
        const int elapsed = static_cast<int>(now - lastUpdateTick);
        if (elapsed > CaptionInterval) {
            const int width = static_cast<int>(ClientWidth.load(std::memory_order_relaxed));
            const int height = static_cast<int>(ClientHeight.load(std::memory_order_relaxed));
            CopyWindowText(FormatCaption(width, height, FrameRate(frameCount, elapsed)), captionBuffer);
            SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(captionBuffer));
            frameCount = 0;
            lastUpdateTick = now;
        }

        FrameStep();

        // The size is read again: it may have changed while the caption was being set.
        const int width = static_cast<int>(ClientWidth.load(std::memory_order_relaxed));
        const int height = static_cast<int>(ClientHeight.load(std::memory_order_relaxed));
        HDC dc = GetDC(window);
        StretchDIBits(dc, 0, 0, width, height, 0, 0, FieldWidth, FieldHeight, PixelField, &image, DIB_RGB_COLORS,
                      SRCCOPY);
        ReleaseDC(window, dc);
    }
}
