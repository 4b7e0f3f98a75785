// Tool table reading: shapes, lengths, holders, limits, pens, feed optimisation, LAYOUT1, the
// end-of-file pass and broken input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/ui/shell_services.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "nc/interpreter_state.h"
#include "machine_setup/tools/tool_body.h"
#include "tests/machine_setup/tools/tool_test_support.h"

namespace {

// SetUp runs ResetToolSettings before every test, yet tests that change globals such as
// g_EnglishUi, g_ToolBasePoint or g_CmdToolNumber still set them back themselves before they end.
class ToolTableTest : public ::testing::Test {
protected:
    void SetUp() override { ResetToolSettings(); }
};

TEST_F(ToolTableTest, BallWithNameAndLength)
{
    // BALL 10, 50 is read as diameter 10 and cutting length 50. The corner radius becomes d/2 = 5,
    // so the corner centre lies on the axis (radius 0) at height 5. LENGTH 80 on the next line
    // gives a one-length record for the same magazine.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 BALL 10, 50 \"R5 ball\"\nLENGTH 80\n"));
    const ToolRecord& t = g_ToolTable[1];
    EXPECT_EQ(1, t.defined);
    EXPECT_EQ(TOOL_BALL, t.type);
    EXPECT_FLOAT_EQ(10, t.diameter);
    EXPECT_FLOAT_EQ(5, t.cornerRadius);
    EXPECT_FLOAT_EQ(0, t.cornerCentreRadius);
    EXPECT_FLOAT_EQ(5, t.cornerCentreHeight);
    EXPECT_FLOAT_EQ(50, t.cuttingLength);
    ASSERT_NE(nullptr, t.name);
    EXPECT_STREQ("R5 ball", t.name);
    EXPECT_EQ(LENGTH_ONE, g_ToolLengthTable[1].kind);
    EXPECT_FLOAT_EQ(80, g_ToolLengthTable[1].lengths[0]);
    // A successful read leaves status 1, and the saved spindle tool stays -1 because the text has
    // no spindle line.
    EXPECT_EQ(1, g_ToolTableStatus);
    EXPECT_EQ(-1, g_SavedState.spindleToolNumber);
}

// One shape line with the values expected from it, in order: d diameter, r corner radius, e corner
// centre radius, f corner centre height, h cutting length.
struct ShapeCase {
    const char* line;
    int type;
    float d, r, e, f, h;
};

TEST_F(ToolTableTest, EveryShapeKeyword)
{
    // Expected diameter for TAPERBALL 3, 10: twice ball radius 3 times (sin·tan − tan + cos) of
    // the 10 degree side angle. That is 6 · (0.0306 − 0.1763 + 0.9848) ≈ 5.035.
    const double taperD =
        2 * 3 *
        (std::sin(10 * M_PI / 180) * std::tan(10 * M_PI / 180) - std::tan(10 * M_PI / 180) + std::cos(10 * M_PI / 180));
    // The CUTTER rows show the type chosen from the values: r = d/2 gives BALL, r = e = 0 gives
    // FLAT, r and e both set gives BULL, and a bottom angle gives GENERAL. For RADIUS, e = d/2 − r
    // − sqrt(r² − (r − f)²). With 20, 3, 3 that is 10 − 3 − 3 = 4, and with f = 1 it is 10 − 3 −
    // sqrt(5) ≈ 4.76. SPHERE gives a cutting length of 50 that its line does not hold.
    const ShapeCase cases[] = {
        {"CUTTER 10, 5, 0, 5, 0, 0, 30", TOOL_BALL, 10, 5, 0, 5, 30},
        {"CUTTER 10, 0, 0, 0, 0, 0, 30", TOOL_FLAT, 10, 0, 0, 0, 30},
        {"CUTTER 10, 2, 3, 2, 0, 0, 30", TOOL_BULL, 10, 2, 3, 2, 30},
        {"CUTTER 10, 0, 5, 2, 20, 0, 30", TOOL_GENERAL, 10, 0, 5, 2, 30},
        {"DRILL 8, 45, 40", TOOL_GENERAL, 8, 0, 4, 4, 40},
        {"FLAT 12, 25", TOOL_FLAT, 12, 0, 0, 0, 25},
        {"BULL 10, 2, 30", TOOL_BULL, 10, 2, 3, 2, 30},
        {"BULL 10, 0, 30", TOOL_FLAT, 10, 0, 0, 0, 30},
        {"BULL 10, -1, 30", TOOL_GENERAL, 10, -1, 0, 1, 30},
        {"KEGAKI 6, 3", TOOL_SCRIBING, 6, 0, 0, 0, 3},
        {"TAPERBALL 3, 10, 40", TOOL_TAPER_BALL, (float)taperD, 3, 0, 0, 40},
        {"VERTICAL 20, 4, 10", TOOL_VERTICAL, 20, 0, 0, 0, 10},
        {"OVALR 20, 3, 12, 2, 15", TOOL_OVAL, 20, 2, 12, 3, 15},
        {"OVAL 20, 3, 12, 15", TOOL_OVAL, 20, 0, 12, 3, 15},
        {"T-THROW 30, 6, 1, 1, 12", TOOL_T_SLOT, 30, 1, 0, 0, 6},
        {"SPHERE 10, 4", TOOL_SPHERE, 10, 0, 0, 0, 50},
        {"RADIUS 20, 3, 3", TOOL_RADIUS, 20, 3, 4, 3, 3},
        {"RADIUS 20, 3, 1", TOOL_RADIUS, 20, 3, (float)(10 - 3 - std::sqrt(9.0 - 4.0)), 1, 3},
    };
    // Every case is read into magazine 3 by a fresh read, so each row replaces the one before.
    // SCOPED_TRACE names the shape line when an expectation fails.
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(1, ReadToolTableText(std::string("MAGAZINE 3 ") + c.line + "\n"));
        const ToolRecord& t = g_ToolTable[3];
        EXPECT_EQ(c.type, t.type);
        EXPECT_NEAR(c.d, t.diameter, 1e-5);
        EXPECT_NEAR(c.r, t.cornerRadius, 1e-6);
        EXPECT_NEAR(c.e, t.cornerCentreRadius, 1e-5);
        EXPECT_NEAR(c.f, t.cornerCentreHeight, 1e-5);
        EXPECT_NEAR(c.h, t.cuttingLength, 1e-6);
    }
}

