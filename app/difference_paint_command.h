// The difference painting as the command line asks for it (-XD): the frame's command 32893 without its
// dialog, and the automation's edit step that loads the work, paints and lets the save follow. The
// dialog and the menu's painting commands are the painting commands' own.
#pragma once
#include "platform/ui/ui_types.h"

// Result of the last 32893 of the command line: 1 painted, 0 not done (UI thread writes, the
// automation thread reads it after its send returned).
extern int g_DifferencePaintResult;

// 32893 with g_CmdDifference set: loads the basic model from g_BasicModelPath when there is none or it
// lies on another grid than the current work's, pushes an undo level when the undo ring has more than
// one, and paints the difference with the difference settings. Nothing is drawn (batch). Returns 1
// when painted, 0 when the basic model could not be loaded or the painting was not done.
int PaintDifferenceForCommand(WindowHandle frame);

// The automation's difference edit: sends 32784 (the command-line work), then 32893, and clears both
// requests. Returns 1 when the work was painted and its save may follow; 0 when the work could not be
// loaded or the painting was not done (recorded as failed in the macro log).
int RunCommandLineDifference();
