// The cutting kernel: one position of the current tool removes the material it occupies from the
// three ray families of the current work, with the cut's colour and line tag on every new end, the
// removed volume, the changed display blocks marked and the LENGTH, CHIP, TAPER and ARBOR checks.
//
// The call chain of a cut, from the move stepping (simulation/move_stepping.cpp) down to one ray:
//   CutWorkAlongMove (one position) or CutWorkAtPositions (consecutive positions of a move), cutting.cpp
//   -> PreparePosition, ComputeColumnRanges, NarrowRangesToGrid (cut_position.cpp): the tip and axis in
//      the work frame, the points on the axis, the node ranges of the rays each family can lose; for
//      the positions cut together, the rows narrowed to those their body may change before any is cut
//      (open_rays.h: NarrowRangesToOpenRays, on the summaries and the rays' ends)
//   -> SweepToolThroughDexelGrid / SweepToolThroughDexelGridAtPositions (sweep_rounds.cpp): the rows
//      of the three families dealt out in runs to the cutting threads (RunCutTasks, cut_thread_pool.h);
//      a rapid's position is swept first without cutting, to learn whether it enters the material or
//      only touches it (contact_depth.h: g_BodyContactProbe)
//   -> SweepRow (sweep_row.cpp), which hands the rows across a ball's, flat's or vertical tool's axis to
//      SweepRowAcrossAxis and the Z-rows under a ball along +Z to SweepZRowUnderBall: the rays the
//      summaries (ray_summaries.h, summary_bit_tests.h) and the padded chords (row_narrowing.h) leave
//      open, each cut by its tool's cut: CutBall, CutFlat (ball_flat_cuts.h), the general tools' queue
//      (general_cuts.h, chord_lanes.h), CutTSlot, CutRadiusMill, CutHollowCorner (special_tool_cuts.h).
//      In a sweep of several positions, the rows across the axis of a ball or flat tool and the Z-rows
//      under a ball along +Z are cut at all the positions that reach them together (SweepRowAtRun,
//      SweepZRowAtRun in sweep_row_runs.h): a ray's end that consecutive positions move is carried
//      beside the row and stored once, and every other cut of a ray is the row's own
//   -> the ray intersections (cut_ray_intersections.h; the torus in torus_intersections.cpp and, many
//      rays at once, torus_lanes.cpp) and the subtraction of the ray's candidates (ray_subtraction.h),
//      which marks the display blocks (block_marks.h) and runs the checks (cut_checks.h)
// and then, on the calling thread, the neck sections and holder steps (cut_sections.h).
//
// Threads: the thread that calls the kernel (the simulation thread, a jog, a test) holds the work for
// the whole call. A sweep hands its tasks to RunCutTasks and takes part as worker 0; every worker cuts
// whole rows, so each ray is cut by one thread, with a scratch of its own (sweep_scratch.h) and the
// position's values in thread-local copies (thread_position.h), and writes only its rays, their
// summary entries and its scratch. Each family's volumes are summed in ray order (by the round's last
// tasks, or as the rows are cut on one thread), and RunCutTasks returns once every task has run (the
// hand-over back to the caller), which then merges the scratches' marks, checks and unstored rays:
// every result is the same for any thread count.
// Between sweeps the pool's threads wait on its round counter and touch no data; they end with the
// work they cut (ReleaseCuttingDataOfWork, installed at start-up as g_WorkDestroyHook), when a cut
// comes for another work, or at exit.
#pragma once
#include <cstdint>

#include "machine_setup/tools/tool_table.h"
#include "simulation/kernel/cut_context.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/work_model.h"

// Stops the cutting threads serving work and frees the mesh-cut lists made for it: the program
// installs it as g_WorkDestroyHook at start-up. Without it they are released when a cut comes for
// another work (the summaries, scratches and lists check the work they were made for) or at exit.
void ReleaseCuttingDataOfWork(const WorkModel* work);
// Frees the working lists the cuts of a run made (the threads' scratches, the sweeps' terms and
// per-position values, the summaries of the rays), keeping the cutting threads: the next cut makes
// them again. A run ends with it, so that what follows (a save, another run) has that memory. Only
// while no cut is in progress, on the thread that cuts.
void ReleaseCutWorkingLists();

