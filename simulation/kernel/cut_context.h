// The cut context: what a cut and the checks of its sub-step read of the move it belongs to (motion
// kind, colour and tag, tool, spindle, check switches), in one record filled at the move's start and
// handed to the kernel and the checks as a parameter, so that a sub-step cut or checked later (in a
// pass of the cutting threads) sees its own move's values whatever blocks were read meanwhile.
#pragma once
#include <cstdint>

struct CutContext {
    // What the kernel reads; the positions cut together in one pass share them (SameKernelValues).
    int motionKind;           // the move's MotionKind (modal_values.h)
    int cycleRapidInHole;     // 1 in a canned cycle's rapid inside the hole
    int rapidCheckActive;     // 1 when the rapid check judges the move
    int cutCodeState;         // 1 cutting on (controller cut codes)
    int workDefined;          // 1 while a work exists
    int workState;            // 0 taking part in the cutting, 1 disabled, 2 deleted
    int workIndex;            // the work cut
    int spindleTool;          // the tool in the spindle
    int machineStep;          // the machining step whose cut mark a cut sets
    unsigned char toolPen;    // the tool's pen attribute (new ends of a feed move)
    unsigned char colour[2];  // the attribute of new ends (bit 0 in a rapid outside a hole)
    int32_t lineTag[2];       // the value of new ends: the NC line, negated for a compensation corner
    int arborCheck;           // ARBOR CHECK, 0 off .. 4 STOP
    int chipWidthCheck;       // CHIP-W CHECK
    int heightCheck;          // HEIGHT (LENGTH) CHECK
    // What the checks of its sub-steps read of the move.
    int cannedCycleCode;     // the active canned cycle's G code, GCODE_CYCLE_CANCEL none
    int realCutDisplayMove;  // 1 when the move is shown step by step whatever the run mode
    int spindleState;        // 1 M3, -1 M4, 0 M5
    int spindleCheck;        // SPINDLE CHECK's action
    double spindleSpeed;     // S of the move
    double stepLength;       // the length of one sub-step (mm)
    double feed;             // F of the move (mm/min)
};

// The context of a cut made now: the current block's values, the tool's, the work's and the check
// settings, with g_CutColour and g_CutLineTag as the colour and tag. The move stepping fills its
// moves' with it at their start; callers outside a run (jogs, tests, benchmarks) cut with it.
CutContext CurrentCutContext();

// 1 when two moves' contexts give the kernel the same values (their positions may be cut in one
// pass): the same work and tool, cut codes, step, pen, check switches and feed or rapid.
int SameKernelValues(const CutContext& a, const CutContext& b);

// The context of the cut in progress: the kernel's entry points copy their caller's here; the
// cutting threads read it, never write it, while the cut is held (the calling thread writes it
// only between the pool's rounds, whose start hands it over).
extern CutContext g_HeldCutContext;