TEST_F(ToolTableTest, ShapeDetails)
{
    // "20;1.5" gives bottom angle 20 and tip flat diameter 1.5, and "10;14" gives side angle 10
    // and top diameter 14. On T-THROW, "30;32" gives diameter 30 and top diameter 32.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 CUTTER 10, 0, 5, 2, 20;1.5, 10;14, 30 \"taper\"\n"
                                   "MAGAZINE 2 T-THROW 30;32, 6, 1, 2, 12 \"slot\"\n"
                                   "MAGAZINE 3 VERTICAL 20, 4, 10\n"
                                   "MAGAZINE 4 SPHERE 10, 4\n"
                                   "MAGAZINE 5 DRILL 8, 30\n"));
    const ToolRecord& c = g_ToolTable[1];
    EXPECT_FLOAT_EQ(1.5f, c.tipFlatDiameter);
    EXPECT_FLOAT_EQ(20, c.bottomAngle);
    EXPECT_FLOAT_EQ(10, c.sideAngle);
    EXPECT_FLOAT_EQ(30, c.readCuttingLength);
    EXPECT_FLOAT_EQ(14, c.topDiameter);  // within what the shape allows
    const ToolRecord& s = g_ToolTable[2];
    EXPECT_FLOAT_EQ(32, s.topDiameter);
    EXPECT_FLOAT_EQ(6, s.headLength);
    EXPECT_FLOAT_EQ(1, s.cornerRadius);
    EXPECT_FLOAT_EQ(2, s.secondRadius);
    EXPECT_FLOAT_EQ(12, s.neckDiameter);
    EXPECT_FLOAT_EQ(4, g_ToolTable[3].verticalInset);
    EXPECT_FLOAT_EQ(4, g_ToolTable[4].neckDiameter);
    // A DRILL without a quoted name gets a default name that depends on g_EnglishUi. With it at 0
    // the name is the byte string given here.
    EXPECT_STREQ("\xE3\x83\x89\xE3\x83\xAA\xE3\x83\xAB", g_ToolTable[5].name);  // Japanese default
    // The name is stored while reading, so g_EnglishUi only has to be set around the read and can
    // be cleared before the checks. A quoted name still wins, as tool 6 shows.
    g_EnglishUi = 1;
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 5 DRILL 8, 30\nMAGAZINE 6 DRILL 8, 30 \"mine\"\n"));
    g_EnglishUi = 0;
    EXPECT_STREQ("Drill", g_ToolTable[5].name);
    EXPECT_STREQ("mine", g_ToolTable[6].name);
}

// A taper ball's diameter follows from its ball radius and side angle by the factor its source has
// always converted degrees with: the table's pi / 180 and the plug-ins' 0.0174532925199433 differ in the
// last bit, and at radius 8 and 89.3725128 degrees that shows in the diameter.
TEST_F(ToolTableTest, TaperBallDiameterKeepsEachSourcesDegreeFactor)
{
    // EXPECT_EQ rather than a tolerance: the two factors give results that differ only in the last
    // digits, and a tolerance would pass either one.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 3 TAPERBALL 8, 89.3725128, 40\n"));
    EXPECT_EQ(0.0876146182f, g_ToolTable[3].diameter);
    const struct {
        double radiansPerDegree;
        float diameter;
    } cases[] = {{M_PI / 180.0, 0.0876146182f}, {0.0174532925199433, 0.0876146108f}};
    for (const auto& c : cases) {
        // A zeroed record, so only the type, ball radius and side angle feed DeriveToolDimensions,
        // with the factor under test passed alongside.
        ToolRecord t{};
        t.type = TOOL_TAPER_BALL;
        t.cornerRadius = 8.0f;
        t.sideAngle = 89.3725128f;
        DeriveToolDimensions(&t, c.radiansPerDegree);
        EXPECT_EQ(c.diameter, t.diameter) << c.radiansPerDegree;
    }
}

TEST_F(ToolTableTest, TopDiameterIsLimitedByTheShape)
{
    // alpha = beta = 45: upper limit 2h.
    float top = 100;
    // top is read and written: a value above the range is clamped down, so 100 becomes 2h = 40
    // here.
    ComputeGeneralToolDimensions(10, 0, 45, 45, 20, &top);
    EXPECT_FLOAT_EQ(40, top);
    top = 1;  // lower limit: 2 (sin(beta) r / tan(45 + beta/2) + d/2) with beta 0: d
    ComputeGeneralToolDimensions(10, 2, 0, 0, 20, &top);
    EXPECT_FLOAT_EQ(10, top);
}

TEST_F(ToolTableTest, TSlotWithOverlappingCornersLosesThem)
{
    // Corner radii 3 and 3 need 6 of head length. Head length 4 is too short, so both radii become
    // 0. Head length 8 is enough, so both stay at 3.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 T-THROW 30, 4, 3, 3, 12\nMAGAZINE 2 T-THROW 30, 8, 3, 3, 12\n"));
    EXPECT_FLOAT_EQ(0, g_ToolTable[1].cornerRadius);
    EXPECT_FLOAT_EQ(0, g_ToolTable[1].secondRadius);
    EXPECT_FLOAT_EQ(3, g_ToolTable[2].cornerRadius);
    EXPECT_FLOAT_EQ(3, g_ToolTable[2].secondRadius);
}

TEST_F(ToolTableTest, ScribingToolHasNoLengthNorHolder)
{
    // The quoted name KEGAKI-01 turns this FLAT into a scribing tool. Its LENGTH and ARBOR lines
    // are still parsed, but neither counts for the tool.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 FLAT 1, 5 \"KEGAKI-01\"\nLENGTH 40\nARBOR 30, 20\n"));
    EXPECT_EQ(TOOL_SCRIBING, g_ToolTable[1].type);
    EXPECT_EQ(LENGTH_NONE, g_ToolLengthTable[1].kind);
    EXPECT_EQ(0, g_ArborTable[1].used);
    EXPECT_FLOAT_EQ(30, g_ArborTable[1].diameters[0]);  // filled all the same
}

