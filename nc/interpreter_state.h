// The interpreter's modal machine state: every program-wide value that the line reader, the block
// interpreter and motion delivery change block by block and that the drivers read after each motion,
// with the reset that sets it up before a run. One driver runs the interpreter at a time (the
// simulation thread during a run, otherwise the UI thread for the path drawing and the data check), so
// every value below is written by that driver's thread. While a run's thread may be cutting, the UI
// thread reads none of them: the rule and its hand-overs are those of platform/ui/run_flags.h. The last
// section holds the shell and view values the interpreter reads and the calls through which it asks
// the shell and the view to follow a run. The values of the block being made that only nc/ reads (the
// arc geometry and words, the axis-word flag, the tool-axis change) are in nc/interpreter_block_state.h:
// the drivers read a block from its motion record (nc/nc_motion.h).
#pragma once
#include <cstdint>
#include <cstdio>

#include "machine_setup/machine/axis_position.h"
#include "machine_setup/machine/modal_values.h"
#include "nc/nc_alarm_record.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/ui/run_flags.h"
#include "platform/ui/ui_types.h"

// NcRunState: every driver loops while g_NcRunState is below NC_RUN_FINISHED.
enum NcRunState {
    NC_RUN_READING = 0,
    NC_RUN_INPUT_ENDED = 1,  // input ended, queued look-ahead motions remain
    NC_RUN_FINISHED = 2
};

// =====================================================================================================
// Reading and run control
extern int g_NcRunState;              // NcRunState
extern int g_ProgramStarted;          // 1 once the first end-of-record line was met (lines before are skipped)
extern int g_NcLineNumber;            // line counter of the main program (alarms, panels, editor jump)
extern int g_BlockLineNumber;         // block being executed, counted in every level; still during look-ahead
extern int g_LevelLineNumber;         // line number of the level being read (in-memory sub-programs)
extern int g_PickedBlockNumber;       // block number of a path point picked in the view
extern int g_SequenceSearchNumber;    // N number searched for (GOTO), -1 no search
extern char g_SequenceSearchName[6];  // OSP sequence name searched for (at most 5 letters and digits)
extern int g_DecimalPointMode;        // DecimalPointMode in force; 1 / 2 record the form of the last word
extern RunFlag g_StopBlockPending;    // 1: the line read ahead for the stop test is delivered next
// A jump (GOTO) whose label is searched for: 1 while the search goes on, the jump's line in its level
// and the label as the alarm names it when the level ends first ("N200").
extern int g_JumpSearchPending;
extern int g_JumpLine;
extern char g_JumpLabel[16];

// =====================================================================================================
// Positions (program coordinates unless noted)
extern AxisPosition g_NcPreviousPosition;   // start of the move being built (kept by the reset)
extern AxisPosition g_NcCommandedPosition;  // values as commanded, before rotation/scaling; base of G91
extern AxisPosition g_NcMoveStart;          // move start handed to the drivers (kept by the reset)
extern AxisPosition g_NcStartPoint;         // start point of the run (or the reader plug-in's)
extern AxisPosition g_MachineAxisWords;     // machine-coordinate axis words and the machine position they give
extern AxisPosition g_MoveDelta;            // per-axis end minus start of the current move

// =====================================================================================================
// Work offsets and coordinate shifts
extern AxisPosition g_RunStartWorkOffsets[NC_WORK_OFFSET_ENTRIES];  // copy of g_WorkOffsets at reset
extern AxisPosition g_RunStartActiveWorkOffset;                     // copy of g_ActiveWorkOffset at reset
// The G92, G52 and datum shifts: g_WorkShifts (nc/work_shifts.h).
extern int g_CoordinateShiftState;  // coordinate-setting block state (1 pending, 2 applied ...)

// =====================================================================================================
// Plane
extern int g_BlockPlaneCode;  // plane code as written in the block (reset: "INITIAL PLANE")

