// Head interference: the machine heads HEAD, HEAD1 and HEAD2, each a triangle mesh moving with the
// machine axes, tested against the current work (through its rays), the vices, the three tables and
// the basic models (triangle against triangle). The checks at the current machine position raise the
// head's pair flags; the twins at a given position serve the holder-length search and, in the
// output-length mode, report the first hit as an interference code instead.
#pragma once
#include <cstdint>

#include "machine_setup/machine/axis_position.h"

// Test the head at g_MachinePosition and its rotary angles; raise one flag per target touched (a
// target is tested only when its pair setting is above 0). Return 0.
int CheckHeadInterference();
int CheckHead1Interference();
int CheckHead2Interference();

// The same with position (X, Y, Z and both rotary angles) in place of the machine position. They set
// g_LastInterferenceCode to 0 first; with g_OutputLengthCheckAll on and g_ArborCheck 1 (OUTPUT) the
// first hit goes into g_LastInterferenceCode as head x 10 + target (1, 2, 3 the work found on its Z-,
// X-, Y-rays, 4 VICE, 5 TABLE, 6 TABLE1, 7 TABLE2, 8 BASIC of one model, 9 of several) and the call
// returns without raising a flag; otherwise they raise flags as the plain checks do. Return 0.
int CheckHeadInterferenceAt(const AxisPosition* position);
int CheckHead1InterferenceAt(const AxisPosition* position);
int CheckHead2InterferenceAt(const AxisPosition* position);

// 1 when the triangle (three points in the work's frame) meets the material of one ray of the family
// along rayAxis in the column range along columnAxis and the row range along rowAxis (axes 0 X, 1 Y,
// 2 Z): ray i + j * rowStride at column coordinate columnCoordinates[i] and row coordinate
// rowCoordinates[j], with the family's inline capacity, ray counts and ends. The crossing must lie
// more than kContactDepth inside an interval (simulation/kernel/contact_depth.h): a triangle on the
// material's surface only touches it. plane (a, b, c, d) is computed into when it is still all zero and read otherwise, so
// the three families of one triangle compute it once. A triangle parallel to the rays is not found.
int IntersectTriangleWithDexelGrid(const double triangle[9], double plane[4], int rayAxis, int columnAxis, int rowAxis,
                                   int firstColumn, int lastColumn, int firstRow, int lastRow, int rowStride,
                                   const double* columnCoordinates, const double* rowCoordinates, int capacity,
                                   const int32_t* counts, const double* ends);
