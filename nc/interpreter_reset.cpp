// ResetInterpreterState: sets the whole modal machine state up for a new pass over the NC program,
// from the controller's start modes, the control point and the active work offset.
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/ui/shell_services.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/settings/command_line_values.h"
#include "nc/interpreter_block_state.h"
#include "platform/ui/repaint_requests.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/tools/tool_profile.h"
#include "machine_setup/machine/work_coordinates.h"
#include "nc/interpreter_state.h"
#include "nc/block_state.h"
#include "nc/compensation_state.h"
#include "nc/coordinate_transforms.h"
#include "nc/cycle_state.h"
#include "nc/dialect_keywords.h"
#include "nc/nc_line_reader.h"
#include "nc/pass_memories.h"
#include "nc/radius_compensation.h"
#include "nc/reader_plugin.h"
#include "nc/reference_return.h"
#include "nc/subprogram_calls.h"
#include "nc/unread_text.h"
#include "nc/work_shifts.h"
#include "machine_setup/tools/tool_length_reference.h"
#include "machine_setup/machine/inverse_kinematics.h"
#include "nc/nc_words.h"

namespace {

// Plane rotation modes, motion queues, arc geometry, block values and searches.
void ClearWorkingValues()
{
    g_PlaneRotationMode = 0;
    g_PlaneRotationAngle = 0.0;
    g_SecondRotationMode = 0;
    g_SecondRotationAngle = 0.0;
    g_CoordinateRotationState = 0;

    // The motion queues and the tool change route: empty.
    g_ToolChangeRouteSteps = 0;
    g_ToolChangeRouteCurrentStep = 0;
    g_StepQueueCount = 0;
    g_NormalAxisQueueCount = 0;
    g_WireTaperQueueCount = 0;
    g_LookaheadCount = 0;
    g_QueueReadIndex = 0;

    for (int k = 0; k < 3; ++k) {
        g_ArcCentre[k] = g_ArcStartDirection[k] = g_ArcEndDirection[k] = 0.0;
        g_ArcNormal[k] = g_ArcSideDirection[k] = g_ArcCentreWords[k] = 0.0;
        g_IjkAccumulators[k] = g_WireArcWords[k] = 0.0;
        g_TiltedPlaneOrigin[k] = g_TiltedPlaneAngles[k] = 0.0;
        g_MoveArcCentre[k] = 0.0;
    }
    g_ArcStartRadius = g_ArcEndRadius = g_ArcRise = g_ArcLength = 0.0;
    g_IjkGiven = g_ArcRadiusGiven = 0;
    g_ArcDefinitionKind = 0;
    g_RotaryFollowAngles[0] = g_RotaryFollowAngles[1] = 0.0;

    // Block values (every block clears them too; a pass cut short must not leave them set).
    g_ToolWordBlock = g_LengthOffsetBlock = g_EdgeWordBlock = g_DwellBlock = g_CycleAxisWordSeen = 0;
    g_HeidenhainMachineM = g_LocalCoordinateBlock = 0;
    g_DirectionGiven = g_PolarBlock = g_PolarAngleIncremental = g_CircleCentreBlock = g_OrientationAnglesGiven = 0;
    g_PoleAxes = g_PlaneBeforePole = 0;
    g_OffsetSettingBlock = g_OffsetSettingL = g_BlockPNumber = 0;
    // The SIEMENS tool orientation of an earlier run does not carry into this one.
    for (int k = 0; k < 3; ++k) g_OrientationAngles[k] = g_OrientationVector[k] = 0.0;
    g_OrientationNormalValue = 0.0;
    g_OrientationAngleKind = 0;

    g_OvertravelAxis = -1;
    g_CommandedToolNumber = -1;
    g_UnknownToolName[0] = '\0';
    g_SequenceSearchNumber = -1;
    g_SequenceSearchName[0] = '\0';
    g_JumpSearchPending = 0;
    g_JumpLabel[0] = '\0';
    std::memset(g_LocalCoordinateShifts, 0, sizeof g_LocalCoordinateShifts);
    g_MoveDelta = AxisPosition{};
}

// The values a pass changes that would otherwise carry into the next one: each starts from the
// controller's setting or the machine's state at rest, so that a program cuts the same whatever ran
// before it.
void ResetValuesOfLastPass()
{
    g_Rotary1Locked = g_Rotary2Locked = 0;
    g_LatheModeOn = g_MachineLathe ? 1 : 0;
    g_MazakHeadOffsetMode = 0;
    g_HWordNumber = 0;
    g_PendingToolLengthShift = 0.0;
    g_HeidenhainLengthDelta = g_HeidenhainRadiusDelta = 0.0;
    g_OspG138Active = 0;
    g_OspPolarC = g_CylinderRadius = 0.0;
    g_SpindleAxisPosition = g_SpindleAxisCommanded = g_SpindleAxisPrevious = 0.0;
    // No tilted plane is in force at a program's start (a CYCLE800 that adds to the plane in force adds
    // to none).
    for (int k = 0; k < 9; ++k) g_TiltedPlaneMatrix[k] = g_TiltedPlaneInverse[k] = k % 4 == 0 ? 1.0 : 0.0;
    g_SpatialAngleC = 0.0;
    g_PlaneSpatialSequence = 0;
    g_OrientationByAngles = 0;
    g_RotarySolutionMemory = 0;
}

// Tool 0 of the tool table becomes undefined (unless the NC tool plug-in gave it).
void ClearPluginToolSlot()
{
    if (g_ToolArrayCapacity <= 0) return;
    if (g_ToolTable) g_ToolTable[0].type = TOOL_UNKNOWN;
    if (g_ToolPenTable) g_ToolPenTable[0] = -1;
    if (g_ToolLengths) g_ToolLengths[0] = TOOL_PLUGIN_LENGTH_MARKER;
    if (g_ArborTable) g_ArborTable[0].used = 0;
    if (g_ToolLengthTable) g_ToolLengthTable[0].kind = LENGTH_NONE;
}

// Reading counters and the modal codes whose start values come from nowhere else.
void ResetReadingAndModes()
{
    g_NcRunState = NC_RUN_READING;
    g_NcLineNumber = 0;
    g_BlockLineNumber = 0;
    g_LevelLineNumber = 0;
    g_PickedBlockNumber = 0;
    g_NcAlarmCode = 0;
    g_NcAlarmChar = 0;
    g_NcAlarmColumn = 0;
    StoreRunFlag(g_StopBlockPending, 0);
    ResetNcFileLines();  // the pass reads its files from their start
    g_MotionKind = MOTION_RAPID;
    g_MotionKindAfterMachineBlock = MOTION_RAPID;
    g_IncrementalMode = 0;
    g_ToolChangeInProgress = 0;
    g_CycleReturnToInitial = g_CycleReturnInitial;
    g_ToolCentreOn = 0;
    g_ToolLengthCompOn = 0;
    g_ToolLengthOffset = 0.0;
    g_PolarInterpolationOn = g_PolarInterpolationState = 0;
    g_CylindricalInterpolationOn = g_CylindricalInterpolationState = 0;
    g_RotaryFollowMode = g_RotaryFollowState = g_RotaryFollowKind = 0;
    g_OffsetApplyMode = 0;
    g_ReferenceReturnKind = g_ReferenceReturnPhase = 0;
    g_CoordinateShiftState = 0;
    g_MachineCoordinateBlock = 0;
    g_MoveChanged = 0;
    std::memset(g_AxisWordGiven, 0, sizeof g_AxisWordGiven);
    g_LatheCodeState[0] = g_LatheCodeState[1] = 0;
    g_SpindleState = 0;
    g_SpindleSpeed = 0.0;
    g_FeedValues[0] = 0.0;
}

// Every program position starts at the control point; the machine position is the control
// point plus the active work offset plus the tool length difference.
void StartPositionsFromControlPoint()
{
    g_NcStartPoint = g_ControlPoint;
    g_NcMoveEnd = g_ControlPoint;
    g_NcTargetPosition = g_ControlPoint;
    g_NcCommandedPosition = g_ControlPoint;
    AxisPosition machine;
    for (int a = 0; a < AXIS_POSITION_COUNT; ++a) {
        machine.axis[a] = g_ControlPoint.axis[a] + g_ActiveWorkOffset.axis[a];
    }
    const double d = g_ToolLength - g_CurrentToolLength;
    if (g_ToolDirectionTilted) {
        for (int a = 0; a < 3; ++a) machine.axis[a] += d * g_ToolDirection[a];
    } else {
        machine.axis[AXIS_Z] += d;
    }
    g_MachinePosition = machine;
    g_RunStartMachinePosition = machine;
    g_MachineAxisWords = machine;
}

// The look-ahead arrays are allocated by the first reset and kept.
void AllocateLookaheadArrays()
{
    if (g_LookaheadKinds != nullptr && g_LookaheadValues != nullptr && g_LookaheadPlaneValues != nullptr) return;
    std::free(g_LookaheadKinds);
    std::free(g_LookaheadValues);
    std::free(g_LookaheadPlaneValues);
    g_LookaheadKinds = (int*)std::calloc(LOOKAHEAD_INITIAL_CAPACITY, sizeof(int));
    g_LookaheadValues = (double*)std::calloc(LOOKAHEAD_INITIAL_CAPACITY, sizeof(double));
    g_LookaheadPlaneValues = (double*)std::calloc(2 * LOOKAHEAD_INITIAL_CAPACITY, sizeof(double));
    const int allocated = g_LookaheadKinds && g_LookaheadValues && g_LookaheadPlaneValues;
    g_LookaheadCapacity = allocated ? LOOKAHEAD_INITIAL_CAPACITY : 0;
}

}  // namespace