// =====================================================================================================
// Modal codes
extern int g_BlockMotionKind;                // motion kind written in the block
extern int g_MotionKindAfterMachineBlock;    // the modal motion a G53 block moved past as a rapid, 0 none
extern int g_LastMCode;                      // M code of the block, -1 none
extern int g_CommandedToolNumber;            // tool number of the T word, -1 none
extern int g_ToolCallNumber;                 // tool named by a tool call or plug-in path code
constexpr int UNKNOWN_TOOL_NAME_SIZE = 181;  // a longer name is cut (at a character's start)
// The name of a SIEMENS T="name" call that no tool of the table has (the call commands tool 0), as the
// program wrote it, so that the refusal of the tool names it; empty when the commanded tool came
// otherwise.
extern char g_UnknownToolName[UNKNOWN_TOOL_NAME_SIZE];
extern int g_ToolChangeInProgress;     // 1 while a tool change of a mounted set is under way
extern int g_CannedCycleCode;          // active canned cycle GCode, GCODE_CYCLE_CANCEL none
extern int g_DefinedCycleCode;         // HEIDENHAIN "CYCL DEF" cycle for a later call, GCODE_CYCLE_CANCEL none
extern int g_CycleReturnToInitial;     // 1 G98 (initial level), 0 G99 (R level)
extern int g_ToolCentreOn;             // 1 after tool centre control was switched on
extern int g_CoordinateRotationState;  // 0 off, 1 being set in this block, 2 on, 3 cancel requested
extern int g_SecondRotationMode;       // the previous block's values of the two above
extern int g_PolarInterpolationState;
extern int g_CylindricalInterpolationState;       // 1 started, 2 cancel pending
extern int g_OffsetApplyMode;                     // how the move end gets its offsets (0 normal, 1..3 OSP head mode)
extern int g_ReferenceReturnKind;                 // of the block: G27 3, G28/G30 1, G29 2, 0 none
extern int g_AxisWordGiven[AXIS_POSITION_COUNT];  // which axes the block gave
extern int g_LatheCodeState[2];                   // states of the controller's two lathe on / off codes
extern int g_OspPlaneOrderCode;                   // OSP working-plane order code (313)
extern int g_SpindleState;                        // 1 M3, -1 M4, 0 M5
extern double g_SpindleSpeed;                     // spindle speed of the last S word
extern double g_FeedValues[2];                    // [0] feed, [1] arc sweep (radians)
extern int g_SnapshotPerStep;                     // directive "SAVE WORK AT EACH PROCESS" met
extern FILE* g_AlarmListFile;                     // "alarm.txt" (opened by the compensation), none at reset
extern int g_AlarmListGouges;                     // gouges it lists (its look-ahead notes are no alarm), 0 at reset
extern int g_RadiusOffsetGouges;                  // gouges the check found this run, listed or not, 0 at reset
extern FILE* g_InterferenceReportFile;            // interference report of the run, none at reset
extern RunFlag g_PauseReasonCount;                // pause reasons recorded this run
// Line marks of a run that count in the level being read: the simulation thread writes them as it
// shows and reports lines, and a sub-program call or return sets both to the line the new level's
// counter starts from, so that a level's first lines are not taken for lines already handled.
extern int g_LastRedrawLine;         // NC line at which the skip-cutting display last waited
extern int g_LastInterference2Line;  // NC line of the last detailed interference entry head (0 at open)

// =====================================================================================================
// Tool centre point, rotary following and tilted working plane
extern double g_TiltedPlaneAngles[3];  // G68.2 I, J, K angles (degrees)
extern int g_HeidenhainRotaryWord;     // 1 when a HEIDENHAIN block gave a rotary word
extern int g_PlaneResetTurn;           // 1 in a HEIDENHAIN "PLANE RESET TURN" block: the rotary axes turn to 0
extern int g_OrientationByAngles;      // SIEMENS: tool orientation given by angles
extern int g_OrientationAngleKind;     // SIEMENS angle form: 0 ORIEULER, 1 ORIRPY, 2 ORIRPY2

// =====================================================================================================
// Polar and cylindrical interpolation
extern double g_OspPolarC;       // OSP G137 C value
extern int g_OspG138Active;      // OSP G138 in force (X not halved)
extern double g_CylinderRadius;  // G07.1 radius

// =====================================================================================================
// Block values of the block interpreter (cleared at the start of every text block)
extern int g_ToolWordBlock;          // a T word was read
extern int g_LengthOffsetBlock;      // G43 or G44 was read
extern int g_EdgeWordBlock;          // a D word was read (a SIEMENS tool change then keeps its edge)
extern int g_DwellBlock;             // G04 was read
extern int g_CycleAxisWordSeen;      // an axis word or a cycle depth was read
extern int g_HeidenhainMachineM;     // 91 / 92 in a HEIDENHAIN M91 / M92 block
extern int g_LocalCoordinateBlock;   // G52 was read
extern int g_DirectionGiven;         // HEIDENHAIN DR given
extern int g_PolarBlock;             // HEIDENHAIN LP / CP block
extern int g_PolarAngleIncremental;  // HEIDENHAIN IPA given in the polar block
extern int g_CircleCentreBlock;      // HEIDENHAIN CC block
// HEIDENHAIN: the axes the last CC gave (bits 1 X, 2 Y, 4 Z): two of them are the plane of the polar
// moves and arcs about it (CC Y+30 Z+0: arcs in YZ), which such a block uses in place of the working
// plane; the working plane to return to at the next block (0 none).
extern int g_PoleAxes;
extern int g_PlaneBeforePole;
extern int g_OrientationAnglesGiven;  // SIEMENS orientation angles given
// G10 offset setting: set by the G10, L and P words, cleared when the block completes.
extern int g_OffsetSettingBlock;  // G10 was read
extern int g_OffsetSettingL;      // its L number (2: work offset, 20 folded to 2)
extern int g_BlockPNumber;        // the block's P number (G10 entry)

// =====================================================================================================
// Canned cycles
extern int g_CycleRapidInHole;  // 1 while a canned cycle positions at rapid inside the hole
extern int g_DatumCycleLines;   // HEIDENHAIN: CYCL DEF 247 was read and its Q line (Q339) may follow
// The cycle in force itself: g_CannedCycle (nc/cycle_state.h).

