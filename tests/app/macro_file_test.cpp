// The macro lines: file arguments (quoted and plain, missing ones, the path macros), the check letters,
// the pitch lines, the keys and the status bar's macro part.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/macro_keywords.h"
#include "app/macro_language.h"
#include "app/macro_state.h"
#include "app/request_outcome.h"
#include "app/run_control.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/ui/shell_services.h"
#include "work_model/work_creation.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

namespace {

TEST(MacroFile, FileArguments)
{
    std::snprintf(g_NcFolder, sizeof g_NcFolder, "/nc/");
    std::snprintf(g_DmeFolder, sizeof g_DmeFolder, "/work/");
    struct Case {
        const char* text;      // the line from the argument's column on
        const char* argument;  // null: none
        int restAt;            // position after the argument
    };
    const Case cases[] = {
        {" part.dme\n", "part.dme", 10},
        {"\t \"my part.dme\" rest", "my part.dme", 15},
        {" last", "last", 5},      // no line end: the last character stays
        {"part.dme", nullptr, 0},  // no blank before it
        {" \"unclosed.dme", nullptr, 0},
        {"   \n", nullptr, 0},
        {" \"\"", nullptr, 0},
        {" $(workdir)part.dme", "/work/part.dme", 19},
        {" $(NCDIR)a.nc", "/nc/a.nc", 13},
        {" $(other)x", "x", 10},
        {" a$(ncdir", "a", 9},  // an unclosed macro ends the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[kPathSize] = "unchanged";
        const char* rest = ParseMacroFileArgument(c.text, out, sizeof out);
        if (c.argument == nullptr) {
            EXPECT_EQ(rest, nullptr);
            EXPECT_STREQ(out, "unchanged");
        } else {
            ASSERT_NE(rest, nullptr);
            EXPECT_STREQ(out, c.argument);
            EXPECT_EQ(rest - c.text, c.restAt);
        }
    }
    // An argument longer than its buffer, as written or expanded, is refused whole, never cut.
    std::snprintf(g_DmeFolder, sizeof g_DmeFolder, "/%s", std::string(200, 'w').c_str());
    const struct {
        std::string text;
        int size;
        int tooLong;
    } lengths[] = {
        {" " + std::string(600, 'n'), kPathSize, 1},
        {" \"" + std::string(256, 'n') + "\"", kPathSize, 1},
        {" " + std::string(255, 'n'), kPathSize, 0},
        {" " + std::string(15, 'n'), 16, 0},
        {" " + std::string(16, 'n'), 16, 1},
        {" $(workdir)" + std::string(60, 'n'), kPathSize, 1},  // 261 once expanded
    };
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.text.size());
        std::vector<char> out(static_cast<size_t>(c.size), 'x');
        out.back() = '\0';
        int tooLong = -1;
        const char* rest = ParseMacroFileArgument(c.text.c_str(), out.data(), c.size, &tooLong);
        EXPECT_EQ(tooLong, c.tooLong);
        EXPECT_EQ(rest == nullptr, c.tooLong == 1);
        if (c.tooLong) {
            EXPECT_EQ(std::string(out.data()), std::string(static_cast<size_t>(c.size - 1), 'x'));  // unchanged
        }
    }
    // A folder setting without its closing separator is joined to the name with one.
    std::snprintf(g_DmeFolder, sizeof g_DmeFolder, "/w");
    char joined[kPathSize];
    ExpandPathMacros("$(workdir)p.dme", joined, sizeof joined);
    EXPECT_STREQ(joined, "/w/p.dme");
    ExpandPathMacros("$(workdir)/p.dme", joined, sizeof joined);
    EXPECT_STREQ(joined, "/w/p.dme");
    g_NcFolder[0] = g_DmeFolder[0] = '\0';
}

}  // namespace

