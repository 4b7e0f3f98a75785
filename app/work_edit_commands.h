// The work edit commands: offset of the work's surface (32788, dialog 201), rotation about an axis
// (32826, dialog 280), shift by a vector (32827, dialog 224) and the cut to X, Y, Z limits (32906,
// dialog 216). Rotation and shift change the work's placement, offset and XYZ cut its material; each
// drops a loaded basic model and rebuilds what is drawn from the work. An edit that cannot be carried
// out (no work, a grid beyond the work model's limits, memory or an undo level that cannot be had)
// leaves the work as it was, with a message. UI thread.
#pragma once
#include <cstdint>
#include "platform/ui/ui_types.h"

// The material extent the XYZ-cut dialog shows, in the coordinates it was taken in.
extern double g_WorkExtentMin[3];
extern double g_WorkExtentMax[3];

// The commands; each returns 1 when the work was edited, else 0. 32788 with parameter above 0 offsets
// by the stored distance without the dialog; 32906 with parameter above 0 does nothing; 32826 and
// 32827 use the stored values without their dialogs in silent mode.
int OffsetWorkCommand(WindowHandle frame, intptr_t parameter);
int RotateWorkCommand(WindowHandle frame);
int MoveWorkCommand(WindowHandle frame);
int XyzCutCommand(WindowHandle frame, intptr_t parameter);

// The rotation's new placement: the twelve values (rotation rows, then translation) turned by angle
// degrees about axis (0 X, 1 Y, 2 Z), about the machine axis (inWorkCoordinates 0) or the active work
// coordinate system's, then snapped.
void RotatePlacement(const double placement[12], int axis, double angle, int inWorkCoordinates, double result[12]);

intptr_t OffsetWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t RotateWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t MoveWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t XyzCutDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