// =====================================================================================================
// Coordinate rotation, OSP rotation, mirror image, scaling: g_Transforms (nc/coordinate_transforms.h).

// =====================================================================================================
// Reference-point return: the words in g_ReferenceReturn (nc/reference_return.h).

// =====================================================================================================
// Spindle-position axis ("SPINDLE CONTROL")
extern double g_SpindleAxisPosition;
extern double g_SpindleAxisCommanded;
extern double g_SpindleAxisPrevious;

// =====================================================================================================
// Motion queues (motion delivery). All empty after a reset.
constexpr int RAPID_STEP_QUEUE_SIZE = 10;
constexpr int NORMAL_AXIS_QUEUE_SIZE = 10;
constexpr int LOOKAHEAD_POINT_COUNT = 10;
constexpr int LOOKAHEAD_INITIAL_CAPACITY = 1000;
constexpr int LOOKAHEAD_MAX_CAPACITY = 50000;
extern int g_StepQueueCount;
extern AxisPosition g_RapidStepQueue[RAPID_STEP_QUEUE_SIZE];
extern int g_NormalAxisQueueCount;
extern int g_NormalAxisQueueKinds[NORMAL_AXIS_QUEUE_SIZE];
extern double g_NormalAxisQueueValues[NORMAL_AXIS_QUEUE_SIZE];
extern int g_WireTaperQueueCount;
extern double g_WireTaperQueue[NORMAL_AXIS_QUEUE_SIZE][4];
extern int g_LookaheadCount;
extern int g_LookaheadCapacity;  // entries of the two heap arrays (allocated by the first reset)
extern int* g_LookaheadKinds;
extern double* g_LookaheadValues;
extern double* g_LookaheadPlaneValues;  // per entry the two in-plane values (first, second plane axis)
extern double g_LookaheadPoints[LOOKAHEAD_POINT_COUNT][3];
extern double g_LookaheadArcCentre[3];
extern int g_QueueReadIndex;

// =====================================================================================================
// In-memory program and sub-program call stack (the program index fills them; the reader reads them)
// Per call level: g_CallLevels (nc/subprograms.h).

// =====================================================================================================
// Operations

// Sets up the whole state for a new pass over the program (see nc/interpreter_reset.cpp).
void ResetInterpreterState();

// For each rotary axis whose stroke range in set 0 spans 360 degrees or more, sets its shortest-route
// flag to value, unless the controller's "ROTARYn ROUTE" SHORTEST keeps it on.
void CheckRotaryTurnOver360(int value);

// value x g_InputIncrement rounded half away from zero, truncated to int (0 for 0 and NaN); saturates
// at the int range.
int ToIntegerUnits(double value);

// =====================================================================================================
// The shell and view values the interpreter reads, and the calls through which it asks the shell and
// the view to follow a run: editor follow, status bar, panel drawing, menu checks. The values are
// written by the UI thread (file commands, editor bridge, view options) and by the path drawing; the
// interpreter's thread reads them. Each call goes through a hook of g_InterpreterUiHooks that the shell
// or the view installs at start-up; without a hook the call does nothing (batch runs, tests).

// Shell (written by the UI thread).
extern int g_ActiveReaderPlugin;      // slot 0 to 2 of the reader plug-in for the NC file, -1 none
extern int g_EditorOpen;              // 1 while an external editor shows the NC program
extern int g_EditorFollowsRun;        // 1 when the editor follows sub-program lines as well
extern int g_ReportCheckRunning;      // 1 while the data check for the verification report runs
extern char g_NcFilePath[kPathSize];  // the NC program's path

// View (read or set by the interpreter's thread).
extern int g_ShowWorkCoordinates;           // the measure point cell shows work coordinates
extern int g_ShowExtentsInWorkCoordinates;  // the work extents cells show work coordinates
extern double g_PathToolTipPoint[3];        // tool tip of the path drawing

// Hooks of the calls below; a null entry makes its call do nothing.
struct InterpreterUiHooks {
    void (*editorFollowRunLine)(int editorKind, int lineNumber);
    void (*editorJumpToLine)(int editorKind, int lineNumber, int third);
    void (*beginPanelDraw)(WindowHandle window);
    void (*endPanelDraw)(WindowHandle window);
    void (*drawAxisLabelColumn)();
    void (*drawMeasurePointPanel)();
    void (*drawWorkExtentsPanel)();
    void (*updateMenuChecks)();
};
extern InterpreterUiHooks g_InterpreterUiHooks;  // installed by the shell and the view at start-up

// Moves the external editor to the executed line.
void EditorFollowRunLine(int editorKind, int lineNumber);
// Jumps the external editor to a line.
void EditorJumpToLine(int editorKind, int lineNumber, int third);
// Panel drawing of the view: the axis label column, the measure point and the work extents cells.
void BeginPanelDraw(WindowHandle window);
void EndPanelDraw(WindowHandle window);
void DrawAxisLabelColumn();
void DrawMeasurePointPanel();
void DrawWorkExtentsPanel();
// Shell: sets the menu check marks from the settings.
void UpdateMenuChecks();
