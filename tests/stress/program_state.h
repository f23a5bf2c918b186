// The program's process-wide variables, put back to their state at process start so that
// several runs of the program fit in one test process. The symbol test
// (ProgramCode.DataIsExactlyWhatResetCovers) keeps this list complete.
#pragma once

namespace plasma_stress {

// Every writable variable the program's object code defines, as a fresh process has it.
void ResetProgramState();

// Their names, as the symbol test checks them.
inline constexpr const char* kResetVariables[] = {
    "ClientWidth", "ClientHeight", "OptimalWidth", "OptimalHeight", "MainMenu",
    "RenderThread", "PixelField", "RandomSeed", "MainWindowClass", "MainMessage", "PassVectorBytes",
};

}  // namespace plasma_stress
