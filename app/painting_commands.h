// The frame's commands that mark the surface of the current work with colour: paint all (32789),
// strip the paint (32790), strip pen colours (32820, dialog 219) and the difference painting against
// the basic model (32893, dialog 271). The batch branch of the difference painting is
// difference_paint_command.h's. UI thread.
#pragma once
#include <cstdint>
#include "platform/ui/ui_types.h"

extern int g_ClearPenFlags[15];  // pens 1 to 15 ticked in dialog 219
extern int g_ClearPenSelection;  // 16: every pen; else 0 after the dialog, or the sender's pen (batch)

// Runs command id when it is one of the four painting commands; returns 1 when handled (with the
// command's result in *result: 1 when the work was changed), else 0.
int RunPaintingCommand(WindowHandle frame, int id, intptr_t lParam, intptr_t* result);

// 32789 (paint 1) and 32790 (paint 0). Nothing without a work that holds arrays.
int PaintWholeWorkCommand(WindowHandle frame, int paint);
// 32820. Silent: pen = lParam, 1 to 15 or 16 for every pen (any other pen is refused and reported).
// Otherwise dialog 219 chooses the pens.
int StripPenColoursCommand(WindowHandle frame, intptr_t pen);
// 32893. Without the command line's request dialog 271 must end with OK; the basic model is loaded
// when it does not fit the work, a level is pushed when the undo ring has more than one, and the
// difference is painted and, unless silent, drawn.
int DifferencePaintingCommand(WindowHandle frame);

// The pens one strip takes: selection 16 gives the single entry 16 (every pen at once); a pen 1 to 15
// (batch) itself; 0 every pen whose flag is set, in ascending order. Returns the count in pens.
int ListPensToStrip(const int flags[15], int selection, int pens[15]);

// Dialog 219: a pen's check box or its colour swatch flips the pen; "all" flips every pen with it; OK
// sets g_ClearPenSelection to 16 when all 15 are ticked (result 1); Cancel ends with 0.
intptr_t ClearPenColourDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
// Dialog 271: area, paint colour or pen, keep the parts already coloured, margin and emphasis width;
// OK with the pen chosen refuses a pen number outside 1 to 15 ("Pen No = 1-15", the dialog stays
// open), else stores the settings (result 1); Cancel ends with 0.
intptr_t DifferencePaintDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);

// The command line's paint and strip step (-XPP, -XPC, -XP<n>C, -XPAC): sends 32784 (the work), then
// 32789, 32790 or 32820 with the pen, and clears the requests. Returns 1 when the work was changed
// and its save may follow; 0 when the work could not be loaded or the step was refused (recorded as
// failed in the macro log).
int RunCommandLinePaint();
