// The exact cosine and sine of an axis angle: the quarter turns give exact values, so that a rotary
// axis at 90 degrees leaves no residue in the coordinates it turns.
#include "platform/os/angles.h"

#include <cmath>

void ComputeAxisAngleSinCos(double angleDeg, int directionSign, double* sine, double* cosine)
{
    if (angleDeg == 0.0 || std::fabs(angleDeg) == 360.0) {
        *sine = 0.0;
        *cosine = 1.0;
    } else if (angleDeg == 90.0 || angleDeg == -270.0) {
        *sine = directionSign;
        *cosine = 0.0;
    } else if (angleDeg == -90.0 || angleDeg == 270.0) {
        *sine = -directionSign;
        *cosine = 0.0;
    } else if (std::fabs(angleDeg) == 180.0) {
        *sine = 0.0;
        *cosine = -1.0;
    } else {
        // As angle / 180 * pi, not DegreesToRadians: the rotary axes turn the tool and the work by these
        // values, and the cut follows their last bit.
        double t = directionSign * angleDeg / 180.0 * kPi;
        *sine = std::sin(t);
        *cosine = std::cos(t);
    }
}
