// A HEIDENHAIN plain-language program through the real program's batch run, as a user meets it: the
// demo set with a HEIDENHAIN controller cuts a circular groove 3 mm deep with a tool call, straight
// blocks, a circle centre and two arcs, exits clean with no alarm in the macro log, and the saved work
// is cut 3 mm down along the groove and nowhere else.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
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

TEST(DialectBatchRun, HeidenhainProgramCutsItsCircularGroove)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    ScopedTempFolder folder{"qumbra_dialect_"};
    for (const char* name : {"demo.ttl", "vmc3.mtl"}) WriteText(folder.File(name), ReadText(kDemoFolder + name));
    std::string settings = ReadText(kDemoFolder + "qumbra.ini");
    const size_t controller = settings.find("fanuc_demo.ctl");
    ASSERT_NE(controller, std::string::npos);
    settings.replace(controller, 14, "heidenhain.ctl");
    WriteText(folder.File("qumbra.ini"), settings);
    // The datum lies at machine X 50, Y 40 on the top face: the middle of the 100 x 80 box.
    WriteText(folder.File("heidenhain.ctl"),
              "NAME(MAX20)= HEIDENHAIN DEMO\nPRODUCT= HEIDENHAIN\nUNIT= 1/1000\n"
              "INITIAL PLANE= XY\nR-TOLERANCE= 0.01\nCHECK F0= YES\n"
              "MEMORY G54= (50,40,0,0,0)\n");
    // The D10 flat end mill along a circle of radius 20: a groove from radius 15 to 25, 3 mm deep.
    WriteText(folder.File("groove.h"),
              "0 BEGIN PGM GROOVE MM\n1 BLK FORM 0.1 Z X-50 Y-40 Z-25\n"
              "2 BLK FORM 0.2 X+50 Y+40 Z+0\n3 TOOL CALL 1 Z S8000\n4 L Z+50 R0 FMAX M3\n"
              "5 L X+20 Y+0 R0 FMAX\n6 L Z+2 FMAX\n7 L Z-3 F150\n8 CC X+0 Y+0\n"
              "9 C X-20 Y+0 DR+ F800\n10 C X+20 Y+0 DR+\n11 L Z+50 FMAX\n"
              "12 END PGM GROOVE MM\n");
    const std::string command = "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY +
                                " -Iqumbra.ini -X6 \"-D(100,80,0,0,0,-25)\" -Ogroove.dme groove.h > run.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(0, WEXITSTATUS(status)) << ReadText(folder.File("run.txt")) << ReadText(folder.File("qumbra.log"));
    const std::string log = ReadText(folder.File("qumbra.log"));
    EXPECT_NE(log.find(folder.File("groove.h")), std::string::npos) << log;
    EXPECT_EQ(log.find(" - "), std::string::npos) << log;  // no alarm record

    WorkModel work{};
    ASSERT_EQ(LoadWorkModelDme(&work, folder.File("groove.dme").c_str(), nullptr), 1);
    // Probes by radius and angle about the datum (machine 50, 40).
    struct Probe {
        double radius, degrees, top;
    } probes[] = {
        {20, 0, -3.0}, {20, 90, -3.0}, {20, 180, -3.0}, {20, 270, -3.0}, {16, 45, -3.0}, {24, 225, -3.0},
        {0, 0, 0.0},   {12, 135, 0.0}, {28, 315, 0.0},  {28, 90, 0.0},   {45, 30, 0.0},
    };
    for (const Probe& p : probes) {
        const double a = p.degrees * M_PI / 180.0;
        const double x = 50.0 + p.radius * std::cos(a), y = 40.0 + p.radius * std::sin(a);
        EXPECT_NEAR(TopAt(work, x, y), p.top, 1e-9) << "radius " << p.radius << " at " << p.degrees;
    }
    DestroyWorkModel(&work);
}

}  // namespace
