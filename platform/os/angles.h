// The circle's constant, the conversions between degrees and radians and the exact cosine and sine of
// an axis angle.
#pragma once

constexpr double kPi = 3.14159265358979323846;

// degrees in radians, as degrees * pi / 180 in that order: the order decides the last bit, and the
// stored results depend on it.
inline double DegreesToRadians(double degrees) { return degrees * kPi / 180.0; }
// radians in degrees, as radians * 180 / pi.
inline double RadiansToDegrees(double radians) { return radians * 180.0 / kPi; }

// Cosine and sine of sign x angle (degrees); exact at 0, +-90, +-180, +-270, +-360 degrees.
void ComputeAxisAngleSinCos(double angleDeg, int directionSign, double* sine, double* cosine);
