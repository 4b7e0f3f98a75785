// The work's surface as a closed, consistently oriented triangle mesh for an STL file, written
// through the facet writers of stl_writer.h in machine coordinates (opening the file and writing its
// head and trail is the STL save's, stl_work.h). Every grid node takes the material state of the
// Z-ray through it; a grid edge whose two nodes differ is crossed once, where the ray along it
// crosses the surface; each cell joins its crossings into loops, face by face, so that the cell on
// the other side of a face joins them the same way backwards. The faces of the grid box are the
// faces of cells lying just outside the grid: squares wholly in material merge into rectangles.
// Also here: the chaining of the cell kernel's segments (work_surface.h) that the view draws.
#pragma once
#include <cstdint>
#include "work_model/work_model.h"
#include "work_model/work_surface.h"

// Writes the whole surface of the work's current undo level through the facet writers of
// g_MeshOutput (whose stream, format and work-coordinate fields the caller set); sets the output
// transform fields. The walk over the grid's slabs runs on a thread of its own, the cells it finds
// are written in pieces on the pool and the facets reach the stream in large blocks, in the same
// order and bytes for any number of workers. *facetCount is set to the number of facets written.
// Returns 1, or 0 when its work arrays could not be allocated, a write failed or the program was
// asked to end (the surface is then incomplete and the save discards the file).
int ExportWorkMesh(const WorkModel* work, uint32_t* facetCount);
// Turns point by g_MeshOutput.outputRotation (when rotate is set: column form, the inverse of the
// work's rotation) and adds outputTranslation (when translate is set).
void ApplyOutputTransform(int rotate, int translate, double point[3]);

// 1 when the closed intervals of a ray (count ends, ascending) hold the coordinate: a node lying on
// an end is in the material.
bool DoesRayHold(const double* ends, int count, double coordinate);
// Where the surface crosses the grid edge along `axis` from node `node` (indexes along X, Y, Z) to
// the next node, of which the node states put the lower one in material (lowerInside) or the upper
// one: the ray along the edge gives the last exit within the edge (the first entry), so that gaps
// inside the edge are closed over. A ray that shows no such end on the edge disagrees with the
// states there; the crossing then lies on the node where the ray's material ends (the node it
// holds, or the one the states put in material when it holds neither).
double FindEdgeCrossing(const WorkModel* work, int axis, const int node[3], bool lowerInside);

// Corner c of a cell has bit a set when it is the upper node along axis a. Edge 4a + r runs along
// axis a through the corners whose bits along axes a + 1 and a + 2 (mod 3) are r & 1 and r >> 1.
enum { CELL_CORNER_COUNT = 8, CELL_LOOP_EDGES = 12 };
// The loops of one cell: inside has bit c set for a corner in material; fraction[e] is the share of
// crossed edge e that lies in material (read on a face whose four corners alternate, where the
// material joins across the face when the shares add up to more than 2). Each loop lists its crossed
// edges in order, counter-clockwise seen from outside the material; edges receives them loop after
// loop, lengths the length of each. Returns the number of loops.
int TraceCellLoops(unsigned inside, const double fraction[CELL_LOOP_EDGES], int edges[CELL_LOOP_EDGES],
                   int lengths[CELL_LOOP_EDGES]);

// Receives one closed loop of a cell (count >= 3 points, in order) with the attribute byte of the
// ray end each point came from.
typedef void (*SurfaceLoopSink)(void* context, const double (*points)[3], const uint8_t* attributes, int count);
// Chains one cell's segments of the cell kernel into loops and hands each closed loop to sink (the
// view's tessellation). Segments on a face of the grid box that is drawn as such (faceFlags) are
// left out.
// Returns the number of chains given up.
int ChainCellSegments(const int faceFlags[CELL_FACE_COUNT], const FaceSegment* segments, int segmentCount,
                      SurfaceLoopSink sink, void* context);