TEST_F(ToolTableTest, LengthLines)
{
    // After a LENGTH2 or LENGTH3 word, values alternate as read, and a ";" value is kept aside as
    // semicolonValue. The A forms take part in raising the cutting length.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 FLAT 10, 20\nLENGTH2 50;8, 25, 10, 14\n"
                                   "MAGAZINE 2 FLAT 10, 20\nLENGTH2 50;8, 25;9, 10, 14\n"
                                   "MAGAZINE 3 FLAT 10, 20\nLENGTH3 50, 25, 10, 5, 30, 16\n"
                                   "MAGAZINE 4 FLAT 10, 20\nLENGTH2A 50, 25, 10, 14\n"
                                   "MAGAZINE 5 FLAT 10, 20\nLENGTH3A 50, 25, 10, 5, 30, 16\n"
                                   "MAGAZINE 6 RADIUS 20, 3, 3\nLENGTH2A 50, 25, 10, 14\n"
                                   "MAGAZINE 7 FLAT 10, 20\nLENGTH 60;1\n"));
    EXPECT_EQ(LENGTH_TWO, g_ToolLengthTable[1].kind);
    EXPECT_FLOAT_EQ(8, g_ToolLengthTable[1].semicolonValue);
    EXPECT_FLOAT_EQ(14, g_ToolLengthTable[1].lengths[5]);
    // Both L1 and L2 carry a ";" value here; the later one, 9, is the one kept.
    EXPECT_FLOAT_EQ(9, g_ToolLengthTable[2].semicolonValue);  // the value behind L2 counts
    const ToolLengthRecord& l3 = g_ToolLengthTable[3];
    EXPECT_EQ(LENGTH_THREE, l3.kind);
    const float expected3[6] = {50, 25, 10, 5, 30, 16};
    for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(expected3[i], l3.lengths[i]);
    // Without any ";" the semicolon value stays -1.
    EXPECT_FLOAT_EQ(-1, l3.semicolonValue);
    EXPECT_EQ(LENGTH_TWO_A, g_ToolLengthTable[4].kind);
    // The FLAT's own cutting length of 20 is below L2 + L3 = 25 + 10, so it is raised to 35.
    EXPECT_FLOAT_EQ(35, g_ToolTable[4].cuttingLength);  // raised to L2 + L3
    EXPECT_EQ(LENGTH_THREE_A, g_ToolLengthTable[5].kind);
    EXPECT_EQ(LENGTH_TWO, g_ToolLengthTable[6].kind);      // RADIUS takes the plain kind
    EXPECT_FLOAT_EQ(10, g_ToolLengthTable[7].lengths[5]);  // ";" copies the diameter into L6
    EXPECT_FLOAT_EQ(1, g_ToolLengthTable[7].semicolonValue);
}

TEST_F(ToolTableTest, HolderLines)
{
    // ARBOR and ARBOR2 values alternate diameter, length and end with a diameter, so 5 values make
    // 2 steps. ARBOR3 takes diameter, length and section code per step, then a final diameter: 7
    // values, 2 steps, last diameter 60.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 FLAT 10, 20\nLENGTH 50\nARBOR2 50, 20, 40, 30, 35\n"
                                   "MAGAZINE 2 FLAT 10, 20\nLENGTH 50\nARBOR 50, 20, 40, 30\n"
                                   "MAGAZINE 3 FLAT 10, 20\nLENGTH 50\nARBOR3 40, 30, 0, 40, 20, 1, 60\n"
                                   "MAGAZINE 4 FLAT 10, 20\nARBOR 50, 20\n"));
    const ArborRecord& a2 = g_ArborTable[1];
    EXPECT_EQ(1, a2.used);
    EXPECT_EQ(ARBOR_KIND_TAPERS, a2.kind);
    EXPECT_EQ(2, a2.stepCount);
    EXPECT_FLOAT_EQ(50, a2.diameters[0]);
    EXPECT_FLOAT_EQ(40, a2.diameters[1]);
    EXPECT_FLOAT_EQ(35, a2.diameters[2]);
    EXPECT_FLOAT_EQ(20, a2.lengths[0]);
    EXPECT_FLOAT_EQ(30, a2.lengths[1]);
    EXPECT_EQ(2, g_ArborTable[2].stepCount);
    EXPECT_EQ(ARBOR_KIND_STEPS, g_ArborTable[2].kind);
    const ArborRecord& a3 = g_ArborTable[3];
    EXPECT_EQ(ARBOR_KIND_SECTIONS, a3.kind);
    EXPECT_EQ(2, a3.stepCount);
    EXPECT_FLOAT_EQ(60, a3.diameters[2]);
    EXPECT_EQ(1, a3.sectionCodes[1]);
    // Magazine 4 has no LENGTH line. The holder values are still parsed but used stays 0.
    EXPECT_EQ(0, g_ArborTable[4].used);  // no length definition: the holder does not count
}

TEST_F(ToolTableTest, DefaultHolderAndAtlFile)
{
    // The .atl file is read line by line. The comment and free-text lines are skipped, and the
    // lowercase arbor line is taken as the default holder.
    WriteToolTestFile("holder.atl", "# holder\nsome text\narbor 40, 30, 50, 20\nARBOR 1, 1\n");
    // The ATL path is relative and resolves into the test folder. Magazine 1 has a LENGTH line and
    // so gets the default holder; magazine 2 has none.
    ASSERT_EQ(1, ReadToolTableText("ATL = holder.atl\nMAGAZINE 1 FLAT 10, 20\nLENGTH 50\n"
                                   "MAGAZINE 2 FLAT 10, 20\n"));
    EXPECT_EQ(1, g_ArborFileStatus);
    EXPECT_EQ(ToolTestFolder() + "/holder.atl", std::string(g_ArborFilePath));
    EXPECT_EQ(1, g_ArborTable[1].used);
    // Two steps and diameters[1] == 50 show the lowercase line is the holder used, not the later
    // ARBOR 1, 1.
    EXPECT_EQ(2, g_ArborTable[1].stepCount);
    EXPECT_FLOAT_EQ(50, g_ArborTable[1].diameters[1]);
    EXPECT_EQ(0, g_ArborTable[2].used);  // no LENGTH line
    // An ARBOR line before any MAGAZINE sets the default holder straight from the table, and
    // g_ArborFileStatus drops back to 0 with no ATL line.
    ASSERT_EQ(1, ReadToolTableText("ARBOR 60, 10\nMAGAZINE 1 FLAT 10, 20\nLENGTH 50\n"));
    EXPECT_EQ(0, g_ArborFileStatus);
    EXPECT_FLOAT_EQ(60, g_ArborTable[1].diameters[0]);
    EXPECT_EQ(1, g_ArborTable[1].stepCount);
}

