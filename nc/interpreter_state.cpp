// Definitions of the interpreter's modal machine state, the plane selection, the rotary shortest-route
// switch and the least-increment rounding. ResetInterpreterState (interpreter_reset.cpp) writes the
// defaults of a pass; a value whose start value is zero carries no initializer here. The few non-zero
// start values stay written here: the reset runs once per pass and reads the controller settings, so
// it cannot run at start-up, and the panels and the data check read these values before any pass.
#include "nc/interpreter_state.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "nc/interpreter_block_state.h"

// Reading and run control
int g_NcRunState;
int g_ProgramStarted = 1;
int g_EorBlock = 0;
int g_NcLineNumber;
int g_BlockLineNumber;
int g_LevelLineNumber;
int g_PickedBlockNumber;
int g_SequenceSearchNumber = -1;
char g_SequenceSearchName[6];
int g_JumpSearchPending;
int g_JumpLine;
char g_JumpLabel[16];
int g_DecimalPointMode;
RunFlag g_StopBlockPending{0};

// Positions
AxisPosition g_NcPreviousPosition = {};
AxisPosition g_NcCommandedPosition;
AxisPosition g_NcMoveStart = {};
AxisPosition g_NcStartPoint;
AxisPosition g_MachineAxisWords;
AxisPosition g_MoveDelta;

// Work offsets and coordinate shifts
AxisPosition g_RunStartWorkOffsets[NC_WORK_OFFSET_ENTRIES] = {};
AxisPosition g_RunStartActiveWorkOffset;
int g_CoordinateShiftState;

// Plane
int g_BlockPlaneCode = PLANE_XY;

// Modal codes
int g_BlockMotionKind = MOTION_RAPID;
int g_MotionKindAfterMachineBlock;
int g_LastMCode = -1;
int g_CommandedToolNumber = -1;
int g_ToolCallNumber = 0;
char g_UnknownToolName[UNKNOWN_TOOL_NAME_SIZE];
int g_ToolChangeInProgress;
int g_CannedCycleCode = GCODE_CYCLE_CANCEL;
int g_DefinedCycleCode = GCODE_CYCLE_CANCEL;
int g_CycleReturnToInitial = 1;
int g_ToolCentreOn;
int g_CoordinateRotationState;
int g_SecondRotationMode;
int g_PolarInterpolationState;
int g_CylindricalInterpolationState;
int g_OffsetApplyMode;
int g_ReferenceReturnKind;
int g_MoveChanged;
int g_AxisWordGiven[AXIS_POSITION_COUNT];
int g_LatheCodeState[2];
int g_OspPlaneOrderCode = 313;
int g_SpindleState;
double g_SpindleSpeed;
double g_FeedValues[2];
int g_SnapshotPerStep;
FILE* g_AlarmListFile;
int g_AlarmListGouges;
int g_RadiusOffsetGouges;
FILE* g_InterferenceReportFile;
RunFlag g_PauseReasonCount{0};
int g_LastRedrawLine;
int g_LastInterference2Line;

// Tool centre point, rotary following and tilted working plane
double g_ToolAxisChange[3];
double g_TiltedPlaneAngles[3];
int g_HeidenhainRotaryWord = 0;
int g_PlaneResetTurn = 0;
int g_OrientationByAngles = 0;
int g_OrientationAngleKind = 0;

// Polar and cylindrical interpolation
double g_OspPolarC = 0.0;
int g_OspG138Active = 0;
double g_CylinderRadius = 0.0;

// Arc geometry and arc words
double g_ArcCentre[3];
double g_ArcStartDirection[3];
double g_ArcEndDirection[3];
double g_ArcNormal[3];
double g_ArcSideDirection[3];
double g_ArcStartRadius;
double g_ArcEndRadius;
double g_ArcRise;
double g_ArcLength;
double g_HeidenhainRadiusDelta = 0;
int g_ArcMirrorPending = 0;
double g_ArcCentreWords[3];
int g_IjkGiven;
int g_ArcRadiusGiven;
int g_ArcDefinitionKind;
double g_IjkAccumulators[3];
double g_WireArcWords[3];
int g_WireTaperMode;
double g_PolarAngle = 0.0;
double g_PolarEndAngle = 0.0;
double g_PolarRadius = 0.0;

// Block values
int g_ToolWordBlock;
int g_LengthOffsetBlock;
int g_EdgeWordBlock;
int g_DwellBlock;
int g_CycleAxisWordSeen;
int g_HeidenhainMachineM;
int g_LocalCoordinateBlock;
int g_DirectionGiven;
int g_PolarBlock;
int g_PolarAngleIncremental;
int g_CircleCentreBlock;
int g_PoleAxes;
int g_PlaneBeforePole;
int g_OrientationAnglesGiven;
int g_OffsetSettingBlock;
int g_OffsetSettingL;
int g_BlockPNumber;

// Canned cycles (the cycle in force: nc/cycle_state.cpp)
int g_DatumCycleLines;

// Spindle-position axis
double g_SpindleAxisPosition;
double g_SpindleAxisCommanded;
double g_SpindleAxisPrevious;

// Motion queues
int g_StepQueueCount;
AxisPosition g_RapidStepQueue[RAPID_STEP_QUEUE_SIZE] = {};
int g_NormalAxisQueueCount;
int g_NormalAxisQueueKinds[NORMAL_AXIS_QUEUE_SIZE] = {};
double g_NormalAxisQueueValues[NORMAL_AXIS_QUEUE_SIZE] = {};
int g_WireTaperQueueCount;
double g_WireTaperQueue[NORMAL_AXIS_QUEUE_SIZE][4] = {};
int g_LookaheadCount;
int g_LookaheadCapacity;
int* g_LookaheadKinds;
double* g_LookaheadValues;
double* g_LookaheadPlaneValues;
double g_LookaheadPoints[LOOKAHEAD_POINT_COUNT][3] = {};
double g_LookaheadArcCentre[3] = {};
int g_QueueReadIndex;

// In-memory program and call stack

namespace {

// 1 when the rotary axis (0 or 1) has a stroke range of at least 360 degrees in stroke-limit set 0.
int RotaryRangeIsFullTurn(int rotary)
{
    const int axis = AXIS_ROTARY1 + rotary;
    const double span = g_StrokeLimits[0].range[2 * axis + 1] - g_StrokeLimits[0].range[2 * axis];
    return span >= 360.0;
}

}  // namespace

void CheckRotaryTurnOver360(int value)
{
    if (RotaryRangeIsFullTurn(0) && !g_Rotary1ShortestSetting) {
        g_Rotary1Shortest = value;
    }
    if (RotaryRangeIsFullTurn(1) && !g_Rotary2ShortestSetting) {
        g_Rotary2Shortest = value;
    }
}

int ToIntegerUnits(double value)
{
    double scaled = 0.0;
    if (value > 0.0) {
        scaled = value * g_InputIncrement + 0.5;
    } else if (value < 0.0) {
        scaled = value * g_InputIncrement - 0.5;
    } else {
        return 0;  // zero and NaN
    }
    if (scaled >= (double)INT_MAX) return INT_MAX;
    if (scaled <= (double)INT_MIN) return INT_MIN;
    return (int)scaled;  // truncation toward zero
}
