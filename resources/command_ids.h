// Command identifiers of the main menu, shared by the resource script and the program.
#ifndef PLASMA_COMMAND_IDS_H
#define PLASMA_COMMAND_IDS_H

#define IDR_MAINMENU 100

#define IDM_CPU 32000
#define IDM_CPU_OPTIMIZED 32001
#define IDM_MMX 32002
#define IDM_OPTIMAL_SIZE 32003
#define IDM_EXIT 32004
#define IDM_MMX_OPTIMIZED 32005

#endif