// A tool whose shape word no keyword reads, or whose holder values are no numbers, would be cut with a
// shape or holder the file does not give: its entry is refused, named by the line and the word, as a
// bad dimension is. A later line with a shape still gives the tool one.
TEST_F(ToolTableTest, UnknownShapeAndUnreadableHolderRefuseTheTool)
{
    ASSERT_EQ(1, ReadToolTableText("# shop tools\n"
                                   "MAGAZINE 1 FLAT 10, 25 \"D10 flat end mill\"\n"
                                   "MAGAZINE 3 CHAMFER 10, 45 \"D10 90deg chamfer mill\"\n"
                                   "LENGTH 60\n"
                                   "MAGAZINE 4 FLAT 8, 20\nLENGTH 50\nARBOR 40, 3O\n"
                                   "MAGAZINE 5 D8 FLAT 8, 20\n"
                                   "MAGAZINE 6\nBALL 6, 18\n"));
    EXPECT_EQ(0, IsToolEntryRefused(1));
    EXPECT_EQ(1, g_ToolTable[1].defined);
    EXPECT_EQ(1, IsToolEntryRefused(3));
    EXPECT_NE(nullptr, std::strstr(g_ToolTableMessage, "tool 3 refused: line 3, CHAMFER: no such tool shape"))
        << g_ToolTableMessage;
    EXPECT_EQ(1, IsToolEntryRefused(4));
    EXPECT_NE(nullptr,
              std::strstr(g_ToolTableMessage, "tool 4 refused: line 7, ARBOR: the value cannot be used: 40, 3O"))
        << g_ToolTableMessage;
    // Text such as D8 between the magazine number and the shape word is skipped until a shape
    // keyword is found.
    EXPECT_EQ(0, IsToolEntryRefused(5));  // free text before the shape, as the scan always allowed
    EXPECT_EQ(TOOL_FLAT, g_ToolTable[5].type);
    EXPECT_EQ(0, IsToolEntryRefused(6));  // the shape on the next line
    EXPECT_EQ(TOOL_BALL, g_ToolTable[6].type);
}

TEST_F(ToolTableTest, LimitsInPercentAndLogged)
{
    // LIMITS and LIMIT differ in whether one value fills all four limits; the P suffix chooses the
    // logged kind. A value with "%" is turned into a length from the tool's diameter.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 FLAT 10, 20\nLIMITS 10%\n"
                                   "MAGAZINE 2 FLAT 10, 20\nLIMITSP 100, 200\n"
                                   "MAGAZINE 3 FLAT 10, 20\nLIMIT 1, 2%, 3, 4\n"
                                   "MAGAZINE 4 FLAT 10, 20\nLIMITP 5\n"));
    const ToolLimitRecord& a = g_ToolLimitTable[1];
    EXPECT_EQ(LIMIT_S, a.kind);
    // At diameter 10 each percent gives π/4. So 10% gives 2.5π in all four slots, and 2% in LIMIT
    // below gives 0.5π.
    for (int i = 0; i < 4; i++) EXPECT_NEAR(2.5 * M_PI, a.limits[i], 1e-5);
    const ToolLimitRecord& b = g_ToolLimitTable[2];
    EXPECT_EQ(LIMIT_S_LOG, b.kind);
    EXPECT_FLOAT_EQ(100, b.limits[0]);
    EXPECT_FLOAT_EQ(200, b.limits[1]);
    // LIMITSP with two values leaves the remaining two limits at 0.
    EXPECT_FLOAT_EQ(0, b.limits[2]);
    EXPECT_FLOAT_EQ(0, b.limits[3]);
    const ToolLimitRecord& c = g_ToolLimitTable[3];
    EXPECT_EQ(LIMIT_PLAIN, c.kind);
    EXPECT_FLOAT_EQ(1, c.limits[0]);
    EXPECT_NEAR(0.5 * M_PI, c.limits[1], 1e-5);
    EXPECT_FLOAT_EQ(3, c.limits[2]);
    EXPECT_EQ(LIMIT_PLAIN_LOG, g_ToolLimitTable[4].kind);
    EXPECT_FLOAT_EQ(5, g_ToolLimitTable[4].limits[3]);
    // Only the first field decides: a "%" after the first comma does not count.
    EXPECT_EQ(1, HasPercentBeforeComma("10%"));
    EXPECT_EQ(0, HasPercentBeforeComma("10, 5%"));
    EXPECT_EQ(1, HasPercentBeforeComma("10%, 5%"));
    EXPECT_EQ(0, HasPercentBeforeComma("10, 5"));
}