// Machining steps of the run (g_MachineStepCount, g_StepCutMarks): the interpreter keeps them with
// its stop blocks; the kernel marks each step that removed material.
#include "nc/stop_blocks.h"

// The kernel's per-move state of one ray family, hung on its DexelDirectionBlock (block->sweep).
// Points are in the block's own axis order: cross axis 1, cross axis 2, ray axis. Written by the
// thread that cuts. The ranges and results lead, in the first 32 bytes: between its sweeps a run of
// positions reads and writes just those of every position, and finds them together.
struct DexelSweepState {
    int32_t rangeLow1, rangeHigh1;  // node indices along cross axis 1 of the rays to visit
    int32_t rangeLow2, rangeHigh2;  // the same along cross axis 2
    int32_t sectionIndex;           // neck section (0..2) or holder step being stamped
    int32_t removedEndCount;        // ends of the pieces removed by the current stamp (2 per piece)
    double removedVolume;           // volume removed from this family by the current stamp
    double basePoint[3];            // the tool tip; while sections are stamped, the section base
    double cornerCentrePoint[3];    // tip + n x cornerCentreHeight
    double cornerBasePoint[3];      // tip + n x corner-base height
    double sideStartPoint[3];       // tip + n x side-start height
    double sideEndPoint[3];         // tip + n x side-end height
    double shankBasePoint[3];       // tip + n x cutting length (only with a shank)
    double axisVector[3];           // the unit tool axis n
    // 1 while the sweep only probes the tool body's contact (contact_depth.h): it changes no ray and
    // notes instead what the body meets. Set by the calling thread between sweeps.
    int32_t contactProbe = 0;
};

// Inputs the caller sets while stepping through a move (see SetCutColourAndTag), which
// CurrentCutContext() takes as the cut's colour and tag: g_CutColour (both bytes, current_tool.h) is
// the attribute of new ends, g_CutLineTag their value.
extern int32_t g_CutLineTag[2];  // NC line number (negated for compensation corners), twice

// Results of one call; the caller zeroes g_MoveRemovedVolume and clears the flags first.
extern double g_MoveRemovedVolume;  // volume removed by the sub-step (mm^3)
extern int g_CutInMove;             // 1 when the sub-step removed material

// Run values of the kernel, kept over the calls until ClearCutRunValues (the start of a run). A ray
// whose new list would hold more ends than a ray may (DEXEL_MAX_ENDS), or whose storage cannot be
// obtained, keeps its old list: the data stays valid, but material stays where the tool passed.
extern int g_UnstoredRayCount;          // rays the kernel could not update
extern int32_t g_FirstUnstoredRayLine;  // g_CutLineTag[0] (the NC line) of the first of them, 0 none
void ClearCutRunValues();
// A cut that could not get the memory it needed (a ray's new storage, the list a volume waits in,
// the kernel's working arrays): no ray is left half edited (a ray keeps its old list or takes its whole
// new one), the cut takes what it could, and the kernel remembers it until ClearCutRunValues; the
// simulation thread then ends the run. Any thread that cuts may note it; the thread that called the
// kernel reads it after the call.
void NoteCutOutOfMemory();
int CutRanOutOfMemory();

// Working records of the kernel, rewritten by every call (readable afterwards, e.g. by tests).
// The tool-axis plane values and the points on the axis of a position are handed to the sweeps with
// the position (each thread that cuts holds its own copy; see cut_sweeps.h).
extern double g_CutBoundRadius;  // bounding radius of the body being cut
extern double g_CutBoundRadiusSquared;
extern uint8_t g_SectionPaintColour[2];  // pen attribute | 1: ends cut by neck sections and holder steps
extern DexelSweepState g_SweepStateX, g_SweepStateY, g_SweepStateZ;  // hung on the three blocks

