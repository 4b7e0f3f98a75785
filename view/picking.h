// Picking in the 3D view: the work point under a pixel, the tool-path point under the cursor, the pick
// mark and the measure polyline. Stand-in (picking_standin.cpp) until picking is built: nothing is hit.
#pragma once

// Pick mark (UI thread): 2 after a pick (list 28 is rebuilt), 1 once built, 0 removed.
extern int g_PickMarkState;
extern double g_PickedPoint[3];        // model millimetres

// One ray end near the cursor.
struct PickHit {
    double point[3];     // the end in model coordinates
    double depth;        // larger is nearer to the eye
    double distance;     // pixel distance from the cursor / g_SceneScale * g_ViewZoom
    int family;          // 0 X rays, 1 Y rays, 2 Z rays
    int firstIndex;      // the ray's grid indexes within its family
    int secondIndex;
    int rayIndex;        // firstIndex + secondIndex x the family's first grid count
    int endIndex;        // ends 2m and 2m + 1 bound interval m
    int lineTag;         // the NC line that cut the end (0 not cut)
};

// The nearest work surface point under pixel x, y (client coordinates) into point (model mm), and its
// ray end into hit (may be null). Returns 1 on a hit, 0 otherwise.
int PickNearestWorkPoint(int x, int y, double* point, PickHit* hit);
