// The reader and NC tool plug-in calls against small libraries the tests build: a reader with only
// the vector entry gives plane 17 and the tool-vector mode, and its texts are cut at their fields'
// ends; a path record of kind 1005 calls tool 5; records of kinds or planes the interpreter cannot
// take raise alarm 110; NC tool answers of codes 1100 and 104 make the tools they name, unknown,
// DXF and STL types leave tool 0 alone; state 2 stops only the tool question; the file's tool stays
// over the reset; the dimensions derived from a tool's type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/current_tool.h"
#include "motion_test_support.h"
#include "nc/interpreter_state.h"
#include "nc/nc_alarms.h"
#include "nc/nc_motion.h"
#include "nc/reader_plugin.h"
#include "platform/os/dynamic_library.h"

using namespace motion_test;

namespace {

template <typename Entry>
Entry Find(LibraryHandle library, const char* name)
{
    return reinterpret_cast<Entry>(FindLibraryEntry(library, name));
}

// A test library loaded by its path; its entry points fill the tables as the plug-in loader would.
struct TestLibrary {
    LibraryHandle library;
    explicit TestLibrary(const char* path) : library(LoadDynamicLibrary(path)) {}
    ~TestLibrary()
    {
        g_ReaderPluginEntries[0] = ReaderPluginEntries{};
        g_NcToolPluginEntries = NcToolPluginEntries{};
        FreeDynamicLibrary(library);
    }
    void FillReaderSlot0() const
    {
        ReaderPluginEntries& e = g_ReaderPluginEntries[0];
        e.open = Find<PluginPathEntry>(library, "QBREADOPEN");
        e.tool = Find<ReaderToolEntry>(library, "QBREADTOOL");
        e.startPoint = Find<ReaderStartPointEntry>(library, "QBREADSTARTPOINT");
        e.path = Find<ReaderPathWithPlaneEntry>(library, "QBREADPATH");
        e.pathIjk = Find<ReaderPathIjkEntry>(library, "QBREADPATHIJK");
        e.close = Find<PluginPlainEntry>(library, "QBREADCLOSE");
    }
    void FillNcTool() const
    {
        NcToolPluginEntries& e = g_NcToolPluginEntries;
        e.tool = Find<NcToolEntry>(library, "QBNCCOMTOOL");
        e.toolForFile = Find<NcToolEntry>(library, "QBNCCOMTOOLF");
        e.toolLength = Find<NcToolLengthEntry>(library, "QBNCCOMTOOLLEN");
        e.arbor = Find<NcToolArborEntry>(library, "QBNCCOMARBOR");
    }
};

class PluginCallTest : public ProgramTest {
protected:
    int toolCentreMode = g_ToolCentreMode;
    void SetUp() override
    {
        if (g_ToolArrayCapacity < 11) {
            g_MaxMagazine = 20;
            AllocateToolArrays();
        }
        ResetWithController(nullptr, 0);
    }
    void TearDown() override
    {
        CloseNcReadPlugin();
        g_ActiveReaderPlugin = -1;
        g_ToolCentreMode = toolCentreMode;
        g_PluginToolActive = 0;
        g_FileToolsFromPlugin = 0;
        g_KeepPluginTool = 0;
        g_CurrentTool = ToolRecord{};
        std::free(g_ToolTable[0].name);
        g_ToolTable[0] = ToolRecord{};
        g_ToolTable[0].type = -1;
        ClearNcToolPluginCallMemory();
        ProgramTest::TearDown();
    }
    // The reader's NC file with the records, reset and opened through slot 0.
    int StartReader(const std::string& records)
    {
        const std::string path = folder.File("P.sqp");
        WriteText(path, records);
        std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", path.c_str());
        g_ActiveReaderPlugin = 0;
        ResetInterpreterState();
        return StartNcReadPlugin();
    }
};

TEST_F(PluginCallTest, AReaderWithOnlyTheVectorEntryGivesPlane17VectorModeAndToolCalls)
{
    TestLibrary reader(QUMBRA_TEST_READER_VECTOR_ONLY);
    ASSERT_NE(reader.library, nullptr);
    reader.FillReaderSlot0();
    ASSERT_EQ(g_ReaderPluginEntries[0].path, nullptr);
    ASSERT_EQ(1, StartReader("1 10 20 5 0 0 1 18 100\n1005 0 0 0 0 0 0 17 0\n"));
    // The library's tool is tool 0 in the spindle; its name filled the whole field and is cut there.
    EXPECT_EQ(1, g_PluginToolActive);
    EXPECT_EQ(0, g_SpindleToolNumber);
    EXPECT_EQ(TOOL_FLAT, g_ToolTable[0].type);
    EXPECT_EQ(10.0f, g_CurrentTool.diameter);
    ASSERT_NE(nullptr, g_ToolTable[0].name);
    EXPECT_EQ(std::string(PLUGIN_TOOL_NAME_SIZE - 1, 'F'), g_ToolTable[0].name);
    EXPECT_EQ(50.0, g_NcMoveStart.axis[AXIS_Z]);  // its start point

    NcMotion m = {};
    ASSERT_EQ(1, FetchNcMotion(&m));
    EXPECT_EQ(0, g_NcAlarmCode);
    EXPECT_EQ(17, g_PlaneCode);  // the record's 18 is not the vector entry's
    EXPECT_EQ(2, g_ToolCentreMode);
    EXPECT_EQ(1.0, g_ToolAxisVector[2]);
    EXPECT_EQ(1, m.kind);
    EXPECT_EQ(10.0, m.end[0]);
    EXPECT_EQ(20.0, m.end[1]);

    FetchNcMotion(&m);
    EXPECT_EQ(0, g_NcAlarmCode);
    EXPECT_EQ(5, g_ToolCallNumber);
    EXPECT_EQ(5, g_CommandedToolNumber);
}

TEST_F(PluginCallTest, RecordsOfKindsOrPlanesTheInterpreterCannotTakeRaiseAlarm110)
{
    TestLibrary reader(QUMBRA_TEST_READER);
    ASSERT_NE(reader.library, nullptr);
    reader.FillReaderSlot0();
    const std::string beyondTable = std::to_string(1000 + g_ToolArrayCapacity);
    const struct {
        std::string record;
        int alarm;
    } cases[] = {
        {"1 10 0 0 0 0 0 -18 100", 0},
        {"0 10 0 0 0 0 0 19 0", 0},
        {"1003 0 0 0 0 0 0 17 0", 0},
        {"7 10 0 0 0 0 0 17 100", NC_ALARM_WORD_OUT_OF_RANGE},
        {"-1 10 0 0 0 0 0 17 100", NC_ALARM_WORD_OUT_OF_RANGE},
        {"132 10 0 0 0 0 0 17 100", NC_ALARM_WORD_OUT_OF_RANGE},
        {"1 10 0 0 0 0 0 5 100", NC_ALARM_WORD_OUT_OF_RANGE},
        {"1 10 0 0 0 0 0 -20 100", NC_ALARM_WORD_OUT_OF_RANGE},
        {beyondTable + " 0 0 0 0 0 0 17 0", NC_ALARM_WORD_OUT_OF_RANGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        ASSERT_EQ(1, StartReader(c.record + "\n"));
        const int plane = g_PlaneCode;
        NcMotion m = {};
        FetchNcMotion(&m);
        EXPECT_EQ(c.alarm, g_NcAlarmCode);
        if (c.alarm != 0) {
            EXPECT_EQ(plane, g_PlaneCode);  // the record was not carried out
            EXPECT_EQ(-1, g_CommandedToolNumber);
        }
        CloseNcReadPlugin();
    }
}

class NcToolPluginTest : public PluginCallTest {
protected:
    TestLibrary tools{QUMBRA_TEST_NC_TOOL};
    int useNcCom = g_UseNcComPlugin;
    void SetUp() override
    {
        PluginCallTest::SetUp();
        ASSERT_NE(tools.library, nullptr);
        tools.FillNcTool();
        g_UseNcComPlugin = 1;
        ResetInterpreterState();
    }
    void TearDown() override
    {
        g_UseNcComPlugin = useNcCom;
        PluginCallTest::TearDown();
    }
    void Calls(int counts[3]) const { Find<void (*)(int*)>(tools.library, "QBTESTCALLS")(counts); }
};

TEST_F(NcToolPluginTest, ToolAnswersBecomeToolZeroAndTheCurrentTool)
{
    CallNcToolPlugin("G00 X0 (T1100)");
    const ToolRecord& t = g_ToolTable[0];
    EXPECT_EQ(TOOL_GENERAL, t.type);
    EXPECT_EQ(2.0f, t.tipFlatDiameter);
    float top = 14.0f;
    ComputeGeneralToolDimensions(10.0f, 3.0f, 20.0f, 10.0f, 30.0f, &top);
    EXPECT_GT(t.topDiameter, 0.0f);
    EXPECT_EQ(top, t.topDiameter);
    EXPECT_STREQ("T1100", t.name);
    EXPECT_EQ(1, g_PluginToolActive);
    EXPECT_EQ(0, g_CurrentToolNumber);
    EXPECT_EQ(TOOL_GENERAL, g_CurrentTool.type);
    EXPECT_EQ(100.0f, g_ToolLengths[0]);
    EXPECT_EQ(40.0f, g_CurrentToolLengthRecord.lengths[0]);
    EXPECT_EQ(1, g_CurrentArbor.used);
    EXPECT_EQ(3, g_CurrentToolPenIndex);

    CallNcToolPlugin("(T104)");
    const double b = 10.0 * 0.0174532925199433;
    EXPECT_EQ(TOOL_TAPER_BALL, t.type);
    EXPECT_EQ(14.0f, t.topDiameter);
    EXPECT_EQ(0.0f, t.tipFlatDiameter);
    EXPECT_EQ((float)(2.0 * 3.0 * (std::sin(b) * std::tan(b) - std::tan(b) + std::cos(b))), t.diameter);

    // Types the system cannot build from an answer: unknown, a DXF outline, an STL body.
    for (const char* line : {"(T77)", "(T1090)", "(T1099)", "(T-1)"}) {
        SCOPED_TRACE(line);
        CallNcToolPlugin(line);
        EXPECT_EQ(TOOL_TAPER_BALL, t.type);
        EXPECT_STREQ("T104", t.name);
    }
    CallNcToolPlugin("(LONGNAME)");
    ASSERT_NE(nullptr, t.name);
    EXPECT_EQ(std::string(PLUGIN_TOOL_NAME_SIZE - 1, 'N'), t.name);
    EXPECT_EQ(t.name, g_CurrentTool.name);
}

TEST_F(NcToolPluginTest, StateTwoStopsOnlyTheToolQuestionUntilTheNextRun)
{
    int before[3], after[3];
    Calls(before);
    CallNcToolPlugin("(STATE2)");
    CallNcToolPlugin("(T1100)");
    Calls(after);
    EXPECT_EQ(1, after[0] - before[0]);
    EXPECT_EQ(2, after[1] - before[1]);
    EXPECT_EQ(2, after[2] - before[2]);
    EXPECT_EQ(2, g_NcComToolState);
    EXPECT_NE(TOOL_GENERAL, g_ToolTable[0].type);

    ResetInterpreterState();
    CallNcToolPlugin("(T1100)");
    EXPECT_EQ(TOOL_GENERAL, g_ToolTable[0].type);

    // Switched off by the user: nothing is asked.
    Calls(before);
    g_UseNcComPlugin = 0;
    CallNcToolPlugin("(T104)");
    Calls(after);
    EXPECT_EQ(before[0], after[0]);
}

TEST_F(NcToolPluginTest, TheFilesToolStaysOverTheReset)
{
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", folder.File("P.NC").c_str());
    CallNcToolPluginForFile();
    EXPECT_STREQ("FROMFILE", g_ToolTable[0].name);
    EXPECT_EQ(1, g_FileToolsFromPlugin);
    EXPECT_EQ(1, g_KeepPluginTool);
    ResetInterpreterState();
    EXPECT_EQ(TOOL_FLAT, g_ToolTable[0].type);
    EXPECT_EQ(8.0f, g_ToolTable[0].diameter);
    EXPECT_EQ(50.0f, g_ToolLengths[0]);
    EXPECT_EQ(1, g_PluginToolActive);
}

TEST(ToolDerivedDimensions, FollowTheType)
{
    ToolRecord ball = {};
    ball.type = TOOL_BALL;
    ball.diameter = 10.0f;
    DeriveToolDimensions(&ball, PLUGIN_RADIANS_PER_DEGREE);
    EXPECT_EQ(5.0f, ball.cornerRadius);
    EXPECT_EQ(5.0f, ball.cornerCentreHeight);

    ToolRecord bull = {};
    bull.type = TOOL_BULL;
    bull.diameter = 10.0f;
    bull.cornerRadius = 2.0f;
    DeriveToolDimensions(&bull, PLUGIN_RADIANS_PER_DEGREE);
    EXPECT_EQ(2.0f, bull.cornerCentreHeight);
    EXPECT_EQ(3.0f, bull.cornerCentreRadius);

    // Radius mill with the corner centre below the corner radius: c = sqrt(r^2 - (r - f)^2).
    ToolRecord radius = {};
    radius.type = TOOL_RADIUS;
    radius.diameter = 20.0f;
    radius.cornerRadius = 5.0f;
    radius.cornerCentreHeight = 2.0f;
    DeriveToolDimensions(&radius, PLUGIN_RADIANS_PER_DEGREE);
    EXPECT_EQ((float)(10.0 - 5.0 - 4.0), radius.cornerCentreRadius);
}

}  // namespace
