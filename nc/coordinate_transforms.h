// The coordinate transforms a program switches on: rotation (up to two stacked levels), OSP rotation,
// mirror image and scaling, in one record with its reset at a run's start.
#pragma once

// The transforms in force. The member initializers are the state of no transform (a cosine of 1,
// factors of 1), which holds before the first reset too.
struct CoordinateTransforms {
    int rotationCount;             // 0 to 2
    double rotationCentres[2][3];  // per level, by axis index as the words give them
    double rotationAngles[2];      // degrees
    int rotationAxisCodes[2];      // 0 about the plane normal, 1 X, 2 Y, 3 Z
    int rotationPlaneAxes[2][3];   // first, second, normal axis of each level
    double rotationSin[2];
    double rotationCos[2] = {1.0, 1.0};
    int ospRotationState;  // 0 off, 1 just commanded, 2 active, 3 cancel pending
    int ospRotationAxes[3] = {0, 1, 2};
    double ospRotationAngle;  // degrees
    double ospRotationCos = 1.0;
    double ospRotationSin;
    double ospRotationShift[3];  // X, Y, Z of OSP G11: the rotated system's origin in the program
    int mirrorOn;
    int mirrorAxes[3];  // 1 when X, Y, Z is mirrored
    double mirrorCentre[3];
    int scalingOn;       // G51 in force
    int scalingUniform;  // 1: one factor (scaleFactorP) for all axes
    double scaleFactorP = 1.0;
    // The per-axis factors of the scaling in force: the controller's "SCALE(X)", "SCALE(Y)", "SCALE(Z)"
    // at every G51, replaced by the I, J, K words of its block; the settings themselves never change.
    double axisScaleFactors[3];
};
extern CoordinateTransforms g_Transforms;

// No transform in force, the per-axis scale factors the controller's, as at a run's start.
void ResetCoordinateTransforms();