// Removes from work (normally &g_WorkModels[g_CurrentWorkIndex]) the material that the current tool
// occupies with its tip at `tip` and its unit axis (tip towards holder) `axis`, both in machine
// coordinates, with the move's values of context (cut_context.h; without it, CurrentCutContext()):
// its motion kind, colour and tag, pen and check switches. Does nothing unless its cut code is on,
// its work defined and taking part (work state <= 0) and the current tool defined. An STL-body tool goes to the mesh-tool cut. Also cuts or tests neck sections and
// holder steps by ARBOR CHECK. In a rapid (or a move the rapid check judges) a body that only
// touches the material, and in every move a neck section or holder step that only touches it, removes
// nothing (contact_depth.h). The direction blocks are published for `work` when they describe another
// work or level.
void CutWorkAlongMove(WorkModel* work, const CutContext& context, const double tip[3], const double axis[3]);
void CutWorkAlongMove(WorkModel* work, const double tip[3], const double axis[3]);
// 1 when the current tool's body at `tip` / `axis` enters work's material deeper than a touch
// (contact_depth.h), swept without cutting anything: a rapid from there would cut. 0 otherwise, and
// whenever CutWorkAlongMove would cut nothing, and for a mesh tool (whose cut is not probed). Outside
// a run.
int DoesToolBodyEnterWork(WorkModel* work, const double tip[3], const double axis[3]);

// 1 when the current tool's body at tip / axis (machine coordinates) holds none of work's material
// at or above its cutting length: no end its cut removes there can raise the LENGTH check. 0
// otherwise, and for a body the sweeps do not bound or an axis that does not point up. Compares the
// body's lowest point at that height with the highest material of the work, kept from call to call
// while only the kernel's cuts change the rays. On the thread that cuts.
int CutClearsCuttingLength(WorkModel* work, const double tip[3], const double axis[3]);

// Several consecutive positions of one move cut in one pass (the threads cut their rays at every
// position in turn), with what each position alone would have left in g_MoveRemovedVolume and
// g_CutInMove. Possible when CanCutPositionsTogether(context): the tool body alone cuts (no mesh tool, no
// neck section or holder step to cut or test, no CHIP check nor LENGTH measure, no radius-mill
// search, not a rapid whose positions are probed for their contact first), so that no position
// yields a result beyond its removed volume. A LENGTH check that stops or pauses the run (YES,
// STOP) allows it where every position clears its cutting length (CutClearsCuttingLength), which
// CutWorkAtPositions tests: a position that does not makes it cut them one by one.
struct CutPositionResult {
    int swept;             // the body reached the work's grid: removedVolume is the position's result
    int cut;               // some family lost material (the position sets g_CutInMove to 1)
    double removedVolume;  // the blend of the families' volumes
};
int CanCutPositionsTogether(const CutContext& context);
// The positions a pass of CutWorkAtPositions may hold with the current tool on work, at most `most`.
// Until a pass is summed its volume terms wait in memory, about one per ray a position cuts, and a
// position reaches about as many rays as the square of the tool's width in rays: a tool up to
// kCutPassFullWidth rays across may fill `most` positions, a wider one a share falling with that
// square, but never fewer than kCutPassLeast (or `most`, when less).
constexpr double kCutPassFullWidth = 20.0;
constexpr int kCutPassLeast = 512;
int ChooseCutPassLength(const WorkModel* work, int most);
// The rays the positions of one round of CutWorkAtPositions reach at most (a round of one position
// excepted): their volume terms, 64 MB at most, wait in memory for their sums. A tool reaching far
// along its axis (a long side cut) may reach more than its width says; its pass is cut in rounds.
// Tests lower it to split passes.
constexpr int64_t CUT_ROUND_RAYS = 8000000;
extern int64_t g_CutRoundRays;
// Cuts work at tips[0 .. count-1] / axes[...] (as CutWorkAlongMove each, in that order) and fills
// results[0 .. count-1]. The work, its marks, the run values and the sweep states end as after
// count calls of CutWorkAlongMove; g_MoveRemovedVolume and g_CutInMove are left to the caller, who
// applies each result at its own step. Without CanCutPositionsTogether(context) the positions are
// cut one by one. The positions share context's kernel values; new ends take colours[j] and
// lineTags[j] at position j when given (the positions of several NC blocks), else context's.
void CutWorkAtPositions(WorkModel* work, const CutContext& context, int count, const double (*tips)[3],
                        const double (*axes)[3], CutPositionResult* results,
                        const unsigned char (*colours)[2] = nullptr, const int32_t (*lineTags)[2] = nullptr);

