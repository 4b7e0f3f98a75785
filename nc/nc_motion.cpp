// FetchNcMotion: one call of motion delivery and the block end, the record as the drivers read it.
#include "nc/nc_motion.h"

#include "nc/block_end_position.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"

int FetchNcMotion(NcMotion* motion)
{
    if (g_NcRunState >= NC_RUN_FINISHED || g_NcAlarmCode != 0) {
        *motion = NcMotion{};
        motion->last = 1;
        motion->alarm = g_NcAlarmCode;
        return 0;
    }
    FetchNextMotion(motion);
    // A block that raised an alarm ends the run before it moves; a block that moves nothing (a frame
    // setting, a dropped block) leaves the tool where the last move left it, as the simulation does.
    const int stays = motion->alarm != 0 || IsBlockWithoutMove();
    if (stays) {
        for (int a = 0; a < 3; ++a) motion->start[a] = motion->end[a];
        for (int r = 0; r < 2; ++r) motion->rotaryStart[r] = motion->rotary[r];
        return 0;
    }
    FinishBlockMotion(motion);
    int moved = 0;
    for (int a = 0; a < 3; ++a) {
        if (motion->start[a] != motion->end[a]) moved = 1;
    }
    for (int r = 0; r < 2; ++r) {
        if (motion->rotaryStart[r] != motion->rotary[r]) moved = 1;
    }
    // An arc moves by its length: a full circle ends where it starts, and a block that moves nothing in
    // arc mode has none.
    if (motion->kind == MOTION_ARC_CW || motion->kind == MOTION_ARC_CCW) moved = motion->arcLength > 0.0;
    return moved;
}
