// Definitions of the interpreter's modal values that the machine setup reads, and the plane selection.
// ResetInterpreterState (nc) and the controller reset write their defaults; a value either of them
// writes carries no initializer here when its start value is zero. A non-zero start value stays
// written here: the interpreter's reset runs once per pass over a program and reads the controller
// settings, so it cannot run at start-up, and these values are read before the first pass.
#include "machine_setup/machine/modal_values.h"

#include <cstdlib>

#include "machine_setup/machine/controller_values.h"

AxisPosition g_NcTargetPosition;
AxisPosition g_NcMoveEnd;
AxisPosition g_RunStartMachinePosition;
double g_HeadTipOffset[3];
double g_ToolLengthOffset;
int g_ToolAxisIndex = 2;
double g_MoveArcCentre[3];
int g_SpindleToolNumber = 0;
AxisPosition g_ActiveWorkOffset = {};
int g_WorkOffsetIndex = 1;
int g_StartWorkOffset = 1;
AxisPosition g_LocalCoordinateShifts[NC_WORK_OFFSET_ENTRIES];
int g_PlaneCode = PLANE_XY;
int g_PlaneAxis1 = 0;
int g_PlaneAxis2 = 1;
int g_PlaneNormalAxis = 2;
int g_MotionKind;
int g_IncrementalMode;
int g_LastGCode;
int g_ToolCentreMode;
int g_ToolLengthCompOn;
int g_PlaneRotationMode;
double g_PlaneRotationAngle;
double g_SecondRotationAngle;
int g_PolarInterpolationOn;
int g_CylindricalInterpolationOn;
int g_RotaryFollowMode;
int g_RotaryFollowState;
int g_RotaryFollowKind;
int g_ReferenceReturnPhase;
int g_MachineCoordinateBlock;
int g_CutCodeState = 1;
int g_LatheModeOn;
RunFlag g_RadiusOffsetAlarm{0};
int g_Rotary1Locked;
int g_Rotary2Locked;
double g_ToolAxisStart[3] = {0.0, 0.0, 1.0};
int g_PlaneSpatialSequence = 0;
double g_SpatialAngleC = 0.0;
double g_RotaryFollowAngles[2];
double g_TiltedPlaneMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
double g_TiltedPlaneInverse[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
double g_TiltedPlaneOrigin[3];
Cycle800Parameters g_Cycle800Parameters = {};
double g_PolarAngleOffset = 0.0;
double g_CylinderLengthPerDegree = 0.0;
int g_CylindricalAxisPlane = 0;
double g_ScalingCentre[3] = {0.1, 0.1, 0.1};
int g_ToolChangeRouteSteps;
int g_ToolChangeRouteCurrentStep;
char* g_ProgramText;
int32_t* g_MemorySubprogramNumbers = nullptr;
char* g_MemorySubprogramNames;
int32_t* g_MemorySubprogramOffsets = nullptr;
int32_t* g_MemorySubprogramLines = nullptr;
int32_t* g_MemorySubprogramLengths = nullptr;
int g_MemorySubprogramCount;
int g_SubprogramDepth;
int g_SubprogramInMemory[MAX_CALL_LEVELS];
int g_SubprogramIndex[MAX_CALL_LEVELS];
int64_t g_SubprogramOffset[MAX_CALL_LEVELS];
int g_SubprogramLineCount[MAX_CALL_LEVELS];
char g_SubprogramCallNames[MAX_CALL_LEVELS][256];
char g_SubprogramFolder[kPathSize];
char g_LastSubprogramPath[kPathSize];
FileTime g_NcExtentsFileTime = {};
int g_HWordNumber = 0;
double g_PendingToolLengthShift = 0;
double g_HeidenhainLengthDelta = 0;
int g_MazakHeadOffsetMode = 0;
int g_PluginToolActive;
int g_KeepPluginTool = 0;

// The program plane XY, ZX or anything else (YZ) is looked up among the machine plane codes: machine
// XY first, then ZX, then YZ; the sign of the matching code gives the sense of the plane.
void SelectPlane()
{
    int magnitude = std::abs(g_PlaneCode);
    if (magnitude != PLANE_XY && magnitude != PLANE_ZX) {
        magnitude = PLANE_YZ;
    }
    if (std::abs(g_PlaneCodes[0]) == magnitude) {
        g_PlaneCode = g_PlaneCodes[0] > 0 ? PLANE_XY : -PLANE_XY;
        g_PlaneAxis1 = 0;
        g_PlaneAxis2 = 1;
        g_PlaneNormalAxis = 2;
    } else if (std::abs(g_PlaneCodes[1]) == magnitude) {
        g_PlaneCode = g_PlaneCodes[1] > 0 ? PLANE_ZX : -PLANE_ZX;
        g_PlaneAxis1 = 2;
        g_PlaneAxis2 = 0;
        g_PlaneNormalAxis = 1;
    } else {
        g_PlaneCode = g_PlaneCodes[2] == magnitude ? PLANE_YZ : -PLANE_YZ;
        g_PlaneAxis1 = 1;
        g_PlaneAxis2 = 2;
        g_PlaneNormalAxis = 0;
    }
}

double SelectRotationAngle(double angleDeg)
{
    const double* angles = g_Cycle800Parameters.values + 3;
    switch (g_Cycle800Parameters.mode) {
    case 27:
    case 125:
    case 155:
    case 39:
    case 167: return angles[0];
    case 57:
    case 185:
    case 45:
    case 173: return angles[2];
    case 30:
    case 158:
    case 54:
    case 182: return angles[1];
    default: return angleDeg;
    }
}