TEST_F(ToolTableTest, PenShiftAndOptFeed)
{
    // A PEN word may follow the shape on the magazine line. OPT-F alternates feed and threshold
    // and ends on a feed; an optional letter after OPT-F picks which of the lists is filled.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 FLAT 10, 20 PEN 20\nSHIFT 2.5\n"
                                   "MAGAZINE 2 FLAT 10, 20\nPEN 0\nOPT-F 500, 1, 600, 2, 700\n"
                                   "OPT-F D 100, 3, 200, 0, 300\n"
                                   "MAGAZINE 3 FLAT 10, 20\nPEN -3\nPEN 7.9\n"));
    // PEN 20 is capped at 15.
    EXPECT_EQ(15, g_ToolPenTable[1]);
    EXPECT_FLOAT_EQ(2.5f, g_ToolLengths[1]);
    EXPECT_EQ(0, g_ToolPenTable[2]);
    // Of PEN -3 and PEN 7.9, the later one counts, cut down to 7.
    EXPECT_EQ(7, g_ToolPenTable[3]);
    const ToolOptFeedRecord& o = g_ToolOptFeedTable[2];
    EXPECT_EQ(1, o.used[0]);
    EXPECT_EQ(2, o.pairCount[0]);
    // The plain OPT-F fills list 0: feeds 500, 600, 700 and thresholds 1, 2 give two pairs.
    EXPECT_FLOAT_EQ(500, o.feeds[0][0]);
    EXPECT_FLOAT_EQ(1, o.thresholds[0][0]);
    EXPECT_FLOAT_EQ(600, o.feeds[0][1]);
    EXPECT_FLOAT_EQ(2, o.thresholds[0][1]);
    EXPECT_FLOAT_EQ(700, o.feeds[0][2]);
    EXPECT_EQ(1, o.used[3]);
    // "OPT-F D" fills list 3. Its threshold 0 stops the pair count at 1, yet the feed 200 before
    // it is still stored.
    EXPECT_EQ(1, o.pairCount[3]);  // the zero threshold ends the list
    EXPECT_FLOAT_EQ(100, o.feeds[3][0]);
    EXPECT_FLOAT_EQ(200, o.feeds[3][1]);
    EXPECT_EQ(0, o.used[1]);
}

TEST_F(ToolTableTest, OptFeedStopsAfterNineteenPairs)
{
    // One feed and then 30 pairs of ", 1, 2" after the letter V, which fills list 1.
    std::string line = "MAGAZINE 1 FLAT 10, 20\nOPT-F V 1";
    for (int k = 0; k < 30; k++) line += ", 1, 2";
    ASSERT_EQ(1, ReadToolTableText(line + "\n"));
    EXPECT_EQ(19, g_ToolOptFeedTable[1].pairCount[1]);
}

TEST_F(ToolTableTest, LayoutSets)
{
    // Each LAYOUT1 sets the magazine's flag and position. Tools with a LAYOUT1 line are collected
    // into the mounted set in file order.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 FLAT 10, 20\nLAYOUT1 1, 2, 3\nMAGAZINE 2 FLAT 8, 20\n"
                                   "LAYOUT1 -4, 5.5, 6\n"));
    EXPECT_EQ(2, g_MountedToolCount);
    EXPECT_EQ(1, g_MountedTools[0]);
    EXPECT_EQ(2, g_MountedTools[1]);
    EXPECT_EQ(1, g_ToolLayoutFlags[2]);
    EXPECT_DOUBLE_EQ(-4, g_ToolLayoutPositions[2][0]);
    EXPECT_DOUBLE_EQ(5.5, g_ToolLayoutPositions[2][1]);
    // A set needs at least two tools: with one, the count is 0 and the flag is cleared again.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 FLAT 10, 20\nLAYOUT1 1, 2, 3\n"));
    EXPECT_EQ(0, g_MountedToolCount);  // one tool is no set
    EXPECT_EQ(0, g_ToolLayoutFlags[1]);
}

TEST_F(ToolTableTest, LayoutBeyondTheTablesIsIgnored)
{
    // The arrays are reallocated for 400 magazines so that MAGAZINE 300 is read as a tool. Its
    // LAYOUT1 line lies outside the layout tables, so it is skipped and reported, and tools 1 and
    // 2 still form the set.
    g_MaxMagazine = 400;
    AllocateToolArrays();
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 FLAT 10, 20\nLAYOUT1 1, 2, 3\nMAGAZINE 300 FLAT 8, 20\n"
                                   "LAYOUT1 4, 5, 6\nMAGAZINE 2 FLAT 8, 20\nLAYOUT1 7, 8, 9\n"));
    EXPECT_EQ(1, g_ToolTable[300].defined);
    EXPECT_EQ(2, g_MountedToolCount);
    EXPECT_EQ(2, g_MountedTools[1]);
    EXPECT_NE(nullptr, std::strstr(g_ToolTableMessage, "LAYOUT1"));
}

TEST_F(ToolTableTest, SpindleLineAndMagazineRange)
{
    // The line "I 3" names the spindle tool. MAGAZINE 201 ends the reading, so magazine 4 after it
    // is never read.
    ASSERT_EQ(1, ReadToolTableText("I 3\nMAGAZINE 3 FLAT 10, 20\nMAGAZINE 201 FLAT 5, 5\nMAGAZINE 4 FLAT 5, 5\n"));
    EXPECT_EQ(3, g_SpindleToolNumber);
    EXPECT_EQ(3, g_SelectedToolNumber);
    EXPECT_EQ(0, g_ToolTable[4].defined);  // reading stopped at 201
    // After reading, the spindle tool's record is copied into g_CurrentTool, here tool 3 with
    // diameter 10.
    EXPECT_EQ(3, g_CurrentToolNumber);
    EXPECT_FLOAT_EQ(10, g_CurrentTool.diameter);
    EXPECT_EQ(11, g_HighestToolNumber);
    // MAGAZINE 0 also ends the reading at once. The current tool then falls back to number 1,
    // undefined, and the tool length equals the holder offset.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 0 FLAT 10, 20\nMAGAZINE 1 FLAT 5, 5\n"));
    EXPECT_EQ(0, g_ToolTable[1].defined);
    EXPECT_EQ(1, g_CurrentToolNumber);
    EXPECT_EQ(0, g_CurrentTool.defined);
    EXPECT_DOUBLE_EQ(g_ToolHolderOffset, g_ToolLength);
}

TEST_F(ToolTableTest, ImportLineStartingWithIIsASpindleLine)
{
    // IMPORT on a line of its own, although it starts with I, leaves the spindle tool at 0 and
    // tool 2 a FLAT.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 2 FLAT 10, 20\nIMPORT \"a.stl\", 1, 2, 3\n"));
    EXPECT_EQ(0, g_SpindleToolNumber);
    EXPECT_EQ(TOOL_FLAT, g_ToolTable[2].type);
    // X IMPORT on the magazine line makes an STL tool named after the file. The three placement
    // values go to bodyPlacement, and the fourth value, 8, goes to neckDiameter.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 2 X IMPORT \"body.stl\", 1, 2, 3, 8\n"));
    const ToolRecord& t = g_ToolTable[2];
    EXPECT_EQ(TOOL_STL, t.type);
    EXPECT_STREQ("body.stl", t.name);
    EXPECT_DOUBLE_EQ(2, t.bodyPlacement[1]);
    EXPECT_FLOAT_EQ(8, t.neckDiameter);
}

