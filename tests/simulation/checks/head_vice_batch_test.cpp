// The head check through the real program: a batch run ("qumbra -X6") whose machine definition names a
// HEAD and a VICE model and whose settings turn HEAD-VICE CHECK on stops at the line that lowers the
// head onto the vice and writes its alarm (in English, with the shipped message file) to the macro
// log and exits with 1 (done, with alarms); with the check off the run is clean.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "tests/simulation/checks/check_test_support.h"
#include "tests/simulation/run_test_support.h"

namespace {

const std::string kDemoFolder = std::string(QUMBRA_SOURCE_DIR) + "/examples/";

class HeadViceBatchRun : public ::testing::Test {
protected:
    ScopedTempFolder folder{"qumbra_headvice_"};

    void SetUp() override
    {
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
        for (const char* name : {"demo.ttl", "fanuc_demo.ctl"})
            WriteTextFile(folder.File(name), ReadTextFile(kDemoFolder + name));
        // The shipped message file beside the run: English texts.
        WriteTextFile(folder.File("qumbra5000.mes"),
                      ReadTextFile(std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes"));
        // The demo machine with a spindle head (60 x 60 x 150 above the spindle nose) and a vice block
        // beside the work (machine X 150 .. 250, top at Z 20).
        WriteTextFile(folder.File("vmc3.mtl"),
                      ReadTextFile(kDemoFolder + "vmc3.mtl") + "HEAD MODEL head.stl\nVICE MODEL vice.stl\n");
        const double headLo[3] = {-30, -30, 0}, headHi[3] = {30, 30, 150};
        WriteStlBox(folder, "head.stl", headLo, headHi);
        const double viceLo[3] = {150, 0, -25}, viceHi[3] = {250, 80, 20};
        WriteStlBox(folder, "vice.stl", viceLo, viceHi);
        // Tool 1 (60 long) over the vice, then down until the spindle nose is 10 above Z 0.
        WriteTextFile(folder.File("lower.nc"),
                      "%\nO1002\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS8000 M3\n"
                      "G00 X180. Y25.\nG43 H1 Z100.\nG01 Z-50. F500.\nM30\n%\n");
    }
    void WriteSettings(const char* headVice)
    {
        WriteTextFile(folder.File("qumbra.ini"),
                      ReadTextFile(kDemoFolder + "qumbra.ini") + "HEAD-VICE CHECK=" + headVice + "\n");
    }
    int Run(const std::string& arguments)
    {
        const std::string command =
            "cd '" + folder.path + "' && " + QUMBRA_BINARY + " -Iqumbra.ini " + arguments + " > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
};

TEST_F(HeadViceBatchRun, TheLineThatLowersTheHeadOntoTheViceIsLogged)
{
    WriteSettings("YES");
    const int code = Run("-X6 \"-D(100,80,0,0,0,-25)\" lower.nc");
    EXPECT_EQ(code, 1) << ReadTextFile(folder.File("run.txt"));  // done, with an alarm
    const std::string log = ReadTextFile(folder.File("qumbra.log"));
    EXPECT_NE(log.find(folder.File("lower.nc") + "(9) - HEADvsVICE interfered."), std::string::npos) << log;
}

TEST_F(HeadViceBatchRun, WithTheCheckOffTheRunIsClean)
{
    WriteSettings("NO");
    EXPECT_EQ(Run("-X6 \"-D(100,80,0,0,0,-25)\" lower.nc"), 0) << ReadTextFile(folder.File("run.txt"));
    const std::string log = ReadTextFile(folder.File("qumbra.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.find(" - "), std::string::npos) << log;
}

}  // namespace
