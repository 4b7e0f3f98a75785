// The sweeps of one row (cross index i2) of a family's range by the tool body: SweepRow for every
// tool, which hands the rows that a ball, flat or vertical tool crosses across its axis to
// SweepRowAcrossAxis and the Z-rows under a ball along +Z to SweepZRowUnderBall. Each lists the row's
// removed volumes in volumeTerms (in ray order) and counts its removed ends in *endCount.
#pragma once
#include <vector>

#include "simulation/kernel/sweep_scratch.h"
#include "simulation/kernel/tool_shape.h"
#include "work_model/dexel/direction_blocks.h"

void SweepRow(const ToolShape& tool, DexelDirectionBlock* block, int i2, CutScratch* scratch,
              std::vector<double>* volumeTerms, int* endCount);

// True when the row's rays lie across the axis of a ball, flat or vertical tool along one of the
// family's cross axes: SweepRowAcrossAxis cuts them.
bool CutsAcrossAxis(const ToolShape& tool, const double n[3]);
// SweepRow for such rays; false, having done nothing, where the rows of the block's position do not
// lie so (what the rows of a position share is found at the calling thread's first row there, within
// a sweep: g_SweepSerial and t_PositionIndex name the position). Each ray gets the candidates CutBall
// or CutFlat gives it (the row flags only pass over rays past the solids' run of hits, which is one
// run for such rays), without the general solid routines, and the subtraction alone decides whether
// its material meets them.
bool SweepRowAcrossAxis(const ToolShape& tool, DexelDirectionBlock* block, int i2, CutScratch* scratch,
                        std::vector<double>* volumeTerms, int* endCount);

// One row of Z-rays under a ball along +Z, with the summary of the rays' tops: only the rays the
// summary tests leave open are visited (the tests of the reach and of the sphere's squares there
// are the sweep's own, on the summary's bound of the top). A visited ray is passed over when the
// tip or the sphere's lower crossing clears its top; a ray through the sphere whose top interval
// only loses the part above the sphere's lower crossing (the tool moved on by a step: one
// candidate from below that top to above it, the top end moving down to the candidate's start)
// is cut here with the row's values found once, giving the end, colour, tag, piece, volume term,
// summary entry, block marks and checks that SubtractBodyIntervals gives it; every other ray is
// cut there (CutBallAfterSphere with the column and shank found on the axis).
void SweepZRowUnderBall(const ToolShape& tool, DexelDirectionBlock* block, int i2, CutScratch* scratch,
                        std::vector<double>* volumeTerms, int* endCount, double outsideReach, double dy);
// SweepZRowUnderBall of ray i1 alone, as the row's loop cuts it where the summary tests leave it open
// (the tests pass over only rays it leaves as they are).
void CutZRayUnderBall(const ToolShape& tool, DexelDirectionBlock* block, int i2, CutScratch* scratch,
                      std::vector<double>* volumeTerms, int* endCount, int i1);

// Moved on by every sweep before its threads start: values a thread finds once per position of a
// sweep are known by it and the position's index (the sweep's threads only read it).
extern uint64_t g_SweepSerial;
