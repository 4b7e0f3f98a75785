// NURBS interpolation: the G06.2 (and G132) block reader, the curve it fills and the calls that walk
// the curve span by span (the simulation, the path drawing) or measure it whole (the data check).
#pragma once

constexpr int NURBS_MAX_POINTS = 1000;  // control points a block may hold
constexpr int NURBS_MAX_KNOTS = 1010;   // knots a block may hold
constexpr int NURBS_MAX_ORDER = 16;     // order (degree + 1) at most

extern char g_NurbsKnotLetter;  // 'K' for G06.2, 'Q' for G132 (set by the G code)

// The curve of the last NURBS block (one instance; the driver's thread reads and writes it). The
// arrays exist while g_NurbsAllocated is 1: NURBS_MAX_POINTS control points and weights,
// NURBS_MAX_KNOTS knots.
struct NurbsCurve {
    double* x;
    double* y;
    double* z;
    double* weights;
    double* knots;
};
extern NurbsCurve g_NurbsCurve;
extern int g_NurbsPointCount;  // control points n; 0 when the last block gave no curve
extern int g_NurbsOrder;       // order k (4 unless the block gives P)
extern int g_NurbsKnotCount;   // n + k
extern int g_NurbsAllocated;   // 1 while the curve arrays exist

// Reads a NURBS block from position in g_NcLineBuffer (just after the code) and its continuation lines
// into g_NurbsCurve. NC alarm 110 (and no curve) for an order outside 1 to 16, more control points or
// knots than the arrays hold, a weight of 0 or less, an F text of 80 characters or more, and a block
// cut off by the end of the input.
void ReadNurbsBlock(int position);
// Creates the curve arrays (once); 1 when they exist.
int AllocNurbsBuffers();
// Frees the curve arrays.
void FreeNurbsBuffers();

// The order basis functions that are non-zero on span (those of control points span - order + 1 to
// span) at parameter t into out[0 .. order - 1]; a term over a knot difference of 0 counts as 0.
void ComputeBSplineBasis(int order, int pointCount, const double* knots, int span, double t, double* out);
// The curve point at t on span into position: X to index g_AxisOrderFirst, Y to g_AxisOrderSecond,
// Z to g_AxisOrderNormal (X, Y, Z themselves for the standard axis routing). Position is left alone
// for a span outside the curve or a point whose weighted basis sums to 0.
void EvaluateNurbsPoint(int order, int pointCount, const double* knots, int span, double t, double* position);
// Length of the curve over knots[span] to knots[span + 1], as the sum of ten chords; 0 for a span
// outside the curve.
double MeasureNurbsSpan(int span);
// Length of the whole curve: the spans order - 1 to n - 1 whose knots differ.
double MeasureNurbsLength();
// Control point index (X, Y, Z) into point; 0 when index is outside the curve.
int GetNurbsControlPoint(int index, double* point);
// Applies the coordinate rotation and the mirror to the control points in place.
void TransformNurbsControlPoints();
