// The block step: the block the interpreter just handed out (FetchNextMotion) turned into the machine
// moves of the tool, one way for both drivers that move it: the simulation thread, which cuts the
// moves, and the tool path display (view/tool_path.cpp), which draws them, so that the drawn path is the
// path the run cuts. The step is the block's tool change, the blocks settled before their move
// (coordinate settings, rotations, shifts, tool centre control, polar and cylindrical switches, tilted
// planes), the planning of the move (which blocks move, the rotary route of machine/rotary_route.h, the
// length and the sub-steps) and the position of every sub-step. The run's own work stays with the run:
// the tool panel, the per-step snapshots, the step tools, a refused tool, the rapid check and the
// real-cut display; the cut, the strokes and the checks are the move stepping's (move_stepping.h).
// The NC data check (nc/nc_data_check.cpp) lies below and measures whole moves: it shares the rotary
// route and the move length, and keeps its own tool-change rules.
//
// The driver's thread: the simulation thread during a run, the UI thread for the path drawing, which
// runs only while no run does (CanCompileToolPath); both take the interpreter's and the machine
// position's program-wide values.
#pragma once
#include "machine_setup/machine/axis_position.h"
#include "nc/nc_motion.h"

// Who takes the step: the run, or the path drawing (without the run's own work, see above).
enum BlockDriver { BLOCK_DRIVER_RUN = 0, BLOCK_DRIVER_PATH = 1 };

// What the step makes of a block.
enum BlockStepOutcome {
    BLOCK_STEP_SETTLED = 0,  // settled before its move: the block moves nothing
    BLOCK_STEP_DROPPED = 1,  // planned and not moved: no change, too short, a rapid under "IGNORE G00", or
                             // a tilted plane only taken
    BLOCK_STEP_MOVE = 2,     // the plan holds the move's sub-steps (ComputeStepPosition)
    BLOCK_STEP_NURBS = 3,    // a NURBS block, stepped span by span (CountNurbsSpanSteps, ComputeNurbsStepPosition)
    BLOCK_STEP_END_RUN = 4   // the block ends the run before it moves (a locked rotary axis commanded to
                             // turn: NC alarm 8 or 9, g_RunEnded 1)
};

// A move planned into sub-steps.
struct MovePlan {
    const NcMotion* motion;  // the block the move comes from (the driver's record)
    int toolLoaded;          // 1 when the block's tool change put a tool into the spindle
    int n;                   // sub-steps
    int machineMove;         // planned in machine coordinates
    double increments[5];    // per sub-step: X, Y, Z (program or machine), rotary 1, rotary 2
    double angleStep;        // arcs: sweep per sub-step (radians, negative clockwise)
    double spindleAxisStep;
    AxisPosition start;     // program start (or machine start of a machine-coordinate move)
    AxisPosition end;       // the control point of the move end (program moves)
    int toolAxisFrame;      // tool-centre vector mode: the rotary values follow the tool axis
    double frameAngleStep;  // its turn of the tool axis about the path per sub-step (radians)
    double direction[3];    // its unit path direction of a straight move (none: zero)
};

// The step for the block in *motion, the record FetchNextMotion filled (the program has started and
// the block is not the EOR line): the tool change, the settling before the move (with the block end,
// FinishBlockMotion, which renews the record) and the planning (PlanBlockMove). Returns a
// BlockStepOutcome; *plan is filled for BLOCK_STEP_MOVE and points to *motion, which must outlive it.
int TakeBlockStep(int driver, NcMotion* motion, MovePlan* plan);

// Whether the block changes or pre-selects a tool: a T word, and no tool-change route steps pending.
int BlockChangesTool(const NcMotion& motion);
// Whether the block just fetched is settled before its move by nothing but its end position (no
// coordinate, plane, rotation, tool-centre, polar or cylindrical change, no tool change under way).
int IsPlainMoveBlock(const NcMotion& motion);
// Plans the move of the block in *motion from g_NcMoveStart to g_NcMoveEnd: its rotary route, the blocks
// that move nothing dropped, the control point of its end, locked rotary axes, its length and
// sub-steps (g_StepLength, g_MoveDelta). Returns BLOCK_STEP_DROPPED, _MOVE, _NURBS or _END_RUN. The run
// also sets its rapid check and real-cut display for the move.
int PlanBlockMove(int driver, NcMotion* motion, MovePlan* plan);

// Sub-step k (1..n) of a planned move into g_ControlPoint (and g_ZTurnAngle), the machine position,
// the tool tip and axis; the machine's rotary angles in their axis range as the control point's (a
// whole turn changes neither the tool tip nor the tool axis).
void ComputeStepPosition(const MovePlan& plan, int k);
// The sub-steps of knot span j of the NURBS block, max(1, ceil(span length / g_MovePitch)), with the
// span's length in *length; 0 for a span of no parameter length (it is passed over).
int CountNurbsSpanSteps(int j, double* length);
// Sub-step i of m of NURBS span j: the curve point at an equal parameter step (the last exactly on the
// span's end knot) through the block end into the control point, the machine position, the tool tip
// and axis.
void ComputeNurbsStepPosition(int j, int i, int m);
// The machine position becomes where the next machine-coordinate move is planned from
// (g_RunStartMachinePosition, g_MachineAxisWords): at the start of a pass over the program and after
// each move's sub-steps.
void PlanFromMachinePosition();

// The block that switches polar or cylindrical interpolation on or off (g_PolarInterpolationState or
// g_CylindricalInterpolationState 1 or 2): the interpreter's positions go from one form to the other
// (polar: X a radius and rotary 2 an angle from g_OspPolarC; cylindrical: rotary 2 times
// g_CylinderLengthPerDegree a length on the cylinder), and both states return to 0.
void ConvertPolarOrCylindricalSwitch();

// Sub-steps of a move of length L at the move pitch: max(1, ceil(L / pitch)); a pitch of 0 (no
// subdivision) or below gives 1, and the count is bounded for absurd lengths.
int CountMoveSubSteps(double length, double pitch);
