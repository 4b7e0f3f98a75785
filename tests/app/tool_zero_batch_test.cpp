// Tool 0 empties the spindle, through the real program's batch run ("qumbra -X6"): T0 M6 (FANUC family)
// and TOOL CALL 0 (HEIDENHAIN) run clean, and the moves made without a tool remove nothing while the
// slot cut before them stays; no tool of before is left in the spindle to meet a vice, while the
// spindle head still meets one it is lowered into; a tool called by a name no tool has is still refused.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "tests/scoped_temp_folder.h"
#include "tests/test_files.h"
#include "tests/work_model/stl/stl_test_support.h"
#include "tests/work_top.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"

namespace {

const std::string kDemoFolder = std::string(QUMBRA_SOURCE_DIR) + "/examples/";

// Program coordinates are machine coordinates in both dialects.
const char kFanuc[] = "NAME(MAX20)= PLAIN\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\nINITIAL PLANE= XY\n";
const char kHeidenhain[] = "NAME(MAX20)= PLAIN TNC\nPRODUCT= HEIDENHAIN\nUNIT= 1/1000\nINITIAL PLANE= XY\n";
const char kSiemens[] =
    "NAME(MAX20)= PLAIN 840\nPRODUCT= SIEMENS\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\n"
    "INITIAL PLANE= XY\n";

struct SpindleCase {
    const char* name;
    const char* controller;
    const char* settings;  // lines added to the settings
    const char* program;
    int exitCode;
    const char* record;  // a text of the log's record ("" none past the program's name)
    bool slots;          // the saved work: the first slot cut 2 deep, the second place untouched
};

class ToolZeroBatchRun : public ::testing::Test {
protected:
    ScopedTempFolder folder{"qumbra_tool0_"};

    void SetUp() override
    {
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
        WriteText(folder.File("demo.ttl"), ReadText(kDemoFolder + "demo.ttl"));
        WriteText(folder.File("qumbra5000.mes"),
                  ReadText(std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes"));
        // A spindle head 60 x 60 x 150 above the spindle nose, and a vice at machine X 150 .. 250 whose
        // top is at Z 20.
        WriteText(folder.File("vmc3.mtl"),
                  ReadText(kDemoFolder + "vmc3.mtl") + "HEAD MODEL head.stl\nVICE MODEL vice.stl\n");
        std::vector<TestFacet> head, vice;
        const double headLo[3] = {-30, -30, 0}, headHi[3] = {30, 30, 150};
        AddTestBox(&head, headLo, headHi);
        WriteText(folder.File("head.stl"), MakeTestStlText(head));
        const double viceLo[3] = {150, 0, -25}, viceHi[3] = {250, 80, 20};
        AddTestBox(&vice, viceLo, viceHi);
        WriteText(folder.File("vice.stl"), MakeTestStlText(vice));
    }
    void Expect(const SpindleCase& c)
    {
        SCOPED_TRACE(c.name);
        WriteText(folder.File("qumbra.ini"), ReadText(kDemoFolder + "qumbra.ini") + c.settings);
        WriteText(folder.File("fanuc_demo.ctl"), c.controller);
        WriteText(folder.File("spindle.nc"), c.program);
        std::remove(folder.File("qumbra.log").c_str());
        const std::string command = "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY +
                                    " -Iqumbra.ini -X6 \"-D(100,80,0,0,0,-25)\" -Ocut.dme spindle.nc > run.txt 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1000, c.exitCode) << ReadText(folder.File("run.txt"));
        const std::string log = ReadText(folder.File("qumbra.log"));
        if (c.record[0] == '\0')
            EXPECT_EQ(log.find(" - "), std::string::npos) << log;
        else
            EXPECT_NE(log.find(c.record), std::string::npos) << log;
        if (!c.slots) return;
        WorkModel work{};
        ASSERT_EQ(LoadWorkModelDme(&work, folder.File("cut.dme").c_str(), nullptr), 1);
        EXPECT_EQ(TopAt(work, 30, 20), -2.0);  // the slot tool 1 cut
        EXPECT_EQ(TopAt(work, 65, 50), 0.0);   // where the empty spindle went 3 deep
        DestroyWorkModel(&work);
    }
};

TEST_F(ToolZeroBatchRun, ToolZeroEmptiesTheSpindle)
{
    // Tool 1 cuts a slot 2 deep from X 20 to 40 at Y 20; the spindle, emptied, goes 3 deep from X 60 to
    // 70 at Y 50.
    const char* fanuc =
        "T1 M6\nG0 X20 Y20 Z50\nG1 Z-2 F300\nX40\nG0 Z50\nT0 M6\nG0 X60 Y50\nG1 Z-3\nX70\n"
        "G0 Z50\nM30\n";
    const char* heidenhain =
        "0 BEGIN PGM SPINDLE MM\n1 TOOL CALL 1 Z S8000\n2 L X+20 Y+20 Z+50 R0 FMAX\n3 L Z-2 F300\n4 L X+40\n"
        "5 L Z+50 FMAX\n6 TOOL CALL 0\n7 L X+60 Y+50 FMAX\n8 L Z-3 F300\n9 L X+70\n10 L Z+50 FMAX\n"
        "11 END PGM SPINDLE MM\n";
    const std::vector<SpindleCase> cases = {
        {"T0 M6", kFanuc, "", fanuc, 0, "", true},
        {"TOOL CALL 0", kHeidenhain, "", heidenhain, 0, "", true},
        // Without a tool the spindle nose is the tip: 10 above the vice, no tool of before is left to
        // meet it (tool 1 would reach 50 below the nose); lowered 1 into it, the head meets it.
        {"no tool over the vice", kFanuc, "TOOL-VICE CHECK=YES\n",
         "T1 M6\nG0 X180 Y40 Z50\nT0 M6\nG1 Z30 F500\nG0 Z50\nM30\n", 0, "", false},
        {"head into the vice with no tool", kFanuc, "HEAD-VICE CHECK=YES\n",
         "T1 M6\nG0 X180 Y40 Z50\nT0 M6\nG1 Z19 F500\nG0 Z50\nM30\n", 1, "spindle.nc(4) - HEADvsVICE interfered.",
         false},
        {"a name no tool has", kSiemens, "", "T=\"NO SUCH TOOL\"\nM6\nG0 X20 Y20 Z50\nM30\n", 1,
         "Tool \"NO SUCH TOOL\" is not defined in the tool table", false},
    };
    for (const SpindleCase& c : cases) Expect(c);
}

}  // namespace
