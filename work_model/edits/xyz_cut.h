// The XYZ-value cut: the work trimmed to a box given by its smallest and largest X, Y and Z, or the box
// removed from it. The box is brought into the work's own frame; while it stays axis-aligned there the
// rays are cut by plain comparisons, otherwise each ray is clipped against the box's six face planes.
#pragma once
#include "work_model/stl/stl_import_placement.h"
#include "work_model/work_model.h"

// The cut's values, set by its dialog (UI thread).
extern double g_XyzCutMinCorner[3];  // box corners X, Y, Z as typed
extern double g_XyzCutMaxCorner[3];
extern int g_XyzCutRemoveInside;  // 1: remove the box; 0: keep only the box
// Per face (min X, max X, min Y, max Y, min Z, max Z): 1 when the face lies inside the material's
// extent on its side, in the coordinates the box was typed in. A face pair with neither flag set
// cannot cut the material and is not tested on the plane path; without the dialog set all six to 1.
extern int g_XyzCutSideFlags[6];
extern int g_CutWorkRotated;  // 1 when the work's rotation is not the identity (GetWorkTransformFlags)

// A face plane a x + b y + c z + d = 0 in the work's frame, (a, b, c) a unit vector.
struct XyzCutPlane {
    double a, b, c, d;
};

// g_CutWorkRotated = 1 unless the work's rotation is exactly the identity.
void GetWorkTransformFlags(const WorkModel* work);
// The six face planes (min X, max X, min Y, max Y, min Z, max Z; the two faces of an axis share its
// direction) of the box in the work's frame. Corners typed in work coordinates (frame's
// inWorkCoordinates) pass through the active work coordinate system first; machine coordinates do not.
void BuildWorkTransform(const WorkModel* work, const double minCorner[3], const double maxCorner[3],
                        const ImportFrame* frame, XyzCutPlane planes[6]);
// Cuts every ray of the three families by the box (keep or remove by g_XyzCutRemoveInside). frame is
// the active work coordinate system and whether the corners are in work coordinates; rotaryActive is
// g_CutRotaryActive (machine_setup). New ends at the faces get attribute 0 and value 0. Returns 1, or
// 0 when a ray could not be stored (it would pass DEXEL_MAX_ENDS ends, or memory ran out): that ray is
// left as it was. The command pushes an undo level first and marks every display block.
int CutWorkByXyzValues(WorkModel* work, const double minCorner[3], const double maxCorner[3], const ImportFrame* frame,
                       int rotaryActive);
