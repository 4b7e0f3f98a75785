// Move stepping: the move the block step planned (simulation/block_step.h), every sub-step at its
// position tested against the strokes, cut into the work, held against the cutting-condition limit and
// the interference checks and judged by the stop rules; the steps that must be shown go to the frame
// through the display handshake. Runs on the simulation thread.
#pragma once
#include "simulation/kernel/cut_context.h"

// Outcomes of RunMove.
enum MoveOutcome { MOVE_NEXT_BLOCK = 0, MOVE_END_RUN = 1 };

struct MovePlan;
struct WorkModel;

// The cut and the checks of one sub-step of the move of context (cut_context.h) with the tool at
// g_ToolTipPoint / g_ToolAxisVector, the one
// sequence of a run's sub-steps and of the jog's (app/tool_placement.cpp): the mounted set's
// (CutAndCheckMountedTools) when the spindle cuts with it, else the cut of work followed by the tool,
// holder and head checks of the groups in use. Sub-step k of n of a run (n above 0) also goes to the
// run's watchers (g_RunCutStepHook), marks its machining step as cut, cuts nothing in a canned
// cycle's rapid inside the hole and, in the output-length mode, searches the holder length in place of
// the checks; a jog passes n 0. work null: no work's rays exist (a jog before a work is made): nothing
// is cut and only the heads are checked.
void CutAndCheckSubStep(const CutContext& context, WorkModel* work, int k, int n);

// Plans (PlanBlockMove, simulation/block_step.h) and carries out the move of the block the interpreter
// holds (read by ReadBlockMotion: the move tests put it in place themselves), from g_NcMoveStart to
// g_NcMoveEnd. Where nothing that a cut yields can stop the move or be shown
// before, up to g_CutStepsAhead sub-steps are cut together by the cutting threads and then taken
// through their checks one by one; every result is the one of cutting them one by one.
int RunMove();
// RunMove for the block loop, of the move the block step planned (planned: the BlockStepOutcome of
// TakeBlockStep, not BLOCK_STEP_SETTLED): the sub-steps of the move's last pass may wait, uncut and
// unchecked, for the sub-steps of the following moves (the pass spans moves), when nothing at the
// move's end shows or stops anything. The block loop cuts and checks them (CutWaitingSubSteps) before
// anything that could change what is cut, show the work or read what their checks leave; a move that
// cannot join them does so itself.
int RunMoveInPass(const MovePlan& plan, int planned);
// Cuts the sub-steps waiting in the pass and takes each through its checks (no abort is served).
void CutWaitingSubSteps();
// Whether sub-steps wait for their cut; and whether they do while a value the cut reads (cutting
// on, the work, the spindle tool, the machining step, feed or rapid, ...) has changed since.
int SubStepsWaitForCut();
int SubStepsWaitWithOtherKernelValues();
// 1 (the default): a run's checks see the path between two sub-steps (the tool, neck and holder swept
// against the work, simulation/checks/swept_work_checks.h; the parts along the path,
// simulation/checks/path_part_checks.h); 0: they look at the sub-step positions only (the benchmarks
// compare the two).
extern int g_PathChecksOn;
// Notes the machine position a run starts from as where its first move's path starts (the run's
// start, after the machine position is computed).
void NoteRunStartPosition();
// Sub-steps of a move cut together at most (1: each on its own; tests lower it to split moves). A
// larger pass costs the cutting threads fewer rounds (each ends in a wait for the slowest thread and
// the sums of the volumes) for more memory (the volume terms of a pass): the kernel shortens the
// passes of a tool many rays wide (ChooseCutPassLength), down to 512 sub-steps.
constexpr int CUT_STEPS_AHEAD = 2048;
extern int g_CutStepsAhead;

// Angular positions at which a lathe-type work turning about the tool point at radius is cut per
// sub-step: max(1, ceil(2 pi radius / pitch)); a pitch of 0 gives 1.
int CountTurningPositions(double radius, double pitch);
// The cutting-condition limit of the spindle tool at a sub-step that cut in a feed move of context: the
// removed cross-section g_MoveRemovedVolume / its step length (or, for the rate kinds, feed x section / 60)
// against the first limit value. A stopping kind raises the LIMIT flag and saves the position; a
// logging kind writes a line of the limit log (opening it at the first). Skipped for a step of no
// length, which has no cross-section.
void CheckCuttingLimit(const CutContext& context);
