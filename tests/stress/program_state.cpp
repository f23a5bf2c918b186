#include "program_state.h"

#include <windows.h>

#include <cstring>

#include "effect/pixel_field.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"

// Start-up's records, defined in shell/startup.cpp; it fills both before using them.
extern WNDCLASSEXA MainWindowClass;
extern MSG MainMessage;

namespace plasma_stress {

void ResetProgramState()
{
    ClientWidth.store(0);
    ClientHeight.store(0);
    OptimalWidth = 0;
    OptimalHeight = 0;
    MainMenu = nullptr;
    RenderThread = nullptr;
    std::memset(PixelField, 0, sizeof PixelField);
    RandomSeed = 0;
    // PassVectorBytes stays: chosen from the processor at the start, and the program never
    // changes it.
    std::memset(&MainWindowClass, 0, sizeof MainWindowClass);
    std::memset(&MainMessage, 0, sizeof MainMessage);
}

}  // namespace plasma_stress
