// The interpreter's motions as plain records: what each move of the program is (its kind, start, end,
// arc centre, plane, feed, line and tool) and nothing of how a machine makes it, for readers that only
// follow the program's path: the motion tests, the test that holds it against the simulation's path
// (tests/simulation/motion_record_test.cpp) and the motion delivery fuzzer. The drivers do not read it:
// they need the whole block (tool words, modes, coordinate settings, machine-coordinate and tilted-plane
// blocks, the rotary route), so the simulation thread and the tool path display turn each block into
// its machine moves through the block step (simulation/block_step.h), and the NC data check reads the
// interpreter's state after each motion.
#pragma once

// One motion, in the frame of the move motion delivery hands out (program target plus tool-length or
// head-tip offset, turned by the coordinate rotations and reflected by the mirror).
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
