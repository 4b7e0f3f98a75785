// Picking in the 3D view: the work point under a pixel (the ray ends of the tri-dexel work projected
// to the screen, the frontmost near the cursor winning), the vice vertices under it, the picked point
// with the NC line that cut it, the pick mark and the measure polyline with its deltas and radii.
// UI thread.
#pragma once
#include <cstdint>
#include "platform/ui/ui_types.h"

struct WorkModel;

// One candidate of a pick.
struct PickHit {
    double point[3];  // model millimetres (through the work's placement when it has one)
    double depth;     // from ProjectToScreen: larger is nearer the eye
    double distance;  // pixel distance from the cursor / g_SceneScale x g_ViewZoom
    int family;       // 0 X rays, 1 Y rays, 2 Z rays (-1 a vice vertex)
    int firstIndex;   // the ray's grid indices within its family
    int secondIndex;
    int rayIndex;  // firstIndex + secondIndex x the family's first grid count
    int endIndex;  // ends 2m and 2m + 1 bound interval m
    int lineTag;   // the NC line that cut the end (0 not cut; negative for a compensation corner)
};

const int PICK_HIT_LIMIT = 10000;  // candidates of one search at most
const int VICE_PICK_HIT_LIMIT = 100;
const int MEASURE_POINT_LIMIT = 10000;  // points of the measure polyline (g_PathPointBuffer)

// Pick mark (UI thread): 2 after a pick (list 28 is rebuilt), 1 once built, 0 removed.
extern int g_PickMarkState;
extern double g_PickedPoint[3];  // model millimetres; its line is g_PickedBlockNumber

// The pick radius in pixels for the current work: 0.7 of the screen spacing of neighbouring rays,
// at least 1 and at most the view's height.
double PickRadiusPixels(const WorkModel* work);
// Every ray end of the current work whose pixel lies within the pick radius of pixel x, y (client
// coordinates), in the order Z, X, Y rays, second index outermost, ends in order; at most
// PICK_HIT_LIMIT. Returns the count; greatestDepth gets the deepest candidate's depth (-99999999 when
// none; none while a run may be cutting the work, IsRunDataReadable). Parts of the grid whose screen
// box lies clear of the cursor are skipped unprojected; the candidates are those of projecting every
// end (PickModelAlongRayEveryEnd, the reference).
int PickModelAlongRay(int x, int y, PickHit* hits, double* greatestDepth);
int PickModelAlongRayEveryEnd(int x, int y, PickHit* hits, double* greatestDepth);
// The vertices of the vice models within 20 pixels of x, y (at most VICE_PICK_HIT_LIMIT).
int PickDisplayedPoints(int x, int y, PickHit* hits, double* greatestDepth);
// The index of the frontmost candidate close to the cursor: the smallest
// sqrt(distance^2 + (greatestDepth - depth)^2), the earlier on a tie; -1 for none. With lock (three
// flags, may be null) only candidates whose locked coordinates equal those of lockPoint compete.
int ChooseNearestHit(const PickHit* hits, int count, double greatestDepth, const int* lock, const double* lockPoint);

// The nearest work surface point under pixel x, y into point (model mm) and, when hit is given, its
// candidate record. Returns 1 on a hit, 0 otherwise.
int PickNearestWorkPoint(int x, int y, double* point, PickHit* hit = nullptr);
// The pick of a left click in the measure, NC-jump and text modes: the work's ray ends, or in the
// measure mode the vice vertices when no work exists or Shift is held over a work with a vice. The
// nearest candidate that passes g_MeasureAxisLock becomes g_PickedPoint with its line (a new point
// only: the mark is rebuilt). Returns 1 when a point passed, else 0.
int PickPathPointAtCursor(int x, int y, int shiftHeld);
// Appends g_PickedPoint to the measure polyline (measure mode) with its deltas, distance and radii,
// and redraws the measure cells on the frame. Nothing without a work and without vice models.
void AddMeasurePoint(WindowHandle frame);
// The radius of the circle through three points: in space (plane -1) or projected on the plane that
// drops X, Y or Z (0, 1, 2); 100000 for collinear or coinciding points.
double MeasureCircleRadius(int plane, const double* p1, const double* p2, const double* p3);

// The left click of the measure mode at g_LastCursorPoint: the pick, the NC row's answer, the measure
// cells and the polyline, and the view repainted at once.
void MeasureAtClick(WindowHandle view, int shiftHeld);
// The left click of the NC-jump mode: the pick, then the NC line that cut the point shown in the NC
// row (blinking; "Not Cut" for an uncut end, "-" for no line) and handed to the open editor.
void JumpToPickedBlock(WindowHandle view, int shiftHeld);
