// FetchNcMotion: one call of motion delivery and the block end, read out into a motion record.
#include "nc/nc_motion.h"

#include "nc/block_end_position.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"

int FetchNcMotion(NcMotion* motion)
{
    *motion = NcMotion{};
    if (g_NcRunState >= NC_RUN_FINISHED || g_NcAlarmCode != 0) {
        motion->last = 1;
        motion->alarm = g_NcAlarmCode;
        return 0;
    }
    FetchNextMotion();
    // A block that raised an alarm ends the run before it moves; a block that moves nothing (a frame
    // setting, a dropped block) leaves the tool where the last move left it, as the simulation does.
    const int stays = g_NcAlarmCode != 0 || IsBlockWithoutMove();
    if (!stays) FinishBlockPosition();
    const AxisPosition& start = stays ? g_NcMoveEnd : g_NcMoveStart;
    const int arc = g_MotionKind == MOTION_ARC_CW || g_MotionKind == MOTION_ARC_CCW;
    int moved = 0;
    motion->kind = g_MotionKind;
    for (int a = 0; a < 3; ++a) {
        motion->start[a] = start.axis[a];
        motion->end[a] = g_NcMoveEnd.axis[a];
        if (motion->start[a] != motion->end[a]) moved = 1;
    }
    for (int r = 0; r < 2; ++r) {
        motion->rotaryStart[r] = start.axis[AXIS_ROTARY1 + r];
        motion->rotary[r] = g_NcMoveEnd.axis[AXIS_ROTARY1 + r];
        if (motion->rotaryStart[r] != motion->rotary[r]) moved = 1;
    }
    if (arc) {
        for (int a = 0; a < 3; ++a) motion->centre[a] = g_MoveArcCentre[a];
        // An arc moves by its length: a full circle ends where it starts, and a block that moves
        // nothing in arc mode has none.
        moved = g_ArcLength > 0.0;
    }
    if (stays) moved = 0;
    motion->plane = g_PlaneCode;
    motion->feed = g_FeedValues[0];
    motion->line = g_BlockLineNumber;
    motion->tool = g_SpindleToolNumber;
    motion->alarm = g_NcAlarmCode;
    motion->last = g_NcRunState >= NC_RUN_FINISHED || g_NcAlarmCode != 0;
    return moved;
}
