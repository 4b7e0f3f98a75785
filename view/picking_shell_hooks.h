// What the view's picks need of the shell: whether an NC program was chosen, the NC file check, the
// jump sound and whether the editor jumps by character position. Installed by the frame when it makes
// the view; a null entry answers 0 or does nothing (tests, batch runs).
#pragma once
#include "platform/ui/ui_types.h"

struct PickingShellHooks {
    int (*ncProgramSelected)();                    // 1 once an NC program was chosen
    int (*checkNcFileExists)(WindowHandle frame);  // 1 when g_NcFilePath can be read (else it says why)
    void (*playJumpSound)();                       // "pi.wav", while sounds are on
    int (*editorJumpsByCharacter)();               // 1 when the editor takes a character offset
};
extern PickingShellHooks g_PickingShellHooks;