TEST_F(ToolTableTest, ToolBasePointLengthTop)
{
    // With the base point at the top of the length, SHIFT is added to L1: 60 + 5 = 65. Without a
    // length definition SHIFT stays 5.
    g_ToolBasePoint = TOOL_BASE_LENGTH_TOP;
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 FLAT 10, 20\nLENGTH 60\nSHIFT 5\nMAGAZINE 2 FLAT 10, 20\nSHIFT 5\n"));
    EXPECT_FLOAT_EQ(65, g_ToolLengths[1]);
    EXPECT_FLOAT_EQ(5, g_ToolLengths[2]);  // no length definition: no correction
    // At the ball centre the ball of diameter 10 moves by its radius, 5, while the bull moves by
    // 0.
    g_ToolBasePoint = TOOL_BASE_BALL_CENTER;
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 BALL 10, 20\nLENGTH 60\nMAGAZINE 2 BULL 10, 2, 20\nLENGTH 60\n"));
    EXPECT_FLOAT_EQ(5, g_ToolLengths[1]);
    EXPECT_FLOAT_EQ(0, g_ToolLengths[2]);
    // At the corner centre the bull moves by its corner centre height, 2 (corner radius 2).
    g_ToolBasePoint = TOOL_BASE_F_CENTER;
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 2 BULL 10, 2, 20\nLENGTH 60\n"));
    EXPECT_FLOAT_EQ(2, g_ToolLengths[2]);
    g_ToolBasePoint = TOOL_BASE_BOTTOM;
}

TEST_F(ToolTableTest, CommandLineToolBecomesSpindleTool)
{
    g_CmdToolNumber = 2;
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 FLAT 10, 20\nMAGAZINE 2 BALL 6, 20\n"));
    EXPECT_EQ(2, g_SpindleToolNumber);
    EXPECT_EQ(TOOL_BALL, g_CurrentTool.type);
    g_CmdToolNumber = 0;
}

TEST_F(ToolTableTest, MissingFileKeepsTheCurrentTool)
{
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 BALL 6, 20\n"));
    // Point the reader at a file that does not exist in the test folder. snprintf keeps the path
    // within the buffer.
    std::snprintf(g_ToolTableFilePath, sizeof(g_ToolTableFilePath), "%s/none.ttl", ToolTestFolder().c_str());
    // A failed open returns -1 and sets status -1. The table is cleared, but g_CurrentTool keeps
    // the ball read before.
    EXPECT_EQ(-1, ReadToolTableFile());
    EXPECT_EQ(-1, g_ToolTableStatus);
    EXPECT_EQ(0, g_ToolTable[1].defined);
    EXPECT_EQ(TOOL_BALL, g_CurrentTool.type);
}

TEST_F(ToolTableTest, MalformedLinesNeverCrash)
{
    std::string longLine(5000, 'A');
    // A MAGAZINE word without a number ends the reading, so the FLAT after it is never defined.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE\nMAGAZINE 1 FLAT 10, 20\n"));
    EXPECT_EQ(0, g_ToolTable[1].defined);  // a MAGAZINE line without number ends the reading
    std::string text =
        "MAGAZINE 1\nMAGAZINE 1 CUTTER\nLIMIT%,,%\nOPT-F\nPEN\nARBOR3 ,,,,,,,,\n"
        "BALL \"unterminated\nATL\nATL " +
        std::string(400, 'x') + "\nLENGTH3;;;;\n" + longLine +
        "\nNAME= BALL 10, 10\nLAYOUT1\n\"\"\"\nPEN 1e300\nSHIFT -1e300\n";
    ASSERT_EQ(1, ReadToolTableText(text));
    // PEN 1e300 is still capped at 15, with no overflow in the conversion.
    EXPECT_EQ(15, g_ToolPenTable[1]);
    EXPECT_EQ(TOOL_BALL, g_ToolTable[1].type);  // the last shape line of the tool
    EXPECT_NE(nullptr, std::strstr(g_ToolTableMessage, "ATL"));
    // That line gives the ball no diameter: the tool's entry is refused, named by its line.
    EXPECT_EQ(0, g_ToolTable[1].defined);
    EXPECT_NE(nullptr, std::strstr(g_ToolTableMessage, "tool 1 refused: line 7, BALL")) << g_ToolTableMessage;
}

TEST_F(ToolTableTest, ShortMagazineLinesAndLinesWithoutEnd)
{
    // The shape may stand on the line after MAGAZINE. The last line has no newline and is still
    // read: tool 9, with no shape, is defined as GENERAL.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 5\nBALL 8, 20\nMAGAZINE 9"));
    EXPECT_EQ(TOOL_BALL, g_ToolTable[5].type);
    EXPECT_EQ(1, g_ToolTable[9].defined);
    EXPECT_EQ(TOOL_GENERAL, g_ToolTable[9].type);
    EXPECT_EQ(11, g_HighestToolNumber);
    // An ATL name of 300 characters is not opened; it is reported and g_ArborFileStatus stays 0.
    // PEN 3 at the end of an unterminated last line still counts.
    ASSERT_EQ(1, ReadToolTableText("ATL " + std::string(300, 'a') + "\nMAGAZINE 12 FLAT 4, 4 PEN 3"));
    EXPECT_EQ(0, g_ArborFileStatus);
    EXPECT_EQ(3, g_ToolPenTable[12]);
    EXPECT_EQ(12, g_HighestToolNumber);
    EXPECT_NE(nullptr, std::strstr(g_ToolTableMessage, "ATL"));
}

// Full path of a file under the fixture folder's tools directory.
std::string Fixture(const char* name) { return std::string(QUMBRA_FIXTURE_DIR) + "/tools/" + name; }

