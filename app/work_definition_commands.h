// The work definition commands: a box from two corners (32787, dialog 148), a box placed against the
// work coordinate origin (32911, dialog 286) and a cylinder (32896, dialog 278). On OK the new stock is
// built beside the current work and replaces it only once it stands; the control point goes where the
// user chose, the run's start points follow, the view is refitted and everything drawn from the work is
// rebuilt. A stock that cannot be built leaves the current work as it was. UI thread.
#pragma once
#include <cstdint>
#include "platform/ui/ui_types.h"

// The commands; each returns 1 when a new work stands, else 0.
int DefineWorkByTwoPoints(WindowHandle frame);   // 32787
int DefineWorkFromOrigin(WindowHandle frame);    // 32911
int DefineCylinderWork(WindowHandle frame);      // 32896

// The box of 32911 from the reference, size and margins of each axis and the work origin (the
// external offset plus the selected entry): min X, Y, Z then max X, Y, Z. The low margin moves the
// box, its length is size + high margin.
void ComputeOriginBox(double box[6]);

intptr_t TwoPointWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t OriginWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t CylinderWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
