// The work definition commands: a box from two corners (32787, dialog 148), a box placed against the
// work coordinate origin (32911, dialog 286) and a cylinder (32896, dialog 278). On OK the new stock is
// built and replaces the current work; the control point goes where the user chose, the run's start
// points follow, the view is refitted and everything drawn from the work is rebuilt. Values no work
// can be made of (a size of 0 or less, an inner diameter not below the outer, a pitch too coarse for
// the stock) are refused with a message saying which, and the current work stays as it was; a stock
// that cannot be built for lack of memory ("Memory over!") leaves no work. UI thread.
#pragma once
#include <cstdint>
#include "platform/ui/ui_types.h"

struct WorkModel;

// The commands; each returns 1 when a new work stands, else 0.
int DefineWorkByTwoPoints(WindowHandle frame);  // 32787
int DefineWorkFromOrigin(WindowHandle frame);   // 32911
int DefineCylinderWork(WindowHandle frame);     // 32896

// Why no work can be made of the values the user gave, in both languages, for a message box or the
// macro log.
struct WorkValueRefusal {
    char english[160];
    char japanese[160];
};
// A box of these corners (min X, Y, Z then max X, Y, Z) at pitch (0: the automatic pitch, chosen
// later, is not looked at): 1 when a work can be made of it, else 0 with the reason (the first axis
// whose maximum is not above its minimum, or a pitch too coarse for the box).
int CheckBoxWorkValues(const double box[6], double pitch, WorkValueRefusal* why);
// A cylinder of this length (either sign) and these diameters at pitch (0 as above): 1 when a work
// can be made of it, else 0 with the reason (a length of 0, an outer diameter of 0 or less, a negative
// inner diameter or one not below the outer, a pitch too coarse for the cylinder).
int CheckCylinderWorkValues(double length, double outerDiameter, double innerDiameter, double pitch,
                            WorkValueRefusal* why);

// A cylinder of the settings' values (g_CylinderValues) or a box of the corners given (the origin box,
// or that of GetInitialSizeBox) at pitch: CheckCylinderWorkValues or CheckBoxWorkValues.
int CheckStockValues(int cylinder, const double box[6], double pitch, WorkValueRefusal* why);

// The box of the two corners the settings and -D hold (g_InitialSizeMinCorner, g_InitialSizeMaxCorner):
// min X, Y, Z then max X, Y, Z.
void GetInitialSizeBox(double box[6]);
// The cylinder of the settings' values at pitch into made, as CreateCylinderWork returns; a negative
// length runs back from the base point (the settings keep what was entered).
int CreateSettingsCylinderWork(WorkModel* made, double pitch);

// The pitches a new stock is built at; put back when its values are refused or it cannot be built.
struct SavedPitches {
    double pitch, setting, move;
};
SavedPitches SavePitches();
void RestorePitches(const SavedPitches& saved);

// The box of 32911 from the reference, size and margins of each axis and the work origin (the
// external offset plus the selected entry): min X, Y, Z then max X, Y, Z. The low margin moves the
// box, its length is size + high margin.
void ComputeOriginBox(double box[6]);

intptr_t TwoPointWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t OriginWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t CylinderWorkDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
