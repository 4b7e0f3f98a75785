// The cut of a mesh tool: a tool given as an STL body (g_ToolBodyFacets) removes the material it
// occupies at the current position. Every tool triangle is placed in the work's frame and crossed
// with the rays of the three families; the crossings of each ray, sorted and cleaned, are read as
// entry/exit pairs of the tool's solid and subtracted from the ray.
//
// The crossing lists are program-wide, one set per family (X-, Y-, Z-rays), made for the grid of
// one work. A list has the layout of a work ray's ends: up to its capacity of values in its slots
// (the family's inline capacity, at most four), beyond that the first slot holds the address of a
// heap array of exactly count values. Between cuts every count is 0 and no heap array is held. The cut runs on the
// simulation thread; the lists are made and released on the user-interface thread only while no
// run is going, a cut whose lists were made for another grid makes them anew first (a failed
// allocation skips the cut and counts as an unstored ray), and they go with the work they were made for.
#pragma once
#include <cstdint>

struct WorkModel;
struct DexelDirectionBlock;

// Most crossings one list holds: a ray crossed more often at one position is not cut there and
// counts as a ray the kernel could not update (g_UnstoredRayCount).
constexpr int MESH_CUT_MAX_CROSSINGS = 10000;

// Per family (0 X-rays, 1 Y-rays, 2 Z-rays): crossings per ray, and the list capacity's slots per ray.
extern int32_t* g_MeshCutCounts[3];
extern double* g_MeshCutSlots[3];

// Cuts the current work (the work of the published direction blocks) with the current tool body
// at g_MachinePosition, inside the blocks' move ranges. Returns 0.
int CutWorkWithMeshTool();

// Adds the crossings of triangle (three points) with the rays of one family to its lists. The
// plane (a, b, c, d) is computed into `plane` when it is still all zero. r is the ray axis, u the
// column axis and v the row axis (0 X, 1 Y, 2 Z); ray i + j * stride is column i and row j.
// Only rays holding at least two ends collect crossings. Returns 0.
int RasteriseTriangleIntoDexels(const double triangle[9], double plane[4], int r, int u, int v, int firstColumn,
                                int lastColumn, int firstRow, int lastRow, int stride, const double* columnCoordinates,
                                const double* rowCoordinates, int capacity, const int32_t* workRayCounts,
                                int32_t* listCounts, double* listSlots);

// The point against the triangle in the plane of the two cross axes (the ray axis takes no part):
// 0 outside; 1, 2, 3 on vertex 0, 1, 2; 4 on edge 0-1, 5 on edge 1-2, 7 inside or on edge 2-0.
// A triangle whose projection has no area gives 0, or 4 or 5 on its edges.
int ClassifyPointAgainstTriangle(const double triangle[9], const double point[3], int rayAxis, int crossAxis1,
                                 int crossAxis2);

// The arc cosine of c in [-1, 1] within 7e-5, for deciding sums of angles away from their thresholds.
double RoughArcCosine(double c);

// Adds value at the end of the list of one ray (count in and out, its `capacity` slots).
void AppendCellCrossing(int capacity, int32_t* count, double* slots, double value);

// Sorts and cleans every list of one family against the work rays' ends.
void ClipBoundaryLists(int rayCount, int capacity, const int32_t* workRayCounts, const double* workRayEnds,
                       int32_t* listCounts, double* listSlots);
// Ascending selection sort.
void SortBoundaryValues(int count, double* values);
// Removes every value equal to the one kept before it from a sorted list; fewer than two values left
// empty the list.
void RemoveRepeatedCrossings(int32_t* count, double* values);

// Subtracts the lists of one family from the work inside the block's move ranges.
void ApplyMeshCutLists(DexelDirectionBlock* block, const int32_t* listCounts, double* listSlots);

// Make the lists for the work's grid (any earlier lists released), empty them, release them.
// AllocateMeshCutLists returns 1, or 0 when the work has no grid or memory runs out (no lists then).
int AllocateMeshCutLists(const WorkModel* work);
void FreeMeshCutLists(const WorkModel* work);
void FreeMeshCutListArrays(const WorkModel* work);
// Releases the lists when they were made for this work (the work is being destroyed).
void ReleaseMeshCutListsOfWork(const WorkModel* work);
// AllocateMeshCutLists for the current work: installed at start-up behind the tool table's call.
int AllocateMeshCutListsForCurrentWork();
