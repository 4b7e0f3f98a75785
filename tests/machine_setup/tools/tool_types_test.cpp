// The tool types' table: every code has its row, a code the system does not know reads as the unknown
// type, and what differs by type (names in both languages, the A length kinds, the length lines of a
// scribing tool, the ball centre of the base point) reaches the tools a table describes.
#include <gtest/gtest.h>

#include <climits>

#include "machine_setup/tools/tool_type_name.h"
#include "machine_setup/tools/tool_types.h"
#include "platform/ui/shell_services.h"
#include "tests/machine_setup/tools/tool_test_support.h"

namespace {

const int kKnownCodes[] = {TOOL_GENERAL,  TOOL_BALL, TOOL_FLAT,   TOOL_BULL,   TOOL_TAPER_BALL,
                           TOOL_VERTICAL, TOOL_OVAL, TOOL_T_SLOT, TOOL_SPHERE, TOOL_RADIUS,
                           TOOL_SCRIBING, TOOL_DXF,  TOOL_STL};

TEST(ToolTypes, EveryCodeHasItsRowAndAnyOtherReadsAsUnknown)
{
    for (int code : kKnownCodes) {
        EXPECT_EQ(KnownToolType(code), code);
        EXPECT_EQ(GetToolTypeTraits(code).type, code);
    }
    for (int code : {int(TOOL_UNKNOWN), -2, 10, 98, 100, 989, 991, 998, 1000, 1100, INT_MAX, INT_MIN}) {
        EXPECT_EQ(KnownToolType(code), TOOL_UNKNOWN) << code;
        const ToolTypeTraits& unknown = GetToolTypeTraits(code);
        EXPECT_EQ(unknown.type, TOOL_UNKNOWN);
        // No diameter is asked of it, no library gives it, it takes length lines and cuts as a profile.
        EXPECT_EQ(unknown.fromDimensions, 0);
        EXPECT_EQ(unknown.fromLibrary, 0);
        EXPECT_EQ(unknown.lengthLines, 1);
        EXPECT_EQ(unknown.rayCut, TOOL_CUT_PROFILE);
    }
}

TEST(ToolTypes, NamesInBothLanguages)
{
    const struct {
        int type;
        const char* english;
        const char* japanese;
    } cases[] = {
        {TOOL_GENERAL, "Other Tool", "その他の工具"},
        {TOOL_BALL, "Ball End mill", "ボールエンドミル"},
        {TOOL_FLAT, "Flat End mill", "フラットエンドミル"},
        {TOOL_BULL, "Bull End mill", "ブルエンドミル"},
        {TOOL_TAPER_BALL, "Taper Ball End mill", "テーパーボールエンドミル"},
        {TOOL_VERTICAL, "Vertical Mill", "バーティカルミル"},
        {TOOL_OVAL, "Oval Mill", "オーバルミル"},
        {TOOL_T_SLOT, "T-Throw", "Tスロー"},
        {TOOL_SPHERE, "Other Tool", "その他の工具"},
        {TOOL_RADIUS, "Radius Mill", "ラジアスミル"},
        {TOOL_SCRIBING, "Kegaki Tool", "ケガキ工具"},
        {TOOL_DXF, "Import Dxf", "Import Dxf"},
        {TOOL_STL, "Import Tool", "Import Tool"},
        {TOOL_UNKNOWN, "Other Tool", "その他の工具"},
        {777, "Other Tool", "その他の工具"},
    };
    ToolRecord tool{};
    tool.defined = 1;
    tool.diameter = 10.0f;
    char text[64];
    for (const auto& c : cases) {
        tool.type = c.type;
        g_EnglishUi = 1;
        GetToolTypeName(&tool, text, sizeof text);
        EXPECT_STREQ(text, c.english) << c.type;
        g_EnglishUi = 0;
        GetToolTypeName(&tool, text, sizeof text);
        EXPECT_STREQ(text, c.japanese) << c.type;
    }
    tool.type = TOOL_OVAL;
    tool.cornerCentreRadius = 6.0f;  // beyond the radius: the oval-R mill
    GetToolTypeName(&tool, text, sizeof text);
    EXPECT_STREQ(text, "複合楕円ミル");
    g_EnglishUi = 1;
}

class ToolTypeTable : public ::testing::Test {
protected:
    void SetUp() override { ResetToolSettings(); }
    void TearDown() override { g_ToolBasePoint = TOOL_BASE_BOTTOM; }
};

// The A length lines keep their kind for the shapes with a neck of their own and give the plain kind
// to the others; a scribing tool takes no length and keeps its holder unused.
TEST_F(ToolTypeTable, LengthLinesByType)
{
    const struct {
        const char* shape;
        int twoA, threeA;
    } cases[] = {
        {"BALL 10, 30", LENGTH_TWO_A, LENGTH_THREE_A},
        {"FLAT 10, 30", LENGTH_TWO_A, LENGTH_THREE_A},
        {"BULL 10, 2, 30", LENGTH_TWO_A, LENGTH_THREE_A},
        {"TAPERBALL 3, 10, 40", LENGTH_TWO_A, LENGTH_THREE_A},
        {"VERTICAL 20, 4, 10", LENGTH_TWO, LENGTH_THREE},
        {"OVAL 20, 3, 12, 15", LENGTH_TWO_A, LENGTH_THREE_A},
        {"T-THROW 30, 6, 1, 1, 12", LENGTH_TWO_A, LENGTH_THREE},
        {"SPHERE 10, 4", LENGTH_TWO, LENGTH_THREE},
        {"RADIUS 20, 3, 3", LENGTH_TWO, LENGTH_THREE},
        {"DRILL 8, 45, 40", LENGTH_TWO_A, LENGTH_THREE_A},
        {"KEGAKI 6, 3", LENGTH_NONE, LENGTH_NONE},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("MAGAZINE 1 ") + c.shape + "\nLENGTH2A 50, 25, 10, 14\nARBOR 30, 20\n" +
                                 "MAGAZINE 2 " + c.shape + "\nLENGTH3A 50, 25, 10, 5, 30, 16\n";
        ResetToolSettings();
        ASSERT_EQ(1, ReadToolTableText(text.c_str())) << c.shape;
        EXPECT_EQ(g_ToolLengthTable[1].kind, c.twoA) << c.shape;
        EXPECT_EQ(g_ToolLengthTable[2].kind, c.threeA) << c.shape;
        EXPECT_EQ(g_ArborTable[1].used, c.twoA == LENGTH_NONE ? 0 : 1) << c.shape;
    }
}

// BALL-CENTER raises the length shift of the ball-ended tools by their corner radius only.
TEST_F(ToolTypeTable, BallCentreBasePointByType)
{
    g_ToolBasePoint = TOOL_BASE_BALL_CENTER;
    ASSERT_EQ(1, ReadToolTableText("MAGAZINE 1 BALL 10, 30\nLENGTH 80\nSHIFT 100\n"
                                   "MAGAZINE 2 TAPERBALL 3, 10, 40\nLENGTH 80\nSHIFT 100\n"
                                   "MAGAZINE 3 BULL 10, 2, 30\nLENGTH 80\nSHIFT 100\n"
                                   "MAGAZINE 4 FLAT 10, 30\nLENGTH 80\nSHIFT 100\n"));
    EXPECT_FLOAT_EQ(g_ToolLengths[1], 105.0f);
    EXPECT_FLOAT_EQ(g_ToolLengths[2], 103.0f);
    EXPECT_FLOAT_EQ(g_ToolLengths[3], 100.0f);
    EXPECT_FLOAT_EQ(g_ToolLengths[4], 100.0f);
}

}  // namespace
