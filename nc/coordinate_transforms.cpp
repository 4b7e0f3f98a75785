// The coordinate transforms record and its reset.
#include "nc/coordinate_transforms.h"

#include "machine_setup/controller/controller_definition.h"

CoordinateTransforms g_Transforms;

void ResetCoordinateTransforms()
{
    g_Transforms = CoordinateTransforms{};
    for (int k = 0; k < 3; ++k) g_Transforms.axisScaleFactors[k] = g_ScaleFactor[k];
}
