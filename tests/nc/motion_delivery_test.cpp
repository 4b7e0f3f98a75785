// Motion delivery against the hand-written motion lists of the motion programs (record marks, cutter
// compensation with entry, exit, inner and outer corners, drilling and peck cycles with G98 / G99 and
// repeats, incremental moves after repeats, mirror blocks, blocks without motion after arcs, reference
// returns, G92, sub-programs in memory and in files, rapid planning); the record each call hands out;
// the gouge list of an inner corner; accelerated rapids.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "motion_programs.h"
#include "nc/interpreter_block_state.h"
#include "nc/motion_delivery.h"
#include "nc/nc_motion.h"
#include "nc/stop_blocks.h"
#include "nc/compensation_state.h"
#include "platform/os/files.h"

using namespace motion_test;

namespace {

using MotionDeliveryTest = ProgramTest;

TEST_F(MotionDeliveryTest, EveryProgramHandsOutItsMotionList)
{
    for (const MotionProgram& p : MotionPrograms()) {
        if (p.motions.empty()) continue;
        SCOPED_TRACE(p.name);
        TempWorkFolder own;  // the files of one program are not there for the next
        KeptMotionSettings kept;
        ASSERT_TRUE(StartMotionProgram(own, p));
        NcMotion end = {};
        ExpectMotions(p.motions, RecordMotions(&end));
        CloseAlarmFile();
        EXPECT_EQ(p.alarm, g_NcAlarmCode);
        EXPECT_EQ(p.alarm, end.alarm);
        EXPECT_EQ(1, end.last);
        if (p.alarm == 0) {
            EXPECT_EQ(NC_RUN_FINISHED, g_NcRunState);
        }
        EXPECT_EQ(0, g_Compensation.state);
        CloseProgram();
    }
}

// Blocks that move nothing hand out no move, and their record says where the tool stays whatever the
// modal kind: after an arc, a frame-setting block in arc mode, the intermediate point of G91 G28 Z0.
TEST_F(MotionDeliveryTest, BlocksWithoutMotionHandOutWhereTheToolStays)
{
    const char* const normal[] = {"DECIMAL POINT NORMAL"};
    ResetWithController(normal, 1);
    ASSERT_TRUE(StartProgram(folder, "P.NC", "G02 X10. R5. F100.\nG51.1 X20.\nG54\nM30\n"));
    NcMotion m = {};
    ASSERT_EQ(1, FetchNcMotion(&m));
    for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(0, FetchNcMotion(&m));
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(a == 0 ? 10.0 : 0.0, m.start[a]);
            EXPECT_EQ(m.start[a], m.end[a]);
        }
    }
    EXPECT_TRUE(RecordMotions().empty());
}

TEST_F(MotionDeliveryTest, RecordMarksStartTheProgram)
{
    ASSERT_TRUE(StartMotionProgram(folder, FindMotionProgram("record marks start and end the program")));
    NcMotion first = {};
    EXPECT_EQ(0, FetchNcMotion(&first));  // the line before the start is passed over
    EXPECT_EQ(0, FetchNcMotion(&first));  // the start line itself moves nothing
    EXPECT_EQ(1, g_EorBlock);
    EXPECT_EQ(3u, RecordMotions().size());
}

TEST_F(MotionDeliveryTest, RecordMarkInsideASubprogramOnlyMarksTheBlock)
{
    ASSERT_TRUE(StartMotionProgram(folder, FindMotionProgram("record mark inside a sub-program")));
    int marks = 0;
    NcMotion motion = {};
    for (int k = 0; k < 100 && !motion.last; ++k) {
        FetchNcMotion(&motion);
        marks += g_EorBlock;
    }
    EXPECT_EQ(2, marks);  // the start line and the one in the sub-program
    EXPECT_EQ(NC_RUN_FINISHED, g_NcRunState);
}

TEST_F(MotionDeliveryTest, GougingInnerCornerIsListedAndThePathGoesOn)
{
    ASSERT_TRUE(StartMotionProgram(folder, FindMotionProgram("gouging inner corner")));
    RecordMotions();
    CloseAlarmFile();
    EXPECT_EQ("<<< ALARM INFORMATION >>>\n--------------\nINTERFERENCE IN RADIUS(5.000) OFFSET\n4:Y3.\n",
              ReadText(folder.File("alarm.txt")));
}

// Z-only blocks under compensation past the ten the look-ahead holds: the eleventh ends the look-ahead,
// which "alarm.txt" notes with its line (once, the twelfth waits in a new look-ahead); a note is no
// gouge, and ten blocks leave no list.
TEST_F(MotionDeliveryTest, LookaheadEndedByAFullQueueIsNotedInTheAlarmList)
{
    const char* const names[] = {"10 Z-only blocks under compensation", "11 Z-only blocks under compensation",
                                 "12 Z-only blocks under compensation"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        TempWorkFolder own;
        KeptMotionSettings kept;
        ASSERT_TRUE(StartMotionProgram(own, FindMotionProgram(name)));
        RecordMotions();
        EXPECT_EQ(0, g_AlarmListGouges);
        CloseAlarmFile();
        const int noted = name[1] != '0';
        EXPECT_EQ(noted, DoesFileExist(own.File("alarm.txt").c_str()));
        if (noted) {
            EXPECT_EQ(
                "<<< ALARM INFORMATION >>>\n--------------\nRADIUS OFFSET CANNOT LOOK PAST THIS LINE (MORE "
                "THAN 10 BLOCKS WITHOUT A MOVE IN THE PLANE)\n14:Z-11.\n",
                ReadText(own.File("alarm.txt")));
        }
        CloseProgram();
    }
}

// Accelerated axes, X slower than Y: one step per move pitch of the slowest axis.
TEST_F(MotionDeliveryTest, AcceleratedRapidsAreSplitAtTheMovePitch)
{
    KeptMotionSettings kept;
    ASSERT_TRUE(StartMotionProgram(folder, FindMotionProgram("accelerated rapids")));
    const std::vector<NcMotion> motions = RecordMotions();
    ASSERT_EQ(5u, motions.size());
    for (size_t k = 1; k < motions.size(); ++k) {
        EXPECT_GT(motions[k].end[0], motions[k - 1].end[0]);
        EXPECT_GE(motions[k].end[1], motions[k - 1].end[1]);
        for (int a = 0; a < 3; ++a) EXPECT_EQ(motions[k - 1].end[a], motions[k].start[a]);
    }
    EXPECT_EQ(10.0, motions.back().end[0]);
    EXPECT_EQ(5.0, motions.back().end[1]);
}

}  // namespace