namespace {

// The check letters of SET_INTERFERENCE_CHECK, and the lines that set the pitches: a pitch of 0 or less,
// or a negative move pitch, leaves every setting as it was.
struct MacroSettings : ::testing::Test {
    void SetUp() override
    {
        g_WorkPitch = g_WorkPitchSetting = 0.5;
        g_MovePitch = 1.0;
        g_AutoWorkPitch = g_AutoMovePitch = 1;
    }
};

TEST_F(MacroSettings, InterferenceCheckLetters)
{
    struct Case {
        const char* line;
        int interference, arbor, height, chip;
    };
    const Case cases[] = {
        {"SET_INTERFERENCE_CHECK    NOYS", 0, 1, 2, 3},
        {"SET_INTERFERENCE_CHECK    YCOS", 1, 2, 1, 3},
        {"SET_INTERFERENCE_CHECK    SSSS", 2, 4, 3, 3},
        {"SET_INTERFERENCE_CHECK    \tYY", 1, 3, 0, 0},  // the line's end gives 0
        {"SET_INTERFERENCE_CHECK NOYS", 0, 1, 2, 3},     // blanks before the letters, however many
        // Refused, every check as it was: letters are case-sensitive, one stands outside its table, or
        // there are none.
        {"SET_INTERFERENCE_CHECK    nosy", 9, 9, 9, 9},
        {"SET_INTERFERENCE_CHECK    NOXS", 9, 9, 9, 9},
        {"SET_INTERFERENCE_CHECK    NO S", 9, 9, 9, 9},
        {"SET_INTERFERENCE_CHECK", 9, 9, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        g_InterferenceCheck = g_ArborCheck = g_HeightCheck = g_ChipWidthCheck = 9;
        EXPECT_EQ(CarryOutMacroLine(c.line), 1);
        EXPECT_EQ(g_InterferenceCheck, c.interference);
        EXPECT_EQ(g_ArborCheck, c.arbor);
        EXPECT_EQ(g_HeightCheck, c.height);
        EXPECT_EQ(g_ChipWidthCheck, c.chip);
    }
}

// A pitch a run cannot use (a work pitch of 0 or less, a move pitch below 0 or below the smallest one)
// leaves every setting as it was and is a step not done.
TEST_F(MacroSettings, Pitches)
{
    struct Case {
        const char* line;
        double work, move;
        int autoWork, autoMove;
        int refused;
    };
    const Case cases[] = {
        {"SET_WORK_PITCH 0.25", 0.25, 1.0, 0, 1, 0},
        {"SET_WORK_PITCH 0", 0.5, 1.0, 1, 1, 1},
        {"SET_WORK_PITCH -0.2", 0.5, 1.0, 1, 1, 1},
        {"SET_WORK_PITCH", 0.5, 1.0, 1, 1, 1},  // a pitch line without its number
        {"SET_WORK_PITCH nan", 0.5, 1.0, 1, 1, 1},
        {"SET_WORK_PITCH 0,5", 0.5, 1.0, 1, 1, 1},
        {"SET_WORK_PITCH 1O", 0.5, 1.0, 1, 1, 1},
        {"SET_MOVE_PITCH 0.3", 0.5, 0.3, 1, 0, 0},
        {"SET_MOVE_PITCH 0", 0.5, 0.0, 1, 0, 0},  // every move one step
        {"SET_MOVE_PITCH 0.001", 0.5, 0.001, 1, 0, 0},
        {"SET_MOVE_PITCH -1", 0.5, 1.0, 1, 1, 1},
        {"SET_MOVE_PITCH 1e-6", 0.5, 1.0, 1, 1, 1},
        {"SET_MOVE_PITCH 1e-300", 0.5, 1.0, 1, 1, 1},
        {"SET_PITCH 0.2,0.4", 0.2, 0.4, 0, 0, 0},
        {"SET_PITCH 0.2", 0.2, 1.0, 0, 1, 0},  // without a move pitch the move pitch follows
        {"SET_PITCH 0,0.4", 0.5, 1.0, 1, 1, 1},
        {"SET_PITCH 0.2,-0.4", 0.5, 1.0, 1, 1, 1},
        {"SET_PITCH 0.2,0.0009", 0.5, 1.0, 1, 1, 1},
        {"SET_PITCH 0.2,abc", 0.5, 1.0, 1, 1, 1},
        {"SET_PITCH 0.2,0.4,0.6", 0.5, 1.0, 1, 1, 1},
        {"SET_MACHINE_CHECK", 0.5, 1.0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetUp();
        ResetRequestOutcome();
        BeginRequests();
        EXPECT_EQ(CarryOutMacroLine(c.line), 1);
        EndRequests();
        EXPECT_DOUBLE_EQ(g_WorkPitch, c.work);
        EXPECT_DOUBLE_EQ(g_WorkPitchSetting, c.work);
        EXPECT_DOUBLE_EQ(g_MovePitch, c.move);
        EXPECT_EQ(g_AutoWorkPitch, c.autoWork);
        EXPECT_EQ(g_AutoMovePitch, c.autoMove);
        EXPECT_EQ(GetRequestOutcome(), c.refused ? OUTCOME_FAILED : OUTCOME_CLEAN);
    }
    ResetRequestOutcome();
}

// A keyword is found at the line's start in either case, as a whole word: a line that begins with no
// keyword (a keyword cut short or run on into other text, a blank before it, CONTINUE) does nothing.
TEST_F(MacroSettings, KeywordsMatchAtTheStartInEitherCase)
{
    struct Case {
        const char* line;
        double work, move;
        int result;
    };
    const Case cases[] = {
        {"set_work_pitch 0.25", 0.25, 1.0, 1},
        {"Set_Move_Pitch 0.3", 0.5, 0.3, 1},
        {"SET_PITCHES 0.2,0.4", 0.5, 1.0, 1},
        {"set_pitch\t0.2", 0.2, 1.0, 1},
        {"SET_WORK_PITC 0.25", 0.5, 1.0, 1},
        {" SET_WORK_PITCH 0.25", 0.5, 1.0, 1},
        {"#SET_WORK_PITCH 0.25", 0.5, 1.0, 1},
        {"CONTINUE", 0.5, 1.0, 1},
        {"exit", 0.5, 1.0, 0},
        {"EXITING", 0.5, 1.0, 1},
        {"EXIT now", 0.5, 1.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetUp();
        ResetRequestOutcome();
        BeginRequests();
        EXPECT_EQ(CarryOutMacroLine(c.line), c.result);
        EndRequests();
        EXPECT_DOUBLE_EQ(g_WorkPitch, c.work);
        EXPECT_DOUBLE_EQ(g_MovePitch, c.move);
    }
    ResetRequestOutcome();
    g_InterferenceCheck = 9;
    EXPECT_EQ(CarryOutMacroLine("set_interference_check    SSSS"), 1);
    EXPECT_EQ(g_InterferenceCheck, 2);
}

TEST(MacroFile, KeyLines)
{
    struct Case {
        const char* line;
        int key, toView;
    };
    const Case cases[] = {
        {"KEY F6", 117, 1},
        {"KEY F1", 112, 1},
        {"KEY f5", 116, 1},
        {"KEY R", 'R', 0},
        {"KEY t", 'T', 0},  // a lower-case letter presses its letter, never F5
        {"KEY 1", '1', 0},
        {"KEY M", 0, 0},
        {"KEY z", 0, 0},
        {"KEY R ", 'R', 0},
        // No key of the list: refused.
        {"KEY", -1, 0},
        {"KEY F0", -1, 0},
        {"KEY F10", -1, 0},
        {"KEY AB", -1, 0},
        {"KEYR", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int toView = -1;
        EXPECT_EQ(MacroKeyCode(c.line, &toView), c.key);
        EXPECT_EQ(toView, c.toView);
    }
    // Every byte after "KEY ": a visible ASCII character presses its key (a letter its capital's),
    // M and Z are the keys a macro does not press (0), every other byte names no key (-1).
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char line[] = {'K', 'E', 'Y', ' ', static_cast<char>(b), '\0'};
        int expected = -1;
        if (b == 'M' || b == 'Z' || b == 'm' || b == 'z')
            expected = 0;
        else if (b >= 'a' && b <= 'z')
            expected = b - 'a' + 'A';
        else if (b >= 0x21 && b <= 0x7E)
            expected = b;
        int toView = -1;
        EXPECT_EQ(MacroKeyCode(line, &toView), expected);
        EXPECT_EQ(toView, 0);
    }
    // Every function key from F0 to F10 in either case: F1 to F9 go to the view, the others name no key.
    for (const char* f : {"F", "f"}) {
        for (int n = 0; n <= 10; ++n) {
            const std::string line = std::string("KEY ") + f + std::to_string(n);
            SCOPED_TRACE(line);
            const bool named = n >= 1 && n <= 9;
            int toView = -1;
            EXPECT_EQ(MacroKeyCode(line.c_str(), &toView), named ? 111 + n : -1);
            EXPECT_EQ(toView, named ? 1 : 0);
        }
    }
}

// Status bar part 9: the running line, then a break or a clean end shown once.
TEST(MacroFile, MacroStatus)
{
    char text[MACRO_STATUS_SIZE];
    g_EnglishUi = 1;
    SetMacroLine("CUT(REAL)");
    StoreRunFlag(g_MacroRunning, 1);
    FormatMacroStatus(0, text, sizeof text);
    EXPECT_STREQ(text, "Runnning MAC:CUT(REAL)");
    StoreRunFlag(g_MacroRunning, 0);
    StoreRunFlag(g_MacroBreakState, 2);
    FormatMacroStatus(1, text, sizeof text);  // minimised: kept for later
    EXPECT_STREQ(text, "");
    FormatMacroStatus(0, text, sizeof text);
    EXPECT_STREQ(text, "Break Macro:CUT(REAL)");
    EXPECT_EQ(LoadRunFlag(g_MacroBreakState), 0);
    StoreRunFlag(g_MacroCompleted, 1);
    FormatMacroStatus(0, text, sizeof text);
    EXPECT_STREQ(text, "Complete Macro");
    FormatMacroStatus(0, text, sizeof text);
    EXPECT_STREQ(text, "");
    g_EnglishUi = 0;
}

}  // namespace

namespace {

// SELECT_BASIC_MODEL needs a work; another file than the loaded model's drops that model (the next
// difference painting loads the new one), the same file keeps it.
TEST(MacroFile, SelectBasicModel)
{
    const int defined = g_WorkDefined;
    const double box[6] = {0, 0, -5, 10, 10, 0};
    g_BasicModelPath[0] = g_BasicModelTitle[0] = '\0';
    g_WorkDefined = 0;
    CarryOutMacroLine("SELECT_BASIC_MODEL /m/a.stl");
    EXPECT_STREQ(g_BasicModelPath, "");
    g_WorkDefined = 1;
    CarryOutMacroLine("SELECT_BASIC_MODEL /m/a.stl");
    EXPECT_STREQ(g_BasicModelPath, "/m/a.stl");
    EXPECT_STREQ(g_BasicModelTitle, "a.stl");
    ASSERT_EQ(CreateBoxWorkIdentity(&g_BasicModel, box, 1.0), 1);
    CarryOutMacroLine("SELECT_BASIC_MODEL /m/a.stl");
    EXPECT_GT(g_BasicModel.nodeCountX, 0);
    CarryOutMacroLine("SELECT_BASIC_MODEL \"/m/other model.stl\"");
    EXPECT_STREQ(g_BasicModelTitle, "other model.stl");
    EXPECT_EQ(g_BasicModel.nodeCountX, 0);
    DestroyWorkModel(&g_BasicModel);
    g_BasicModelPath[0] = g_BasicModelTitle[0] = '\0';
    g_WorkDefined = defined;
}

}  // namespace
