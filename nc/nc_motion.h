// The interpreter's motions as records: what each block hands out (its kind, start, end, arc centre
// and arc geometry, plane, feed, line and tool, and the block's codes and modes that decide how it is
// moved). FetchNextMotion (nc/motion_delivery.h) fills the record of whoever drives the interpreter, and
// FinishBlockMotion renews it after the block end; the drivers (the simulation thread and the tool path
// display through the block step, simulation/block_step.h, and the NC data check) read the block from
// it, and FetchNcMotion hands the same record out for the readers that only follow the program's path:
// the motion tests, the test that holds it against the simulation's path
// (tests/simulation/motion_record_test.cpp) and the motion delivery fuzzer. The record is the driver's
// own (a local of its loop), so the simulation thread and the UI thread never share one.
#pragma once

// One motion, in the frame of the move motion delivery hands out (program target plus tool-length or
// head-tip offset, turned by the coordinate rotations and reflected by the mirror). After
// FetchNextMotion alone, start, end and centre are where the last block end left them and the arc
// vectors are the block's before its block end; FinishBlockMotion gives the move's own. tool is the
// spindle's when the block was handed out (the block step changes the tool after).
struct NcMotion {
    int kind;               // MotionKind: 0 rapid, 1 linear, 2 clockwise arc, 3 counter-clockwise arc,
                            // 132 one NURBS span
    double start[3];        // X, Y, Z where the move starts (mm)
    double end[3];          // X, Y, Z where the move ends (mm)
    double centre[3];       // arc centre X, Y, Z (kinds 2 and 3; 0 otherwise)
    int plane;              // plane code of the move: 17, 18, 19, negative when seen reversed
    double feed;            // feed (mm/min; the rapid feed applies to kind 0)
    int line;               // line number of the block the motion comes from (counted in its level)
    int tool;               // tool number in the spindle
    double rotary[2];       // target angles of rotary axis 1 and 2 (degrees)
    double rotaryStart[2];  // their angles at the start of the move
    int last;               // 1 when nothing follows: the program ended or an NC alarm stopped it
    int alarm;              // NC alarm code set by this call (0 none)
    // The block as the drivers move it.
    int code;                     // G code the block read last, decimals folded (G68.2 -> 682)
    int planeAxes[3];             // first and second axis of the plane and its normal (0 X, 1 Y, 2 Z)
    double sweep;                 // arcs: the angle swept (radians)
    double arcLength;             // arcs: the length in the plane (0 for an arc that moves nothing)
    double arcStartRadius;        // arcs: radius at the start and at the end (they differ by the
    double arcEndRadius;          // tolerance at most)
    double arcStartDirection[3];  // arcs: unit vector from the centre to the start
    int targetChanged;            // 1 when the block's words changed the target
    int machineCoordinates;       // 1 when the block's axis words are machine coordinates
    int referencePhase;           // reference return: 0 none, 1 intermediate point, 2 reference point
    int toolCentreMode;           // tool centre point mode 0, 1, 2 (2 = tool-vector mode)
    double toolAxisChange[3];     // tool-vector mode and wire taper: change of the tool axis over the block
    double planeRotationAngle;    // tool-vector mode: in-plane turn of the tool orientation (radians)
    double secondRotationAngle;   // and the turn it had before (radians)
    int programStarted;           // 1 once the program's start line was read
    int eorBlock;                 // 1 for the end-of-record line (it moves nothing)
    int cannedCycle;              // G code of the canned cycle in effect (80: none)
    int wireTaperMode;            // wire machine taper mode (0 off)
    int rotaryLocked[2];          // 1 while rotary axis 1 / 2 is clamped
    int commandedTool;            // tool the block's T word calls (-1 none)
    int routeSteps;               // tool-change route steps still to be handed out (0 none)
};

// Runs the interpreter until it hands out its next motion or ends, and fills *motion.
// Returns 1 when *motion holds a move: a straight move whose end differs from its start on any axis,
// or an arc with a length (a full circle ends where it starts). Returns 0 when the call handed out no
// move: a line before the program start, an end-of-record line, a block that moves nothing (start and
// end are then both where the tool stays, whatever the modal kind), a block that raised an NC alarm.
// Each move starts where the tool stands, in the coordinate system of its block (a block that sets a
// coordinate system moves nothing, and the moves after it are given in the new one): the moves alone
// are the tool's path, both legs of a reference return included. The reader calls again while
// motion->last is 0. The reader has opened the NC file (or the reader plug-in) and reset the
// interpreter before the first call (see nc/motion_delivery.h).
int FetchNcMotion(NcMotion* motion);