TEST_F(ToolTableTest, ImportToolReadsTheDxfOutline)
{
    const std::string dxf = Fixture("endmill_outline.dxf");
    // The same outline is read twice: tool 1 without a LENGTH line and tool 2 with one.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 X IMPORT-TOOL \"" + dxf +
                                   "\"\n"
                                   "MAGAZINE 2 X IMPORT-TOOL \"" +
                                   dxf + "\"\nLENGTH 50\n"));
    const ToolRecord& t = g_ToolTable[1];
    EXPECT_EQ(TOOL_DXF, t.type);
    // All 8 segments of the outline are used. The classes of segments start at 0, 3 and 5.
    EXPECT_EQ(8, t.dxfSegmentCount);
    EXPECT_EQ(8, t.dxfSegmentsUsed);
    EXPECT_EQ(0, t.dxfClassStart[0]);
    EXPECT_EQ(3, t.dxfClassStart[1]);
    EXPECT_EQ(5, t.dxfClassStart[2]);
    // Diameter 10, corner radius 1 and cutting length 20 all come from the outline, and the name
    // is the file's base name.
    EXPECT_FLOAT_EQ(10, t.diameter);
    EXPECT_FLOAT_EQ(1, t.cornerRadius);
    EXPECT_FLOAT_EQ(20, t.cuttingLength);
    EXPECT_STREQ("endmill_outline.dxf", t.name);
    EXPECT_EQ(dxf, std::string(t.shapeFile));
    EXPECT_DOUBLE_EQ(15, t.dxfExtents[0]);
    EXPECT_DOUBLE_EQ(60, t.dxfExtents[1]);
    // Without a LENGTH line the outline still fills L1 = 40, L6 = 8 and the holder's first step 30
    // × 20, but the length kind stays NONE.
    EXPECT_FLOAT_EQ(40, g_ToolLengthTable[1].lengths[0]);
    EXPECT_FLOAT_EQ(8, g_ToolLengthTable[1].lengths[5]);
    EXPECT_FLOAT_EQ(30, g_ArborTable[1].diameters[0]);
    EXPECT_FLOAT_EQ(20, g_ArborTable[1].lengths[0]);
    EXPECT_EQ(LENGTH_NONE, g_ToolLengthTable[1].kind);
    // With a LENGTH line only the first 3 segments are used, and L1 is taken from the table.
    EXPECT_EQ(3, g_ToolTable[2].dxfSegmentsUsed);  // with a LENGTH line: up to the shank
    EXPECT_FLOAT_EQ(50, g_ToolLengthTable[2].lengths[0]);
}

TEST_F(ToolTableTest, ImportToolProblemsAreReported)
{
    // Two lines, (0,0)–(3,0) and (3,0)–(3,9), written next to the tool table, so a relative name
    // finds the file: radius 3 gives diameter 6, and height 9 gives the cutting length.
    WriteToolTestFile("beside.dxf", "0\nLINE\n10\n0\n20\n0\n11\n3\n21\n0\n0\nLINE\n10\n3\n20\n0\n11\n3\n21\n9\n");
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 X IMPORT-TOOL \"" + Fixture("malformed.dxf") +
                                   "\"\n"
                                   "MAGAZINE 2 X IMPORT-TOOL \"" +
                                   Fixture("many_arcs.dxf") +
                                   "\"\n"
                                   "MAGAZINE 3 X IMPORT-TOOL \"beside.dxf\"\n"
                                   "MAGAZINE 4 X IMPORT-TOOL \"missing.dxf\"\n"
                                   "MAGAZINE 6 X IMPORT-TOOL \"missing.dxf\"\nFLAT 10, 20\n"));
    // MAGAZINE 6's outline cannot be opened, but the FLAT line after it gives the tool a shape, so
    // the entry is kept.
    EXPECT_EQ(TOOL_FLAT, g_ToolTable[6].type);  // a later shape replaces the one that could not be read
    EXPECT_EQ(1, g_ToolTable[6].defined);
    EXPECT_EQ(0, IsToolEntryRefused(6));
    // An outline that cannot be read would cut nothing: the entry is refused, and so is one whose
    // outline needs too many profile points.
    for (int n : {1, 2, 4}) {
        EXPECT_EQ(0, g_ToolTable[n].defined) << n;
        EXPECT_EQ(1, IsToolEntryRefused(n)) << n;
    }
    // Magazine 5 does not appear in the text, so it is neither defined nor refused.
    EXPECT_EQ(0, IsToolEntryRefused(5));  // a number the table does not name is not refused
    EXPECT_EQ(1, g_ToolTable[3].defined);
    EXPECT_EQ(0, IsToolEntryRefused(3));
    EXPECT_EQ(TOOL_DXF, g_ToolTable[3].type);  // found beside the tool table
    EXPECT_FLOAT_EQ(6, g_ToolTable[3].diameter);
    EXPECT_FLOAT_EQ(9, g_ToolTable[3].cuttingLength);
    // Each problem leaves its own text in the message: a malformed file, a refused tool 2, and a
    // file that cannot be opened.
    EXPECT_NE(nullptr, std::strstr(g_ToolTableMessage, "malformed"));
    EXPECT_NE(nullptr, std::strstr(g_ToolTableMessage, "tool 2 refused"));
    EXPECT_NE(nullptr, std::strstr(g_ToolTableMessage, "cannot be opened"));
}

// Absurd values found by fuzzing: each file is read and its tools built without an out-of-range
// conversion or a write past a buffer.
TEST_F(ToolTableTest, AbsurdValuesAreReadSafely)
{
    // Add further fuzzed tables to this list; each is read on its own and checked by the same
    // loop.
    const char* const tables[] = {
        "MAGAZINE 1 OVAL -1e38, 1e38, 4, 20\n",  // arc point count of a span far below the int range
    };
    for (const char* text : tables) {
        SCOPED_TRACE(text);
        ASSERT_EQ(1, ReadToolTableText(text));
        // The OVAL is built once, and then refused for its negative diameter.
        EXPECT_EQ(0, g_ToolTable[1].defined);  // built once, then refused for its negative diameter
        EXPECT_NE(nullptr, std::strstr(g_ToolTableMessage, "tool 1 refused"));
        // The profile never holds more points than its buffer, even for a span as large as this.
        EXPECT_LE(g_ToolProfilePointCount, TOOL_PROFILE_MAX_POINTS);
    }
}

}  // namespace

