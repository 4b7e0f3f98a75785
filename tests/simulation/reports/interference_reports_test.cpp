// The interference reports against hand-written golden files: the summary list with entries in the
// main program and in a sub-program, the detailed list when "interference2.txt" exists (with an entry
// head for the first lines of every level), a reason still pending at the end of the run; the
// status-bar text and the interference-code tags.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "nc/interpreter_state.h"
#include "nc/nc_line_reader.h"
#include "nc/subprogram_calls.h"
#include "platform/os/files.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/check_flags.h"
#include "simulation/kernel/cutting.h"
#include "simulation/reports/interference_reports.h"
#include "tests/nc/motion_test_support.h"
#include "tests/simulation/checks/pair_flags.h"

namespace {

// Reads a report's expected text from the reports folder under the fixture directory; each test
// compares the whole written file against it.
std::string Golden(const char* name)
{
    std::string text;
    ReadWholeFile((std::string(QUMBRA_FIXTURE_DIR) + "/reports/" + name).c_str(), &text);
    return text;
}

// Each test gets its own temporary work folder, which is where the reports are written and then
// read back. The sound, silent, English and height-check settings are kept here so that TearDown
// can restore them.
class InterferenceReportTest : public ::testing::Test {
protected:
    motion_test::TempWorkFolder folder;
    int keptSound = 0, keptSilent = 0, keptEnglish = 0;
    int keptHeight = 0;
    // Starts every test with no stop reason flagged, no pause reason counted, the main program
    // level and the same program path.
    void SetUp() override
    {
        keptSound = g_SoundOn;
        keptSilent = g_SilentMode;
        keptEnglish = g_EnglishUi;
        keptHeight = g_HeightCheck;
        g_SoundOn = 0;
        // Silent mode is set so the test does not wait on the shell.
        g_SilentMode = 1;  // no shell opening of the lists
        std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", "C:\\NC\\PART1.NC");
        std::memset(g_StopReasonFlags, 0, sizeof g_StopReasonFlags);
        ClearCheckFlags();
        StoreRunFlag(g_PauseReasonCount, 0);
        g_SubprogramDepth = 0;
    }
    // Closes a report file that a failed assertion left open, so the next test's folder does not
    // inherit it. It also switches off the detailed mode and the check settings that the tests
    // turned on.
    void TearDown() override
    {
        if (g_InterferenceReportFile != nullptr) std::fclose(g_InterferenceReportFile);
        g_InterferenceReportFile = nullptr;
        g_DetailedInterferenceReport = 0;
        g_SoundOn = keptSound;
        g_SilentMode = keptSilent;
        g_EnglishUi = keptEnglish;
        g_HeightCheck = keptHeight;
        g_CheckToolVice = g_CheckHeadTable1 = 0;
        g_SubprogramDepth = 0;
        ClearCheckFlags();
    }
    // Stands in for the line reader: it sets the current line number and text, and snprintf
    // truncates any text longer than the buffer.
    static void SetLine(int number, const char* text)
    {
        g_NcLineNumber = number;
        std::snprintf(g_NcLineBuffer, sizeof g_NcLineBuffer, "%s", text);
    }
};

TEST_F(InterferenceReportTest, SummaryListMatchesGolden)
{
    SetLine(57, "G01 X10. Y20.\n");
    g_StopReasonFlags[18] = 1;  // TOOL-VICE
    StoreRunFlag(g_PauseReasonCount, 1);
    WriteInterferenceReport();
    // Writing the report counts as one more pause reason and consumes the flag it reported, so the
    // count goes from 1 to 2 and flag 18 goes back to 0.
    EXPECT_EQ(LoadRunFlag(g_PauseReasonCount), 2);
    EXPECT_EQ(g_StopReasonFlags[18], 0);

    // Inside a sub-program, with the reason still pending when the run ends.
    g_SubprogramDepth = 1;
    std::snprintf(g_SubprogramCallNames[0], sizeof g_SubprogramCallNames[0], "O1234");
    g_SubprogramLineCount[0] = 5;
    SetLine(300, "G00 Z-5.\n");
    // These flags are left set and unreported, so only closing the file can write them.
    for (int reason : {0, 18, 26, 28, 45, 49}) g_StopReasonFlags[reason] = 1;
    StoreRunFlag(g_PauseReasonCount, 1);
    // Closing writes the pending reasons and clears the file pointer. The pause count drops to 0,
    // not just by one.
    CloseInterferenceFile();
    EXPECT_EQ(g_InterferenceReportFile, nullptr);
    EXPECT_EQ(LoadRunFlag(g_PauseReasonCount), 0);
    EXPECT_EQ(ReadText(folder.File("interference.txt")), Golden("interference.txt"));
    EXPECT_FALSE(DoesFileExist(folder.File("interference2.txt").c_str()));
}

TEST_F(InterferenceReportTest, DetailedListWhenTheUserCreatedIt)
{
    // The empty file's existence is what switches on the detailed list; without it the summary
    // file is used.
    WriteText(folder.File("interference2.txt"), "");
    // A check setting of 2 gives a pause reason, whereas 1, as the later test shows, gives none
    // and opens no detailed list.
    g_CheckToolVice = 2;
    PairFlag(PAIR_PART_TOOL, TARGET_VICE) = 1;
    SetLine(12, "G01 X5.\n");
    OpenInterference2Report(CurrentCutContext());
    ASSERT_EQ(g_DetailedInterferenceReport, 1);
    const double tip1[3] = {1.0, 2.0, 3.0}, tip2[3] = {1.5, 2.0, 3.0};
    WriteInterference2Entry(CurrentCutContext());
    WriteInterference2Position(1, 2, tip1, 'A', 0.0, 'C', 90.0);
    WriteInterference2Entry(CurrentCutContext());
    WriteInterference2Position(2, 2, tip2, 'A', 0.0, 'C', 90.0);
    g_StopReasonFlags[18] = 1;
    StoreRunFlag(g_PauseReasonCount, 1);
    // Because detailed mode is on, flag 18 produces no summary file; the final check confirms
    // interference.txt never appears.
    WriteInterferenceReport();  // detailed mode: nothing goes to the summary

    SetLine(13, "G01 X6.\n");
    // The second line adds a length check and a head-versus-table pair, so the golden file holds
    // both kinds of entry.
    g_HeightCheck = 3;
    g_CheckFlags.length = 1;
    g_CheckHeadTable1 = 2;
    PairFlag(PAIR_PART_HEAD, TARGET_TABLE1) = 1;
    const double tip3[3] = {-4.25, 0.0, 12.0};
    WriteInterference2Entry(CurrentCutContext());
    WriteInterference2Position(1, 1, tip3, 'A', -30.5, 'C', 0.0);
    CloseInterferenceFile();
    EXPECT_EQ(g_DetailedInterferenceReport, 0);
    EXPECT_EQ(ReadText(folder.File("interference2.txt")), Golden("interference2.txt"));
    EXPECT_FALSE(DoesFileExist(folder.File("interference.txt").c_str()));
}

// A sub-program file counts its lines from 1 again, and the main program goes on from the calling line
// after it: the first lines of each level that fire get their own entry head all the same.
TEST_F(InterferenceReportTest, EveryLevelsFirstLinesGetTheirEntryHead)
{
    WriteText(folder.File("interference2.txt"), "");
    WriteText(folder.File("O7"), "G01 X7.\nG01 X8.\nM99\n");
    std::snprintf(g_SubprogramFolder, sizeof g_SubprogramFolder, "%s", folder.path.c_str());
    g_CheckToolVice = 2;
    PairFlag(PAIR_PART_TOOL, TARGET_VICE) = 1;
    const double tip[3] = {1.0, 2.0, 3.0};
    auto fire = [&tip] {
        WriteInterference2Entry(CurrentCutContext());
        WriteInterference2Position(1, 1, tip, 'A', 0.0, 'C', 0.0);
    };
    SetLine(1, "G01 X5.\n");
    OpenInterference2Report(CurrentCutContext());
    ASSERT_EQ(g_DetailedInterferenceReport, 1);
    fire();
    // Opening O7 raises the level to 1, and ReadNextNcLine then reads its lines numbered from 1.
    CallSubprogramFile("O7", -1);
    ASSERT_EQ(g_SubprogramDepth, 1);
    for (int line = 1; line <= 2; ++line) {
        ASSERT_EQ(ReadNextNcLine(), 1);
        fire();
    }
    ReturnFromSubprogram();
    SetLine(2, "G01 X6.\n");
    fire();
    CloseInterferenceFile();
    const std::string text = ReadText(folder.File("interference2.txt"));
    // Main-program heads carry only the line number, while sub-program heads are prefixed with the
    // file name.
    for (const char* head : {"\n1:G01 X5.\n", "\nO7:1:G01 X7.\n", "\nO7:2:G01 X8.\n", "\n2:G01 X6.\n"}) {
        EXPECT_NE(text.find(head), std::string::npos) << head << text;
    }
}

TEST_F(InterferenceReportTest, NoDetailedListWithoutTheFileOrWithoutAPauseReason)
{
    g_CheckToolVice = 1;  // stop setting: no pause reason
    PairFlag(PAIR_PART_TOOL, TARGET_VICE) = 1;
    WriteText(folder.File("interference2.txt"), "keep");
    // With no pause reason the existing file is neither opened nor truncated, so "keep" survives.
    OpenInterference2Report(CurrentCutContext());
    EXPECT_EQ(g_InterferenceReportFile, nullptr);
    EXPECT_EQ(ReadText(folder.File("interference2.txt")), "keep");
    std::remove(folder.File("interference2.txt").c_str());
    g_CheckToolVice = 2;
    // A pause reason without the file gives no detailed list either.
    OpenInterference2Report(CurrentCutContext());
    EXPECT_EQ(g_DetailedInterferenceReport, 0);
    EXPECT_EQ(g_InterferenceReportFile, nullptr);
}

TEST_F(InterferenceReportTest, StatusBarText)
{
    g_EnglishUi = 1;
    struct Case {
        std::vector<int> reasons;
        const char* text;
    };
    // Exactly two kinds get a "2)" prefix, and three or more show the first two followed by
    // "etc...". The text does not follow index order: 4 is listed before 2. No flags give an empty
    // text.
    const Case cases[] = {
        {{18}, "VICE Collide"},
        {{0, 4, 45}, "RAPID(G00),TAPER Collide,etc..."},
        {{4, 2}, "2)TAPER Collide,OVER LENGTH"},
        {{2, 5}, "2)OVER LENGTH,TOO FAST"},
        {{3}, "OVER CHIP"},
        {{2, 3, 9}, "OVER LENGTH,OVER CHIP,etc..."},
        {{1, 31}, "2)ARBOR,ARBORvsBASIC Collide"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::memset(g_StopReasonFlags, 0, sizeof g_StopReasonFlags);
        for (int r : c.reasons) g_StopReasonFlags[r] = 1;
        char text[INTERFERENCE_KINDS_TEXT_SIZE];
        FormatInterferenceKinds(text);
        EXPECT_STREQ(text, c.text);
    }
    // With English off, the same kind of flag is worded in the other language.
    g_EnglishUi = 0;
    std::memset(g_StopReasonFlags, 0, sizeof g_StopReasonFlags);
    g_StopReasonFlags[38] = 1;
    char text[INTERFERENCE_KINDS_TEXT_SIZE];
    FormatInterferenceKinds(text);
    EXPECT_STREQ(text, "HEAD1vsWORK干渉");
}

TEST_F(InterferenceReportTest, InterferenceCodeTags)
{
    const std::string path = folder.File("tags.txt");
    struct Case {
        int taper, part;
        const char* text;
    };
    const Case cases[] = {
        {0, 24, "(HEAD1vsVICE)"},
        {0, 1, "(ARBORvsWORK)"},
        {0, 15, "(HEADvsTABLE)"},
        {0, 37, "(HEAD2vsTABLE2)"},
        {0, 9, "(ARBORvsBASIC)"},
        {3, 0, "(TAPERvsWORK)"},
        {6, 8, "(TAPERvsTABLE1)(ARBORvsBASIC)"},
        {0, 0, ""},
    };
    // Each case reopens the file with "w", which truncates it, so only that case's tags are
    // compared. The taper tag is printed before the part tag, and code 0 prints nothing.
    for (const Case& c : cases) {
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        g_TaperInterferenceCode = c.taper;
        g_ReportedInterferenceCode = c.part;
        PrintTaperInterferenceTag(file);
        PrintPartInterferenceTag(file);
        std::fclose(file);
        EXPECT_EQ(ReadText(path), c.text);
    }
    // Resets both codes so later tests do not print stale tags.
    g_TaperInterferenceCode = g_ReportedInterferenceCode = 0;
}

}  // namespace
