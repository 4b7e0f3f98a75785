// A program cuts the same whether it runs alone or after another one, through the real program's batch
// run: a macro cuts a first program and then the second one on a fresh blank, and the second's saved
// work and verification report are those of the second run alone. The first programs change what a
// run may change and the second depends on it: the retract between pecks (an OSP K), the per-axis
// scale factors (G51 I, J), a work offset row (G10 L2), a length offset memory (G10 L10) and the work
// offset selection (G55).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "tests/scoped_temp_folder.h"
#include "tests/test_files.h"
#include "tests/work_top.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"

namespace {

const std::string kExamples = std::string(QUMBRA_SOURCE_DIR) + "/examples/";

struct TurnCase {
    const char* name;
    std::string controllerLines;              // added to the demo's controller
    std::string first;                        // the program run first (its file "first.nc")
    std::string second;                       // the program whose cut is compared (its file "second.nc")
    std::vector<std::vector<double>> probes;  // (x, y, top) of the second's cut alone, machine coordinates
};

// The demo's FANUC frame (G54 at machine X 20, Y 15 on the top face, the D10 flat end mill).
std::string Fanuc(const std::string& body)
{
    return "%\nG90 G17 G00 X0. Y0. Z50.\nT1 M6\nG43 H1 Z20.\n" + body + "G00 Z50.\nM30\n%\n";
}

// A slot 2 deep from (x, y) to (x + 10, y) in the coordinates in force.
std::string Slot(int x, int y)
{
    return "G00 X" + std::to_string(x) + ". Y" + std::to_string(y) + ". Z5.\nG01 Z-2. F300.\nX" +
           std::to_string(x + 10) + ".\nG00 Z20.\n";
}

class RunAfterRun : public ::testing::Test {
protected:
    ScopedTempFolder folder{"qumbra_turns_"};

    void SetUp() override
    {
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
        for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"}) {
            WriteText(folder.File(name), ReadText(kExamples + name));
        }
    }

    // Runs the program in the folder with arguments; the exit code.
    int Run(const std::string& arguments)
    {
        const std::string command = "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY + " -Iqumbra.ini " +
                                    arguments + " > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }

    // Runs the macro's lines (each cut on the blank), the report after its last cut renamed to report.
    void RunMacro(const std::string& lines, const std::string& report)
    {
        WriteText(folder.File("job.mac"), lines + "VERIFY SILENT\nEXIT\n");
        EXPECT_EQ(0, Run("-X6 job.mac")) << ReadText(folder.File("qumbra.log"));
        EXPECT_EQ(0, std::rename(folder.File("verify.txt").c_str(), folder.File(report).c_str()));
    }
};

TEST_F(RunAfterRun, TheSecondProgramCutsAsItDoesAlone)
{
    const std::vector<TurnCase> cases = {
        // OSP: K20 makes the first program's G83 retract 20 between its pecks; the second's G83 has no
        // K and retracts the controller's 0.1 (once 20, seen in its times). Its holes 10 deep at (30, 10),
        // machine (50, 25).
        {"the retract between pecks",
         "PRODUCT= OSP\n",
         "G15 H1\nG0 X10 Y10 Z50\nT1 M6\nG83 X10 Y10 Z-10 R2 Q3 K20 F100\nG80\nG0 Z50\nM02\n",
         "G15 H1\nG0 X30 Y10 Z50\nT1 M6\nG83 X30 Y10 Z-10 R2 Q3 F100\nG80\nG0 Z50\nM02\n",
         {{50, 25, -10}, {30, 25, 0}}},
        // G51 without a factor scales by SCALE(X), SCALE(Y): 1, not the 2 of the first program's I, J.
        // The slot from (20, 20) to (30, 20), machine (40, 35) to (50, 35). (Once doubled: 60 to 80 at 55.)
        {"the per-axis scale factors",
         "",
         Fanuc("G54\nG51 X0. Y0. I2. J2.\n" + Slot(5, 5) + "G50\n"),
         Fanuc("G54\nG51 X0. Y0.\n" + Slot(20, 20) + "G50\n"),
         {{40, 35, -2}, {50, 35, -2}, {70, 55, 0}}},
        // G10 L2 moves G54 to machine X 50 after the first program's cut; the second cuts where the
        // controller puts G54: the slot at machine X 30 to 40, Y 25.
        {"a work offset row",
         "",
         Fanuc("G54\n" + Slot(10, 10) + "G10 L2 P1 X50. Y15. Z0.\n"),
         Fanuc("G54\n" + Slot(10, 10)),
         {{30, 25, -2}, {40, 25, -2}, {70, 25, 0}}},
        // G10 L10 sets H1 to 5; the second program's G43 H1 takes the controller's H1 (none: 0), so its
        // slot is 2 deep, not 3 above the top.
        {"a length offset memory",
         "",
         Fanuc("G54\n" + Slot(10, 30) + "G10 L10 P1 R5.\n"),
         Fanuc("G54\n" + Slot(10, 10)),
         {{30, 25, -2}, {40, 25, -2}}},
        // The first program ends in G55 (machine X 50); the second selects no work offset and cuts in
        // the controller's G54: machine X 30 to 40.
        {"the work offset selection",
         "MEMORY G55= (50,15,0,0,0)\n",
         Fanuc("G55\n" + Slot(10, 30)),
         Fanuc(Slot(10, 10)),
         {{30, 25, -2}, {40, 25, -2}, {60, 25, 0}}},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(folder.File("turns.ctl"), ReadText(kExamples + "fanuc_demo.ctl") + c.controllerLines);
        WriteText(folder.File("first.nc"), c.first);
        WriteText(folder.File("second.nc"), c.second);
        ASSERT_EQ(0, Run("-Cturns.ctl \"-D(100,80,0,0,0,-25)\" -Oblank.dme"));
        const std::string blank = "LOAD_CTL turns.ctl\nLOAD_WORK blank.dme\n";
        RunMacro(blank + "SELECT_NCDATA second.nc\nCUT(REAL)\nSAVE_WORK alone.dme\n", "alone.txt");
        RunMacro(blank +
                     "SELECT_NCDATA first.nc\nCUT(REAL)\nLOAD_WORK blank.dme\nSELECT_NCDATA second.nc\n"
                     "CUT(REAL)\nSAVE_WORK after.dme\n",
                 "after.txt");
        EXPECT_EQ(ReadText(folder.File("alone.dme")), ReadText(folder.File("after.dme")));
        EXPECT_EQ(ReadText(folder.File("alone.txt")), ReadText(folder.File("after.txt")));
        WorkModel work{};
        ASSERT_EQ(1, LoadWorkModelDme(&work, folder.File("alone.dme").c_str(), nullptr));
        for (const std::vector<double>& p : c.probes)
            EXPECT_NEAR(p[2], TopAt(work, p[0], p[1]), 1e-9) << p[0] << ", " << p[1];
        DestroyWorkModel(&work);
    }
}

}  // namespace
