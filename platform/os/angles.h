// The circle's constant, the conversions between degrees and radians (and the factors some results
// were made with) and the exact cosine and sine of an axis angle.
#pragma once
#include <cmath>

constexpr double kPi = 3.14159265358979323846;

// degrees in radians, as degrees * pi / 180 in that order: the order decides the last bit, and the
// stored results depend on it.
inline double DegreesToRadians(double degrees) { return degrees * kPi / 180.0; }
// radians in degrees, as radians * 180 / pi.
inline double RadiansToDegrees(double radians) { return radians * 180.0 / kPi; }

// The same conversions by one rounded factor: degrees * kRadiansPerDegree, radians * kDegreesPerRadian
// (and degrees / kDegreesPerRadian). For some angles each gives another last bit than the forms above,
// so code whose results were first made with a factor keeps it, and says beside it why its last bit
// matters (a tool's shape, a rotary target, a placement: what the cut or a saved file follows).
constexpr double kRadiansPerDegree = kPi / 180.0;
constexpr double kDegreesPerRadian = 180.0 / kPi;

// tan of an angle in degrees by the factor, exactly 1 at 45 degrees: the tangent the tool shapes are
// derived with.
inline double TanDegrees(double degrees) { return degrees == 45.0 ? 1.0 : std::tan(degrees * kRadiansPerDegree); }

// Cosine and sine of sign x angle (degrees); exact at 0, +-90, +-180, +-270, +-360 degrees.
void ComputeAxisAngleSinCos(double angleDeg, int directionSign, double* sine, double* cosine);