void ResetInterpreterState()
{
    RestorePassMemories();  // what the last pass wrote into the controller's memories, unless put back
    ResetBlockState();      // word memories (modal feed, compensation side ...) start clean in every run
    ClearUnreadTexts();     // what a run steps over unread is that run's
    g_HeadTipOffset[0] = g_HeadTipOffset[1] = g_HeadTipOffset[2] = 0.0;
    ClearNcToolPluginCallMemory();
    g_PlaneCode = g_InitialPlane;
    g_BlockPlaneCode = g_InitialPlane;
    CloseSubprogramFiles();  // levels a pass left open (an alarm or an abort inside a sub-program)
    g_LastGCode = 0;
    if (g_DialectHeidenhain) CheckRotaryTurnOver360(0);
    SelectPlane();
    g_OspPlaneOrderCode = 313;
    g_ToolCentreMode = g_ToolCentreModeAtStart;
    g_CutCodeState = g_CuttingOnAtStart;
    ResetReadingAndModes();
    ClearWorkingValues();
    ResetValuesOfLastPass();
    // The records of the last run's state: its cycle (the peck returns the controller's), its rotation,
    // mirror and scaling, its cutter compensation, its reference-point return words.
    ResetCannedCycle();
    ResetCoordinateTransforms();
    ResetCutterCompensation();
    ResetReferenceReturn();
    g_RebuildAxisTriad = 1;

    ApplyCurrentWorkOffset();
    g_StartWorkOffset = g_WorkOffsetIndex;
    std::memcpy(g_RunStartWorkOffsets, g_WorkOffsets, sizeof g_RunStartWorkOffsets);
    g_RunStartActiveWorkOffset = g_ActiveWorkOffset;
    ResetWorkShifts();  // after the run's work offset is applied: the datum base
    g_SnapshotPerStep = 0;
    if (!g_FileToolsFromPlugin) ClearPluginToolSlot();
    if (!g_KeepPluginTool) g_PluginToolActive = 0;
    g_DefinedCycleCode = GCODE_CYCLE_CANCEL;
    g_CannedCycleCode = GCODE_CYCLE_CANCEL;
    g_DatumCycleLines = 0;
    g_DecimalPointMode = g_DecimalPointSetting;
    g_ProgramStarted = (g_EndOfRecordChar == ' ' || g_ActiveReaderPlugin >= 0) ? 1 : 0;

    StartPositionsFromControlPoint();
    for (int k = 0; k < 3; ++k) g_ToolAxisStart[k] = g_ToolAxisChange[k] = 0.0;
    if (g_MachineWire) g_WireTaperMode = 0;
    g_InterferenceReportFile = nullptr;
    // A list a run left open (an aborted run does not reach its end) is closed, not dropped.
    if (g_AlarmListFile != nullptr) std::fclose(g_AlarmListFile);
    g_AlarmListFile = nullptr;
    g_AlarmListGouges = 0;
    g_RadiusOffsetGouges = 0;
    g_ReversedArcCount = 0;
    StoreRunFlag(g_PauseReasonCount, 0);
    StoreRunFlag(g_RadiusOffsetAlarm, 0);

    if (g_AutoLengthOffset || g_AutomaticToolOffset) ComputeToolLengthReference();
    if ((g_MachineLathe || g_DialectMazak) && g_AutomaticToolOffset && g_Rotary1Letter == 'B') {
        ComputeHeadTipOffset(g_ControlPoint.axis[AXIS_ROTARY1] + g_ActiveWorkOffset.axis[AXIS_ROTARY1]);
    }
    if (g_AutomaticToolOffset) {
        g_NcTargetPosition.axis[AXIS_X] -= g_HeadTipOffset[0];
        g_NcTargetPosition.axis[AXIS_Z] -= g_HeadTipOffset[2];
        g_NcCommandedPosition.axis[AXIS_X] = g_NcTargetPosition.axis[AXIS_X];
        g_NcCommandedPosition.axis[AXIS_Z] = g_NcTargetPosition.axis[AXIS_Z];
    }
    // FANUC-A offsets act on the controller's length axis: the normal axis of the routed G17 plane.
    if (g_LengthOffsetType == 1) {
        g_ToolAxisIndex = g_PlaneNormalAxis;
    } else if (g_LengthOffsetType == 2) {
        g_ToolAxisIndex = AXIS_Z;
    } else {
        g_ToolAxisIndex = g_AxisOrderNormal;
    }
    AllocateLookaheadArrays();
    if (LoadRunFlag(g_RunMode) > RUN_IDLE) UpdateStatusBar();
}