// The blend of the three families' volumes: the family with the most removed ends wins (ties: Z,
// then X before Y); the result is the mean of the winner's volume and every strictly smaller one.
void BlendThreeValues(double volumeX, int endsX, double volumeY, int endsY, double volumeZ, int endsZ, double* out);

// Threads that cut one position together (the caller's thread among them); 0, the default, is one
// per processor the process may run on, and never more than those. Every result is the same for any
// count. SetCuttingThreadCount also sets the threads that fill a new work's rays.
extern int g_CutThreadCount;
void SetCuttingThreadCount(int count);
// A position uses one more thread for every this many rays in its ranges (tests lower it to run
// small cuts on several threads).
constexpr int CUT_RAYS_PER_THREAD = 256;
extern int g_CutRaysPerThread;
// A cut whose positions reach fewer rays than this is cut on the caller's thread alone: waking the
// other threads, handing them a few tasks each and waiting for the last of them costs more than they
// save (a position of a D2 ball at pitch 0.1 reaches up to about 2,700 rays, of a D10 ball at 0.2 up to
// about 5,400; at 0.1 a D10 ball 3 mm deep reaches about 16,500 and is shared).
// Tests set it to 0 where they lower g_CutRaysPerThread.
constexpr int64_t CUT_RAYS_FOR_THREADS = 8192;
extern int64_t g_CutRaysForThreads;
// The removed volumes of a round of positions cut together wait for their sums in chunks of
// 2^g_CutTermChunkShift terms (tests lower it so that the sums cross chunks everywhere).
constexpr int CUT_TERM_CHUNK_SHIFT = 12;
extern int g_CutTermChunkShift;
// Positions per part when a round's values of the rows cut at runs of positions are found on several
// threads, a round of fewer than two parts finding them on its own thread (tests lower it).
constexpr int CUT_RUN_VALUES_GRAIN = 128;
extern int g_CutRunValuesGrain;

// --- Set-up helpers for callers outside a run (jogs, tests, benchmarks) ---------------------------
// Publishes the direction blocks of work, marks it defined and taking part (g_WorkDefined 1,
// g_WorkState 0) and switches the cut code on.
void PrepareWorkForCutting(WorkModel* work);
// Puts tool (with its length and holder records, as the tool-table reader leaves them: defined 1,
// type, diameter, radii, cuttingLength and readCuttingLength ...) into slot `number` of the tool
// arrays (allocating them when there are none or too few), gives it pen 0..15 and no length shift,
// and makes it current with SelectCurrentTool. Returns SelectCurrentTool's result, or -1 for a
// number below 0. length or arbor may be null (no length definition, no holder).
int MakeCuttingToolCurrent(int number, const ToolRecord* tool, const ToolLengthRecord* length, const ArborRecord* arbor,
                           int pen);
// Colour and tag of the next cut as the move stepping sets them: both g_CutColour bytes = the tool's
// pen attribute, with bit 0 in a rapid move (g_MotionKind 0) unless g_CycleRapidInHole; both
// g_CutLineTag = lineTag.
void SetCutColourAndTag(int32_t lineTag);
