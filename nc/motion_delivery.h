// Motion delivery: FetchNextMotion hands the drivers one motion per call, first from the queues that
// earlier blocks filled (tool-change route, rapid steps, normal-axis moves, wire inclinations, cycle
// points and compensation corners), then from the next NC line; with cutter compensation the motion
// lags one block behind the line read. The block snapshots keep the state of the blocks handed out.
//
// Driver protocol: IndexNcFile (program run from memory), ResetInterpreterState, open the NC file (or
// start the reader plug-in: OpenNcInput), then while g_NcRunState is below 2: FetchNextMotion into the driver's record,
// FinishBlockMotion and the move from its start to its end with its kind. The simulation
// thread and the tool path display take each block through the block step (simulation/block_step.h);
// FetchNcMotion (nc/nc_motion.h) hands the same records out for the tests.
#pragma once
#include "machine_setup/machine/axis_position.h"
#include "nc/interpreter_state.h"  // g_CycleRapidInHole
#include "nc/nc_motion.h"

constexpr int SNAPSHOT_VALUE_COUNT = 23;

// The interpreter state after a block. values: [0..2] arc start direction, [3..5] arc end direction,
// [6] start radius, [7] end radius, [8] sweep, [9] arc length, [10] feed, [11..16] the two further arc
// vectors kept while a coordinate rotation is on, [17..19] tool-axis start and [20..22] its change in
// tool centre mode 2.
struct NcBlockSnapshot {
    int line;
    int kind;
    AxisPosition previous;
    AxisPosition target;
    double centre[3];
    double values[SNAPSHOT_VALUE_COUNT];
    int cutState;
    int secondRotationMode;
    double secondRotationAngle;
    int planeRotationMode;
    double planeRotationAngle;
};
extern NcBlockSnapshot g_BlockSnapshot;                 // the block just saved
extern NcBlockSnapshot g_PreviousBlockSnapshot;         // the one saved before it
extern NcBlockSnapshot g_CompensationSnapshot;          // copy of g_CompensationRecord at the last save
extern NcBlockSnapshot g_PreviousCompensationSnapshot;  // the copy before it

// g_CycleRapidInHole (nc/interpreter_state.h): 1 for a rapid of a canned cycle inside the hole; the
// cut it makes is not marked as made in rapid.
// 1 for a motion taken from the look-ahead queue while compensation is on (a corner move).
extern int g_CornerMotion;
// 1 when the corner just classified is an outer corner.
extern int g_CompensationOuterCorner;
// 1 while the NC data check drives the interpreter: no rapid is split and no gouge is listed.
extern int g_DataCheckRunning;

// Produces at most one motion (see the protocol above) and reads the block into *motion, the
// caller's record (nc/nc_motion.h): what the drivers move is what it holds.
void FetchNextMotion(NcMotion* motion);
// The end-of-block step (FinishBlockPosition) and the block read again into *motion: the move's start,
// end, arc centre and arc vectors in the frame of the move, and its kind (a mirror reverses arcs).
void FinishBlockMotion(NcMotion* motion);
// The block the interpreter holds, read into *motion as FetchNextMotion does: for a driver that put a
// move in place without fetching it (the move tests).
void ReadBlockMotion(NcMotion* motion);
// Reads and interprets lines until a block moves in X, Y or Z or is an arc; 0 at once when the reader
// has no line, else 1.
int ReadUntilMotion();
// Keeps the block state: g_BlockSnapshot to g_PreviousBlockSnapshot, g_CompensationSnapshot to
// g_PreviousCompensationSnapshot, g_CompensationRecord to g_CompensationSnapshot, the state to
// g_BlockSnapshot.
void SaveBlockState();
// The state from g_BlockSnapshot.
void RestorePreviousBlockState();
// The state from g_BlockSnapshot with the positions of g_CompensationSnapshot, and an arc's
// directions, radii, sweep and length from it too (the compensated arc, nc/radius_compensation.h).
void RestoreBlockStateCopy();
// The state from g_PreviousBlockSnapshot with the positions of g_PreviousCompensationSnapshot, and an
// arc's directions, radii, sweep and length from it too.
void RestoreLookaheadState();
// The line counter of the level being read (the main program's or the sub-program level's). A
// sub-program of the program's own text (RUN TYPE MEMORY) counts the file's lines, as an editor that
// follows the run shows them.
int CurrentLineCounter();
// The line a record names ("O1101:3"): in the main program its line; in a sub-program its own line,
// counted from the sub-program's first line (its O line in the program's text, the first line of its
// own file), wherever the sub-program is read from.
int CurrentPlaceLine();
// Sets g_CompensationOuterCorner from the end tangent of the previous element and the start tangent of
// the new one.
void ClassifyCompensationCorner();

// Opens the NC input of a pass over the program: without a reader plug-in the NC file (g_NcFilePath,
// "rb") as g_NcFile, a file left open before closed first, with its folder as g_SubprogramFolder
// (empty when it has none); with one, the plug-in's start (StartNcReadPlugin). 1 when the input is open.
int OpenNcInput();
// Closes the NC input: g_NcFile (cleared) without a reader plug-in, else, when pluginStarted is 1,
// the plug-in's close (CloseNcReadPlugin).
void CloseNcInput(int pluginStarted);
