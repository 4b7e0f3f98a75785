// Works defined directly: the automatic choice of the work pitch from the pitch table, box and
// cylinder (tube) works built in a WorkModel, and moving a defined work in the machine frame.
// Loading works from files is in work_files.h.
#pragma once
#include "work_model/work_model.h"

enum { AUTO_PITCH_TABLE_SIZE = 23 };
// The work pitches the automatic choice tries, smallest first (millimetres).
extern const double g_AutoPitchTable[AUTO_PITCH_TABLE_SIZE];

// Result of CreateCylinderWork besides the grid and allocation codes: a radius that is negative or
// not finite, or an inner radius above the outer one (nothing allocated, nodeCountX 0).
enum { WORK_CREATE_BAD_RADIUS = -110 };

// The smallest move pitch above 0 (millimetres), the finest work pitch of the automatic choice: a finer
// step cuts nothing more and only multiplies a run's steps (a move pitch of 0 makes every move one step).
constexpr double MIN_MOVE_PITCH = 0.001;
// 1 when pitch is a move pitch a run can use: 0, or finite and at least MIN_MOVE_PITCH (NaN fails).
int IsMovePitchAcceptable(double pitch);
// The move pitch that follows workPitch: g_AutoMovePitchFactor times it, raised to MIN_MOVE_PITCH.
double ChooseAutoMovePitch(double workPitch);

// 1 when pitch can be a work's dexel pitch: above 0 and finite (NaN fails).
int IsWorkPitchAcceptable(double pitch);
// The one way the work pitch is set: an acceptable pitch becomes the pitch in effect (g_WorkPitch) and
// the one requested (g_WorkPitchSetting); 1 then. 0 for any other pitch, both left as they were, so
// that the caller refuses it in its own words.
int SetWorkPitch(double pitch);
// The same for the requested pitch alone (a dialog's pitch, which the next work takes): the pitch in
// effect stays the current work's.
int SetRequestedWorkPitch(double pitch);
// Puts back the pair a caller saved before trying a new work (also a pitch of 0: none set yet), so
// that a refused definition leaves the pitches as they were.
void RestoreWorkPitch(double pitch, double setting);

// The pitch the next work takes from the pitch settings: with g_AutoWorkPitch 1 the first table pitch
// whose grid over the initial stock box stays within g_AutoPitchCells (else g_WorkPitchSetting), raised
// to g_MinimumWorkPitch when set; else g_WorkPitchSetting. Sets it by SetWorkPitch (and g_MovePitch when
// g_AutoMovePitch is 1, by ChooseAutoMovePitch) and returns it; a pitch SetWorkPitch refuses (only an
// endless minimum gives one) is returned unset, for the caller's checks to refuse.
double ChooseAutoWorkPitch();

// The nodes of a grid over extent at pitch: the whole cells when extent is a whole number of pitches
// within a millionth of the pitch, else one more, plus one. 1 with *nodes set, or WORK_GRID_BAD_PITCH
// (pitch not positive and finite), WORK_GRID_BAD_NODE_COUNT (fewer than two nodes: an extent that is
// not positive, or within a millionth of the pitch of 0), WORK_GRID_TOO_LARGE (beyond 32-bit counts).
// The box and cylinder works take their node counts from it.
int CountWorkGridNodes(double extent, double pitch, int32_t* nodes);

// Builds a box work; box is min X, Y, Z then max X, Y, Z; placement is the rotation rows then the
// translation. Every ray holds one interval [min, max] along its axis (empty in a last node layer
// that lies beyond the box). Returns 1, or a negative code with nodeCountX 0: WORK_GRID_* for a box
// or pitch that gives no grid (an extent that is not positive, a pitch that is not positive and
// finite, a grid too large for 32-bit counts), or the code of AllocateWorkModelArrays. Arrays the
// record held before are released first.
int CreateBoxWork(WorkModel* work, const double box[6], const double placement[12], double pitch);
// CreateBoxWork with the identity placement.
int CreateBoxWorkIdentity(WorkModel* work, const double box[6], double pitch);
// Builds a cylinder (tube when innerRadius > 0) along axis (0 X, 1 Y, 2 Z) from start over
// length, with the identity placement; the axis passes through node ceil(outerRadius / pitch) of
// both cross axes. Returns 0, or a negative code with nodeCountX 0 (as CreateBoxWork, and
// WORK_CREATE_BAD_RADIUS).
int CreateCylinderWork(WorkModel* work, const double start[3], int axis, double length, double outerRadius,
                       double innerRadius, double pitch);
// Moves the work by offset in the machine frame: translation, inverse translation and the corners
// of every undo level. The caller recomputes hasPlacement (UpdateWorkHasPlacement).
void MoveWork(WorkModel* work, const double offset[3]);
