// Fragment removal: the piece of the work connected to one picked interval is found by a flood fill
// over the intervals of the three ray families (two intervals are connected when a grid node lies on
// both), then that piece, or everything but it, is deleted. The view picks the interval and redraws.
#pragma once
#include <cstdint>
#include "platform/ui/ui_types.h"
#include "work_model/work_model.h"

// Family codes of a fill record (also the family's ray axis): X-, Y-, Z-rays.
enum { FRAGMENT_X_RAYS = 0, FRAGMENT_Y_RAYS = 1, FRAGMENT_Z_RAYS = 2 };

// Results of FloodFillFragment (and RemoveWorkFragment).
enum {
    FRAGMENT_MORE_PIECES = 1,  // some interval stayed unvisited: the work has more than one piece
    FRAGMENT_ONE_PIECE = -1,   // every interval was visited
    FRAGMENT_BAD_START = -2,   // the start record names no interval of the work
    FRAGMENT_ABORTED = -3,     // the abort key was held down
    FRAGMENT_NO_MEMORY = -4,   // RemoveWorkFragment: the marks or the undo level could not be allocated
};

// One interval: its family code, its indexes along the family's first and second cross axes (X-rays
// Y, Z; Y-rays Z, X; Z-rays X, Y), its ray index and its interval index within the ray.
struct FragmentRecord {
    int32_t family;
    int32_t index1, index2;
    int32_t ray;
    int32_t interval;
};

// The fill's working arrays, per family code.
struct FragmentMarks {
    int largest[3];         // most intervals of one ray; ray r owns marks r * largest .. + largest - 1
    uint8_t* marks[3];      // per interval: 0 unvisited, 1 queued, 2 visited and expanded
    int32_t* remaining[3];  // per ray: its intervals not yet queued
    FragmentRecord* stack;  // record 0 holds the start; an interval enters at most once
    int64_t stackRecords;
};

// Allocates the arrays (marks sized in 64 bits). Returns 1, or 0 with nothing kept.
int AllocateFragmentMarks(const WorkModel* work, int largestX, int largestY, int largestZ, int64_t stackRecords,
                          FragmentMarks* marks);
// Every ray's remaining count becomes its interval count, every mark 0.
void ClearFragmentMarks(const WorkModel* work, FragmentMarks* marks);
// Fills from marks->stack[0]: FRAGMENT_MORE_PIECES, FRAGMENT_ONE_PIECE, FRAGMENT_BAD_START (a family,
// cross index, ray index or interval index that names no interval) or FRAGMENT_ABORTED. Advances the
// progress by one per expanded interval.
int FloodFillFragment(const WorkModel* work, FragmentMarks* marks);
// 1 when some interval has mark 0.
int HasUnvisitedIntervals(const WorkModel* work, const FragmentMarks* marks);
// Mode 1 deletes the visited intervals (mark 2), any other mode the unvisited ones (mark 0); the
// display blocks of every deleted interval are marked changed. Returns 1, or 0 when a ray could not be
// stored (memory).
int DeleteMarkedIntervals(WorkModel* work, int mode, const FragmentMarks* marks);
void FreeFragmentMarks(FragmentMarks* marks);

// The fragment command's work-model part: counts the intervals, shows the fill's progress ("Searching
// Unused" for mode 1, "Searching Remain" otherwise), fills from start and, on FRAGMENT_MORE_PIECES,
// pushes an undo level when pushUndoLevel is 1 and deletes (DeleteMarkedIntervals with mode), with
// "Deleting" in status-bar part 0 meanwhile. On
// FRAGMENT_ONE_PIECE shows the "Invalid" box. FRAGMENT_NO_MEMORY comes after a message: nothing is
// deleted when the marks or the undo level could not be allocated; when a ray of the piece could not
// be stored, that ray keeps its intervals and the rest of the piece is deleted. Nothing is deleted for
// the other results. The view copies the pushed level's list names and redraws.
int RemoveWorkFragment(WindowHandle owner, WorkModel* work, const FragmentRecord* start, int mode, int pushUndoLevel);
