// The interpreter's modal values that the machine setup reads: the plane, the motion kind, the move
// target and end, the arc centre, the tool length offset, the work offset selection, the tilted plane
// and rotary-following values the kinematics and the machine position use, and the in-memory program
// that the controller reader releases. The interpreter writes them block by block (the driver's thread:
// the simulation thread during a run, otherwise the UI thread) and resets them in
// ResetInterpreterState (nc/interpreter_state.h, which holds the rest of its modal state).
#pragma once
#include <cstdint>
#include "machine_setup/machine/axis_position.h"
#include "machine_setup/machine/gcode_names.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/ui/run_flags.h"

constexpr int NC_WORK_OFFSET_ENTRIES = 201;     // entries of the work offset table (0 external, 1 = G54 ...)
constexpr int MAX_CALL_LEVELS = 4;              // sub-program calls nest at most this deep: one entry per level
const int MEMORY_SUBPROGRAM_SLOTS = 1000;       // entries of each index array
const int MEMORY_SUBPROGRAM_NAMES_SIZE = 5000;  // bytes of the OSP name table

// PlaneCode: the working plane, by the G code that selects it; negative for the same plane seen reversed.
enum PlaneCode { PLANE_XY = GCODE_PLANE_XY, PLANE_ZX = GCODE_PLANE_ZX, PLANE_YZ = GCODE_PLANE_YZ };
// MotionKind: kind of the motion a block or queue hands out. A test "kind > 1" is a test for an arc.
enum MotionKind { MOTION_RAPID = 0, MOTION_LINEAR = 1, MOTION_ARC_CW = 2, MOTION_ARC_CCW = 3, MOTION_NURBS_SPAN = 132 };
// Positions (program coordinates unless noted)
extern AxisPosition g_NcTargetPosition;         // end of the move being built; axis words land here
extern AxisPosition g_NcMoveEnd;                // move end handed to the drivers
extern AxisPosition g_RunStartMachinePosition;  // machine position at the run start (rotary: previous angles
                                                // in rotary-following mode)
extern double g_HeadTipOffset[3];               // tool-tip offset caused by the head angles
extern double g_ToolLengthOffset;               // active tool length offset along g_ToolAxisIndex
extern int g_ToolAxisIndex;                     // axis of the tool length offset (0 X, 1 Y, 2 Z)
extern double g_MoveArcCentre[3];               // arc centre of the move, in the frame of g_NcMoveEnd
                                                // (the block-end stage's g_NcMoveArcCentre)
extern int g_SpindleToolNumber;                 // tool in the spindle (0 for a plug-in tool)

// Work offsets and coordinate shifts
extern AxisPosition g_ActiveWorkOffset;  // external offset + selected entry (+ shifts); G52, G92, G10 L2
extern int g_WorkOffsetIndex;            // selected work offset entry: 0 external alone, 1 G54, ...
extern int g_StartWorkOffset;            // entry selected at reset
// Local coordinate shift (G52) of each work offset entry; the controller reader clears it.
extern AxisPosition g_LocalCoordinateShifts[NC_WORK_OFFSET_ENTRIES];

// Plane
extern int g_PlaneCode;        // PlaneCode: 17, 18, 19; negative for the plane seen reversed
extern int g_PlaneAxis1;       // index of the first plane axis (0 X, 1 Y, 2 Z)
extern int g_PlaneAxis2;       // index of the second plane axis
extern int g_PlaneNormalAxis;  // index of the plane normal

// Modal codes
extern int g_MotionKind;             // MotionKind of the current motion
extern int g_IncrementalMode;        // 1 after G91, 0 after G90; cleared at the end of the input
extern int g_LastGCode;              // GCode just read, decimals folded (G53.1 -> 531, G68.2 -> 682)
extern int g_ToolCentreMode;         // tool centre point mode 0, 1, 2 (2 = tool-vector mode)
extern int g_ToolLengthCompOn;       // 1 while tool length compensation is on
extern int g_PlaneRotationMode;      // in-plane tool-orientation turn: 0, 1, -1 or 2
extern double g_PlaneRotationAngle;  // its angle (radians)
extern double g_SecondRotationAngle;
extern int g_PolarInterpolationOn;
extern int g_CylindricalInterpolationOn;
extern int g_RotaryFollowMode;  // rotary-following coordinates (tilted working plane)
extern int g_RotaryFollowState;
extern int g_RotaryFollowKind;
extern int g_ReferenceReturnPhase;    // 0 none, 1 to the intermediate point, 2 on to the reference point
extern int g_MachineCoordinateBlock;  // 1 when the block's axis words are machine coordinates
extern int g_CutCodeState;            // 1 cutting on, 0 off (controller cut codes)
extern int g_LatheModeOn;             // turning mode (diameter programming of X)
extern RunFlag g_RadiusOffsetAlarm;   // a radius-offset gouge was listed this run
extern int g_Rotary1Locked;           // 1 while rotary 1 is clamped ("ROTARY1 LOCK" code)
extern int g_Rotary2Locked;

