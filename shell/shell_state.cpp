/*
 * Defines the shell's shared state, zero or null at first.
 */
#include "shell/shell_state.h"

std::atomic<DWORD> ClientWidth(0);
std::atomic<DWORD> ClientHeight(0);
int OptimalWidth = 0;
int OptimalHeight = 0;
HMENU MainMenu = NULL;
