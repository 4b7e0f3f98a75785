// Tilted working planes, table-following work offsets and the small NC routines they share.
#pragma once

// Tilted plane from the three HEIDENHAIN PLANE SPATIAL angles: SPA and SPB in g_RotaryFollowAngles,
// SPC in g_SpatialAngleC; the origin becomes 0.
void BuildSpatialPlane();
// Tilted plane from the last "CYCLE800" call (g_Cycle800Parameters): onto the plane in force when the
// call is additive, else from the identity; a rotation order the table does not know adds no turn.
void BuildCycle800Plane();
// Tool-axis vector from three orientation angles (degrees) by g_OrientationAngleKind; out is left
// alone for an unknown kind.
void ComputeToolAxisVector(const double* angles, double* out);
// Turns the work offsets with the rotary table for the target (five doubles) and the W word number:
// W 1 to 48 write row W + 6, W 55 to 59 rows 2 to 6; any other W changes no row.
void RotateWorkOffsetsWithTable(const double* target, int wNumber);
// Destination work offset row (number - 53) from a source row, a shift and two rotary angles; nothing
// changes when either row is outside the table.
void RotateWorkOffsetByRotaryAngles(int sourceNumber, double shiftX, double shiftY, double shiftZ, double angle1,
                                    double angle2, int destinationNumber);
// Sets every position of the interpreter from the start point (tool centre control switched off).
void SetAllPositionsFromStartPoint();

// DL, DR (g_HeidenhainLengthDelta, g_HeidenhainRadiusDelta, 0 when not given) and S (g_SpindleSpeedWord,
// g_SpindleSpeed) from the rest of a HEIDENHAIN "TOOL CALL" line (NUL-terminated).
void ParseToolDeltas(const char* text);
// The first tool from 1 to the highest tool number that is defined and whose name is the length
// characters of text, ignoring case; 0 when none.
int FindToolByName(const char* text, int length);
// Radius and angle (degrees, 0 to below 360; 0 at the origin) of the point (a, b).
void ComputePolarCoordinates(double a, double b, double* radiusOut, double* angleOut);
// The index just after the last character before position that is no blank or tab (0 at most back).
int SkipBlanksBackward(int position, const char* text);
