// The warning file and the tool-length result lines against hand-written golden files; the warning
// file's name; the conditions under which no line is written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/simulation_services.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "nc/nc_line_reader.h"
#include "platform/os/files.h"
#include "platform/ui/shell_services.h"
#include "simulation/checks/check_flags.h"
#include "simulation/reports/tool_length_results.h"
#include "simulation/reports/warning_file.h"
#include "tests/nc/motion_test_support.h"

namespace {

// Reads a hand-written golden file from the fixtures' reports folder; each test compares it with
// the produced file as one whole string, so any byte that differs fails the test.
std::string Golden(const char* name)
{
    std::string text;
    ReadWholeFile((std::string(QUMBRA_FIXTURE_DIR) + "/reports/" + name).c_str(), &text);
    return text;
}

// The last extension is cut off before "_warning.txt" is added, and a dot inside a folder name
// does not count as one: "/home/u/a.b/PART" keeps "a.b" and only gains the ending, and "x.y.nc"
// loses only ".nc".
TEST(WarningFileName, ExtensionIsReplacedOrTheEndingAppended)
{
    // Each row pairs an NC path with the expected warning path; an empty NC path gives just the
    // ending.
    const char* const cases[][2] = {
        {"C:\\NC\\PART.NC", "C:\\NC\\PART_warning.txt"},
        {"C:\\NC\\PART", "C:\\NC\\PART_warning.txt"},
        {"/home/u/a.b/PART", "/home/u/a.b/PART_warning.txt"},
        {"x.y.nc", "x.y_warning.txt"},
        {"", "_warning.txt"},
    };
    for (const auto& c : cases) {
        char out[WARNING_FILE_PATH_SIZE];
        MakeWarningFilePath(c[0], out);
        EXPECT_STREQ(out, c[1]);
    }
    // The longest NC path a run opens keeps every byte, with or without an extension.
    const std::string folder = "/" + std::string(kPathSize - 10, 'd') + "/";
    // The path length works out as 1 + (kPathSize - 10) + 1 + 7 = kPathSize - 1 characters, the
    // longest a kPathSize buffer holds with its terminator.
    for (const std::string& name : {std::string("PART.NC"), std::string("PARTNCX")}) {
        const std::string path = folder + name;
        ASSERT_EQ(size_t(kPathSize - 1), path.size());
        char out[WARNING_FILE_PATH_SIZE];
        MakeWarningFilePath(path.c_str(), out);
        // Without an extension the result is kPathSize - 1 + 12 = kPathSize + 11 characters, so
        // this passes only if WARNING_FILE_PATH_SIZE leaves room for that many plus the
        // terminator.
        EXPECT_EQ(folder + (name == "PART.NC" ? "PART" : "PARTNCX") + "_warning.txt", out);
    }
}

// Each test gets a temporary folder, and the NC path points at PART.NC inside it, so the warning
// file is derived from that path and lands in the same folder.
class WarningFileTest : public ::testing::Test {
protected:
    motion_test::TempWorkFolder folder;
    int keptLevel = 0;
    void SetUp() override
    {
        keptLevel = g_WarningLevel;
        // The warning writer, as the program installs it at start-up.
        g_WarnLongRotaryMoveHook = WriteLongRotaryMoveWarning;
        std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", folder.File("PART.NC").c_str());
    }
    void TearDown() override
    {
        // A test may leave the warning file open; closing it here gives the next test a null
        // handle and releases the file before the folder member is destroyed after TearDown.
        if (g_WarningFile != nullptr) std::fclose(g_WarningFile);
        g_WarningFile = nullptr;
        g_WarnLongRotaryMoveHook = nullptr;
        g_WarningLevel = keptLevel;
        // The golden test enters a sub-program at depth 1; resetting keeps later tests on the main
        // program.
        g_SubprogramDepth = 0;
    }
};

TEST_F(WarningFileTest, EntriesFromTheKinematicsMatchGolden)
{
    g_WarningLevel = 1;
    g_WarningCount = 7;  // a count left from an earlier run
    g_NcLineNumber = 7;
    std::snprintf(g_NcLineBuffer, sizeof g_NcLineBuffer, "G00 A90.\n");
    WarnLongRotaryMove(0.0, 0.0, 90.0, 180.0);
    g_SubprogramDepth = 1;
    std::snprintf(g_SubprogramCallNames[0], sizeof g_SubprogramCallNames[0], "O0010");
    g_SubprogramLineCount[0] = 3;
    std::snprintf(g_NcLineBuffer, sizeof g_NcLineBuffer, "G00 C-170.\n");
    WarnLongRotaryMove(-10.5, 20.0, 0.0, -170.0);
    EXPECT_EQ(g_WarningCount, 2);
    EXPECT_STREQ(g_WarningFilePath, folder.File("PART_warning.txt").c_str());
    // The file is closed before it is read so that buffered entries reach the disk.
    std::fclose(g_WarningFile);
    g_WarningFile = nullptr;
    EXPECT_EQ(ReadText(folder.File("PART_warning.txt")), Golden("PART_warning.txt"));
}

// Two gates are tested one after the other: a running data check and a warning level of 0. Neither
// creates the file or counts a warning.
TEST_F(WarningFileTest, NothingAtWarningLevelZeroOrDuringTheDataCheck)
{
    g_WarningLevel = 1;
    g_WarningCount = 0;
    g_DataCheckRunning = 1;
    WarnLongRotaryMove(0.0, 0.0, 90.0, 180.0);
    g_DataCheckRunning = 0;
    EXPECT_EQ(g_WarningFile, nullptr);
    g_WarningLevel = 0;
    WarnLongRotaryMove(0.0, 0.0, 90.0, 180.0);
    EXPECT_EQ(g_WarningFile, nullptr);
    EXPECT_EQ(g_WarningCount, 0);
    EXPECT_FALSE(DoesFileExist(folder.File("PART_warning.txt").c_str()));
}

// A warning file that cannot be made gets no entry and no count: the frame opens the file when
// warnings were counted.
TEST_F(WarningFileTest, NoCountWhenTheFileCannotBeMade)
{
    g_WarningLevel = 1;
    g_WarningCount = 0;
    // The folder in this path does not exist, so the warning file cannot be created.
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", folder.File("no such folder/PART.NC").c_str());
    WarnLongRotaryMove(0.0, 0.0, 90.0, 180.0);
    EXPECT_EQ(g_WarningFile, nullptr);
    EXPECT_EQ(g_WarningCount, 0);
}

// Saves every global that the tests change and restores it in TearDown. Each test runs with an
// English UI and run mode 1, and length.txt is opened for writing so that each result line goes to
// a fresh file.
class ToolLengthResultTest : public ::testing::Test {
protected:
    motion_test::TempWorkFolder folder;
    ToolRecord keptTool{};
    ArborRecord keptArbor{};
    ToolLengthRecord keptLength{};
    int keptSpindle = 0, keptArborCheck = 0, keptHeight = 0, keptChip = 0, keptEnglish = 0, keptRunMode = 0;
    // g_CurrentTool.name points into this buffer, so a name stays valid only while the fixture
    // lives; an empty name is passed on as nullptr.
    char name[16] = "";
    void SetUp() override
    {
        keptTool = g_CurrentTool;
        keptArbor = g_CurrentArbor;
        keptLength = g_CurrentToolLengthRecord;
        keptSpindle = g_SpindleToolNumber;
        keptArborCheck = g_ArborCheck;
        keptHeight = g_HeightCheck;
        keptChip = g_ChipWidthCheck;
        keptEnglish = g_EnglishUi;
        keptRunMode = LoadRunFlag(g_RunMode);
        g_EnglishUi = 1;
        StoreRunFlag(g_RunMode, 1);
        g_LengthOutputFile = std::fopen(folder.File("length.txt").c_str(), "w");
    }
    void TearDown() override
    {
        if (g_LengthOutputFile != nullptr) std::fclose(g_LengthOutputFile);
        g_LengthOutputFile = nullptr;
        g_CurrentTool = keptTool;
        g_CurrentArbor = keptArbor;
        g_CurrentToolLengthRecord = keptLength;
        g_SpindleToolNumber = keptSpindle;
        g_ArborCheck = keptArborCheck;
        g_HeightCheck = keptHeight;
        g_ChipWidthCheck = keptChip;
        g_EnglishUi = keptEnglish;
        StoreRunFlag(g_RunMode, keptRunMode);
        g_PluginToolActive = 0;
        g_MeasureToolPending = 0;
        ClearToolMeasureResult();
    }
    // Puts a defined tool in the spindle and marks it as pending, which is the state
    // WriteToolLengthResult needs before it writes a line.
    void SetTool(int number, int type, const char* toolName, int arbor, int lengthKind)
    {
        g_SpindleToolNumber = number;
        g_CurrentTool.defined = 1;
        g_CurrentTool.type = type;
        std::snprintf(name, sizeof name, "%s", toolName);
        g_CurrentTool.name = name[0] != '\0' ? name : nullptr;
        g_CurrentArbor.used = arbor;
        g_CurrentToolLengthRecord.kind = lengthKind;
        g_MeasureToolPending = 1;
    }
};

TEST_F(ToolLengthResultTest, LinesMatchGolden)
{
    g_ArborCheck = g_HeightCheck = g_ChipWidthCheck = 1;
    SetTool(3, TOOL_FLAT, "FLAT10", 1, LENGTH_ONE);
    g_ToolMeasure.length = 24.5;
    g_ToolMeasure.height = 12.5;
    // The interference code is printed into the line and then set back to 0, as the next check
    // shows.
    g_ReportedInterferenceCode = 24;
    WriteToolLengthResult();
    EXPECT_EQ(g_ToolMeasure.length, 0.0);
    EXPECT_EQ(g_ReportedInterferenceCode, 0);
    EXPECT_EQ(g_MeasureToolPending, 0);

    // This tool has no name (stored as nullptr) and no arbor, with a tip width as its only
    // measured value.
    SetTool(12, TOOL_VERTICAL, "", 0, LENGTH_TWO);
    g_ToolMeasure.tipW = 2.25;
    WriteToolLengthResult();

    SetTool(7, TOOL_RADIUS, "R-MILL", 1, LENGTH_THREE);
    g_TaperInterferenceCode = 5;
    g_ToolMeasure.lu = 10.0;
    g_ToolMeasure.centerH = 0.75;
    WriteToolLengthResult();
    EXPECT_EQ(g_TaperInterferenceCode, 0);

    // The same radius tool is written twice with Lt set to -1.0 and then to 2.0, so the golden
    // file covers a negative and a positive Lt.
    SetTool(7, TOOL_RADIUS, "R-MILL", 1, LENGTH_TWO);
    g_ToolMeasure.lu = 4.0;
    g_ToolMeasure.lt = -1.0;
    WriteToolLengthResult();
    SetTool(7, TOOL_RADIUS, "R-MILL", 1, LENGTH_TWO);
    g_ToolMeasure.lu = 4.0;
    g_ToolMeasure.lt = 2.0;
    WriteToolLengthResult();

    // HEIGHT CHECK alone, a plug-in tool.
    g_ArborCheck = g_ChipWidthCheck = 0;
    // Tool number 0 with the plug-in flag set; only the HEIGHT CHECK field stays switched on.
    SetTool(0, TOOL_BALL, "R-MILL", 1, LENGTH_TWO_A);
    g_PluginToolActive = 1;
    g_ToolMeasure.height = 12.5;
    WriteToolLengthResult();

    std::fclose(g_LengthOutputFile);
    g_LengthOutputFile = nullptr;
    EXPECT_EQ(ReadText(folder.File("length.txt")), Golden("length.txt"));
}

// Each blocked call leaves everything in place: no pending tool, run mode 4, and a HEIGHT CHECK
// value of 2 all write nothing, and the pending flag and the height value survive.
TEST_F(ToolLengthResultTest, NoLineWithoutOutputSettingPendingToolOrInCheckMode)
{
    g_HeightCheck = 1;
    SetTool(3, TOOL_FLAT, "FLAT10", 1, LENGTH_ONE);
    g_MeasureToolPending = 0;
    g_ToolMeasure.height = 3.0;
    WriteToolLengthResult();
    EXPECT_EQ(g_ToolMeasure.height, 3.0);  // nothing cleared
    g_MeasureToolPending = 1;
    StoreRunFlag(g_RunMode, 4);
    WriteToolLengthResult();
    StoreRunFlag(g_RunMode, 1);
    g_HeightCheck = 2;
    WriteToolLengthResult();
    EXPECT_EQ(g_MeasureToolPending, 1);
    // A file that failed to open: no line, the values are cleared for the next tool.
    g_HeightCheck = 1;
    // The file is hidden and put back afterwards so that TearDown still closes it. A null file
    // skips the line but still clears the values and the pending flag.
    FILE* file = g_LengthOutputFile;
    g_LengthOutputFile = nullptr;
    WriteToolLengthResult();
    EXPECT_EQ(g_MeasureToolPending, 0);
    EXPECT_EQ(g_ToolMeasure.height, 0.0);
    g_LengthOutputFile = file;
    std::fclose(g_LengthOutputFile);
    g_LengthOutputFile = nullptr;
    EXPECT_EQ(ReadText(folder.File("length.txt")), "");
}

// With the Japanese UI the same fields appear as Japanese texts. This tool has no arbor and no
// measured values, since the previous test's TearDown cleared them.
TEST_F(ToolLengthResultTest, JapaneseTexts)
{
    g_EnglishUi = 0;
    g_ArborCheck = g_HeightCheck = g_ChipWidthCheck = 1;
    SetTool(1, TOOL_FLAT, "F", 0, LENGTH_TWO);
    WriteToolLengthResult();
    std::fclose(g_LengthOutputFile);
    g_LengthOutputFile = nullptr;
    EXPECT_EQ(ReadText(folder.File("length.txt")),
              "T01:F:ARBOR未定義（算出不能） :首下= 不定 or Lt= 不定:刃長=   1.000以上:NOT VERTICAL（算出不能）\n");
}

}  // namespace
