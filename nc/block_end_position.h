// The block-end stage: the move handed to the drivers (g_NcMoveStart, g_NcMoveEnd, the arc centre of
// the move and the arc vectors) from the block's target through the offsets, the coordinate
// rotations, the OSP rotation and the programmable mirror; and the small geometric routines it shares
// with the block interpreter (rotations, scaled plane coordinates, per-axis scaling).
#pragma once

// Scales value (in/out) of axis 0, 1, 2 about g_ScalingCentre by g_Transforms.scaleFactorP (uniform scaling) or
// g_Transforms.axisScaleFactors[axis], when the axis's "SCALE EFFECT" is on. The caller applies it only while scaling
// is on. Other axis indices leave the value unchanged.
void ScaleAxisValue(int axis, double* value);

// The arc radius R under scaling: multiplied by the size of the factor of the plane's two axes when
// they are equal (an axis whose "SCALE EFFECT" is off has factor 1). Unchanged when scaling is off,
// in a G92 block, or when the two factors differ (a circle scaled so becomes an ellipse, which an arc
// cannot follow: the arc keeps the written radius through the scaled end point).
double ScaleArcRadius(double radius);

// The end-of-block step, once per motion after the motion was produced.
void FinishBlockPosition();

// 1 for the G code of a block that sets the coordinate frame of the blocks after it and moves nothing
// itself: G92, G68, G51.1, G50.1 (kept as 511 and 501), OSP G127.
int IsFrameSettingCode(int code);

// 1 for a block that sets the coordinate frame of the blocks after it and moves nothing itself: G92
// (it places the move end itself), G68, the mirror codes G51.1 and G50.1, OSP G127. Its axis words
// are values of the setting, not a target. 0 while cutter compensation is on: the motion handed out
// is then an element read before.
int IsFrameSettingBlock();

// 1 when the block just fetched moves nothing, so that its drivers run neither the end-of-block step
// nor a move and the tool stays where the last move left it: a frame-setting block, and, while a
// coordinate rotation is on and the block is no reference return, a rapid or linear block without
// axis words or an arc without length.
int IsBlockWithoutMove();

// Adds the head-tip or automatic tool offset to point (at least three doubles) in place.
void AddWorkOffsetsToPoint(double* point);

// Adds to a target (five doubles, in place) the offsets the end-of-block step adds to make the move
// end of it: the head-tip offset with "AUTOMATIC TOOL OFFSET", else the tool length offset on the tool
// axis while length compensation is on outside tool centre mode and no reference return runs; none
// in the OSP head mode.
void AddMoveEndOffsets(double* point);

// Turns point (five or three doubles, by axis index) in place by one rotation level: axes is the
// level's axis triple (first, second, normal), c and s the cosine and sine, centre three doubles in
// the level's order. The first level's axis code decides between rotation about the centre (0) and
// rotation about the origin with the centre added afterwards.
void RotatePointInPlane(double* point, const int* axes, double c, double s, const double* centre);
void RotatePointInPlaneInverse(double* point, const int* axes, double c, double s, const double* centre);

// OSP G11 (g_Transforms.ospRotationState 1, at the end of its block): the rotated system in force; the target and
// the commanded values are taken in it, so the tool stays where it is.
void BeginOspRotation();
// OSP G10 (and a new G11): the rotated system ends; the target and the commanded values are taken in
// the program's system again, the angle and the origin return to 0.
void EndOspRotation();

// OSP rotation (g_Transforms.ospRotationAngle) about an origin (three doubles, by axis index: the G11 shift).
void RotatePointAboutWorkOrigin(double* point, const int* axes, double c, double s, const double* origin);
void RotatePointAboutWorkOriginInverse(double* point, const int* axes, double c, double s, const double* origin);

// out[0..2] = point on the triple's first, second and normal axis; the first two scaled about the
// scaling centre while scaling is on, the block is not a G92 block and the axis's scale effect is on.
void GetScaledPlaneCoordinates(const int* axes, const double* point, double* out);