// Tool centre point, rotary following and tilted working plane
extern double g_ToolAxisStart[3];       // tool-axis vector at the block start in tool-vector mode
extern int g_PlaneSpatialSequence;      // +1, -1 or 0: solution sequence of a spatial plane definition
extern double g_SpatialAngleC;          // third spatial angle (degrees)
extern double g_RotaryFollowAngles[2];  // rotary angles kept at the switch (degrees)
extern double g_TiltedPlaneMatrix[9];   // tilted plane rotation, row by row (row vector x matrix)
extern double g_TiltedPlaneInverse[9];  // its inverse
extern double g_TiltedPlaneOrigin[3];   // its origin shift (G68.2 X, Y, Z)
// The values of the last SIEMENS "CYCLE800" call, as the call gives them; the tilted plane and the
// rotation-order angle (SelectRotationAngle) are built from them.
struct Cycle800Parameters {
    int firstValue;      // 1: the plane moves the tool (the block counts as a move)
    char name[32];       // the quoted name, NUL-terminated, at most 31 characters
    int thirdDigits[6];  // decimal digits of the third value from the units up; units 1: additive
    int mode;            // rotation order of the angles (BuildCycle800Plane); 0 cancels
    double values[9];    // 0-2 first origin shift, 3-5 angles A, B, C (degrees), 6-8 second shift
    int lastValues[2];
};
extern Cycle800Parameters g_Cycle800Parameters;

// Polar and cylindrical interpolation
extern double g_PolarAngleOffset;
// Length on the cylinder per degree of rotary 2 (radius x pi / 180).
extern double g_CylinderLengthPerDegree;
extern int g_CylindricalAxisPlane;  // axis the cylinder angle moves: 0 X (plane 18), 1 Y

// Coordinate rotation (up to two stacked levels), OSP rotation, mirror image, scaling
// Scaling centre (G51 and its axis words); the controller reader sets it.
extern double g_ScalingCentre[3];

// Motion queues (motion delivery). All empty after a reset.
extern int g_ToolChangeRouteSteps;        // route steps still to be handed out; 0 none pending
extern int g_ToolChangeRouteCurrentStep;  // next route step to hand out

// In-memory program and sub-program call stack (the program index fills them; the reader reads them)
extern char* g_ProgramText;                 // whole-file text of the in-memory program
extern int32_t* g_MemorySubprogramNumbers;  // index arrays, MEMORY_SUBPROGRAM_SLOTS entries
extern char* g_MemorySubprogramNames;       // OSP name table, MEMORY_SUBPROGRAM_NAMES_SIZE bytes
extern int32_t* g_MemorySubprogramOffsets;
extern int32_t* g_MemorySubprogramLines;
extern int32_t* g_MemorySubprogramLengths;
extern int g_MemorySubprogramCount;
extern int g_SubprogramDepth;                        // 0 the main program
extern int g_SubprogramInMemory[MAX_CALL_LEVELS];    // per level (depth - 1): in-memory sub-program
extern int g_SubprogramIndex[MAX_CALL_LEVELS];       // per level: index entry
extern int64_t g_SubprogramOffset[MAX_CALL_LEVELS];  // per level: read offset from the start
extern int g_SubprogramLineCount[MAX_CALL_LEVELS];   // per level: lines read
extern char g_SubprogramCallNames[MAX_CALL_LEVELS][256];
extern char g_SubprogramFolder[kPathSize];
extern char g_LastSubprogramPath[kPathSize];
extern FileTime g_NcExtentsFileTime;  // NC file time last indexed; cleared forces a new index

// Values of the tool length reference, set by the interpreter's H word, G43 / G44 and the dialects.
extern double g_PendingToolLengthShift;  // offset change the drivers have not applied yet
extern int g_HWordNumber;                // H number in effect
extern double g_HeidenhainLengthDelta;   // DL of the last HEIDENHAIN tool call
extern int g_MazakHeadOffsetMode;

// NC plug-in tool state (the interpreter's plug-in calls write it; the tool selection reads it).
extern int g_PluginToolActive;  // 1 while tool 0 holds a plug-in tool
extern int g_KeepPluginTool;    // plug-in tool data of the previous run still count

// Finds the machine plane that the program plane g_PlaneCode lands on (g_PlaneCodes) and sets
// g_PlaneCode to +-17, +-18 or +-19 with g_PlaneAxis1, g_PlaneAxis2 and g_PlaneNormalAxis.
void SelectPlane();
// The CYCLE800 angle that the rotation order of g_Cycle800Parameters keeps about the tool axis: A for
// modes 27, 125, 155, 39, 167, C for 57, 185, 45, 173, B for 30, 158, 54, 182; angleDeg for any other.
double SelectRotationAngle(double angleDeg);
