// A peck cycle with more pecks than the motion queue holds, through the real program in a real-cutting
// run ("qumbra -X2" without a display, which runs as a silent batch run): G83 with Q0.001 to a depth of
// 100 pecks until the queue is full less five points, feeds on to the bottom and returns, with no NC
// alarm; the hole reaches its bottom in the saved work.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "platform/os/files.h"
#include "tests/scoped_temp_folder.h"
#include "tests/test_files.h"
#include "tests/work_top.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"

namespace {

const std::string kDemoFolder = std::string(QUMBRA_SOURCE_DIR) + "/examples/";

TEST(DeepPeckBatchRun, PecksStopWhereTheQueueIsFullAndTheLastFeedReachesTheBottom)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    ScopedTempFolder folder{"qumbra_peck_"};
    for (const char* name : {"qumbra.ini", "demo.ttl", "vmc3.mtl"})
        WriteText(folder.File(name), ReadText(kDemoFolder + name));
    // Program coordinates are machine coordinates; tool 3 is a D8 drill.
    WriteText(folder.File("fanuc_demo.ctl"),
              "NAME(MAX20)= PLAIN\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\nINITIAL PLANE= XY\n");
    WriteText(folder.File("peck.nc"),
              "%\nT3 M6\nG0 X10. Y10. Z50.\nG99 G83 X10. Y10. Z-100. R2. Q0.001 F1000.\nG80\nG0 Z50.\nM30\n%\n");
    const std::string command =
        "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY +
        " -Iqumbra.ini -X2 \"-D(100,80,0,0,0,-110)\" \"-P(0.5,10)\" -Ocut.dme peck.nc > run.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1000, 0) << ReadText(folder.File("run.txt"));
    WorkModel work{};
    ASSERT_EQ(LoadWorkModelDme(&work, folder.File("cut.dme").c_str(), nullptr), 1);
    EXPECT_EQ(TopAt(work, 10, 10), -100.0);  // the drill's point on the axis
    EXPECT_EQ(TopAt(work, 30, 10), 0.0);
    DestroyWorkModel(&work);
}

}  // namespace