namespace {

TEST_F(ToolTableTest, ImportReadsTheStlBodyAndSelectionTurnsItForTheAngleHead)
{
    // Two facets span x 0..4, y 0..6, z 0..10. With placement 1, 2, 3 the body spans x 1..5, y
    // 2..8, z 3..13.
    const std::string body = WriteToolTestFile(
        "box_body.stl",
        "solid\n"
        "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 4 0 0\nvertex 0 6 0\nendloop\nendfacet\n"
        "facet normal 0 0 1\nouter loop\nvertex 4 6 10\nvertex 0 6 10\nvertex 4 0 10\nendloop\nendfacet\n"
        "endsolid\n");
    // Tool 3 reads the box. Tool 4 names a file that does not exist, and being read last it leaves
    // no current body.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 3 X IMPORT \"box_body.stl\", 1, 2, 3, 8\n"
                                   "MAGAZINE 4 X IMPORT \"missing_body.stl\", 0, 0, 0, 8\n"));
    // The last IMPORT line names a missing file: reported, no body kept, the entry refused.
    EXPECT_EQ(0, g_ToolBodyFacetCount);
    EXPECT_NE(nullptr, std::strstr(g_ToolTableMessage, "missing_body.stl"));
    EXPECT_EQ(0, g_ToolTable[4].defined);
    EXPECT_EQ(1, IsToolEntryRefused(4));
    EXPECT_EQ(1, g_ToolTable[3].defined);
    const ToolRecord& t = g_ToolTable[3];
    EXPECT_EQ(TOOL_STL, t.type);
    // The diameter is the mean of the x and y widths, and the cutting length is the z span.
    EXPECT_FLOAT_EQ(5, t.diameter);        // ((5 - 1) + (8 - 2)) / 2
    EXPECT_FLOAT_EQ(10, t.cuttingLength);  // 13 - 3
    // Selecting the tool loads its body again, turned by A = 90 degrees about X for a tilted head.
    g_ToolDirectionTilted = 1;
    g_AngleHeadAngles[0] = 90;
    SelectCurrentTool(3, 0);
    g_ToolDirectionTilted = 0;
    g_AngleHeadAngles[0] = 0;
    ASSERT_EQ(2, g_ToolBodyFacetCount);
    ASSERT_NE(nullptr, g_ToolBodyFacets);
    // Turned about X by 90 degrees, the box y 2..8, z 3..13 becomes y' −13..−3, z' 2..8, while x
    // stays 1..5.
    EXPECT_DOUBLE_EQ(1, g_ToolBodyBox[0][0]);
    EXPECT_DOUBLE_EQ(-13, g_ToolBodyBox[0][1]);  // (y, z) turned by 90: y' = -z, z' = y
    EXPECT_DOUBLE_EQ(8, g_ToolBodyBox[1][2]);
    // The offset 3 skips three values that lead facet 0 before its first vertex. Vertex (0,0,0)
    // plus placement is (1,2,3), which turns to (1,−3,2).
    EXPECT_DOUBLE_EQ(1, g_ToolBodyFacets[3 + 0]);  // facet 0, vertex 0: (0, 0, 0) + placement, turned
    EXPECT_DOUBLE_EQ(-3, g_ToolBodyFacets[3 + 1]);
    EXPECT_DOUBLE_EQ(2, g_ToolBodyFacets[3 + 2]);
    // FreeToolShapeBuffers releases the body buffers and clears the current body pointer.
    FreeToolShapeBuffers();
    EXPECT_EQ(nullptr, g_ToolBodyFacets);
    std::remove(body.c_str());
}

TEST_F(ToolTableTest, EachImportToolKeepsTheBodyReadWithTheTable)
{
    // A body of one facet at z 0 and one at z 3 (a single flat facet encloses no volume and is refused).
    const std::string one = WriteToolTestFile(
        "one_body.stl",
        "solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 4 0 0\nvertex 0 6 0\nendloop\nendfacet\n"
        "facet normal 0 0 1\nouter loop\nvertex 0 0 3\nvertex 4 0 3\nvertex 0 6 3\nendloop\nendfacet\nendsolid\n");
    const std::string two = WriteToolTestFile(
        "two_body.stl",
        "solid\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 2 0 0\nvertex 0 2 0\nendloop\nendfacet\n"
        "facet normal 0 0 1\nouter loop\nvertex 0 0 5\nvertex 2 0 5\nvertex 0 2 5\nendloop\nendfacet\nendsolid\n");
    // Each IMPORT reads its STL while the table is read. Tool 1 is a plain FLAT with no body.
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 FLAT 10, 20\n"
                                   "MAGAZINE 2 X IMPORT \"one_body.stl\", 0, 0, 0, 8\n"
                                   "MAGAZINE 3 X IMPORT \"two_body.stl\", 0, 0, 0, 8\n"));
    // The files are gone: selecting reads nothing, each tool gets the body read with the table.
    std::remove(one.c_str());
    std::remove(two.c_str());
    // The files are already removed, so the bodies shown here can only come from the table: tool
    // 2's y span ends at 6.
    SelectCurrentTool(2, 0);
    EXPECT_EQ(2, g_ToolBodyFacetCount);
    EXPECT_DOUBLE_EQ(6, g_ToolBodyBox[1][1]);
    SelectCurrentTool(3, 0);
    EXPECT_EQ(2, g_ToolBodyFacetCount);
    const double* threeFacets = g_ToolBodyFacets;
    // Selecting a tool without a body clears the current body pointer and count.
    SelectCurrentTool(1, 0);  // a tool without a body leaves none current
    EXPECT_EQ(0, g_ToolBodyFacetCount);
    EXPECT_EQ(nullptr, g_ToolBodyFacets);
    SelectCurrentTool(3, 0);
    // Selecting tool 3 again gives back the same buffer, because the body belongs to the tool
    // record and is not read again.
    EXPECT_EQ(threeFacets, g_ToolBodyFacets);
    FreeToolShapeBuffers();
    // Freeing the shape buffers also clears the body each tool record held.
    EXPECT_EQ(nullptr, g_ToolTable[3].body);
}

}  // namespace
