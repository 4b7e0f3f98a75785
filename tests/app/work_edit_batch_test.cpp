// The command line's work edits end to end: "qumbra -D(...) -XRZ90 -O..." on the demo settings builds
// the box work, turns or shifts it without a dialog and saves it; read back with the work model's
// reader, the placement is the one asked for. A work that cannot be loaded fails the run and nothing
// is saved.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/files.h"
#include "tests/scoped_temp_folder.h"
#include "tests/work_model/stl/stl_test_support.h"
#include "work_model/geometry.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"

namespace {

const std::string kDemoFolder = std::string(QUMBRA_SOURCE_DIR) + "/examples/";

std::string ReadText(const std::string& path)
{
    std::string text;
    ReadWholeFile(path.c_str(), &text);
    return text;
}

class WorkEditBatch : public ::testing::Test {
protected:
    ScopedTempFolder folder{"qumbra_work_edit_"};

    void SetUp() override
    {
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
        for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"})
            ASSERT_TRUE(WriteTestFile(folder.File(name), ReadText(kDemoFolder + name)));
    }
    int Run(const std::string& arguments)
    {
        const std::string command =
            "cd '" + folder.path + "' && " + QUMBRA_BINARY + " -Iqumbra.ini " + arguments + " > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
    // The saved work's placement applied to a work point.
    static void Place(const WorkModel& work, const double point[3], double out[3])
    {
        RotateVector(work.rotation, point, out);
        for (int a = 0; a < 3; ++a) out[a] += work.translation[a];
    }
};

// -XRZ90 turns the work about the machine Z axis: the point at X 1, Y 0 lies at X 0, Y 1; -XRZ360 leaves
// no placement; -XM(10,0,0) shifts it by 10 along X. Each saves the edited work.
TEST_F(WorkEditBatch, RotateAndMoveFromTheCommandLineAreSaved)
{
    struct Case {
        const char* edit;
        double x, y, z;  // where the work point (1, 0, 0) lies
        int placed;      // 1 when the saved work carries a placement
    };
    const Case cases[] = {
        {"-XRZ90", 0, 1, 0, 1},
        {"-XRZ360", 1, 0, 0, 0},
        {"\"-XM(10,0,0)\"", 11, 0, 0, 1},
        {"-XRX-90", 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        std::remove(folder.File("out.dme").c_str());
        ASSERT_EQ(Run(std::string("\"-D(100,80,0,0,0,-25)\" ") + c.edit + " -Oout.dme"), 0)
            << ReadText(folder.File("run.txt"));
        WorkModel work{};
        ASSERT_EQ(LoadWorkModelDme(&work, folder.File("out.dme").c_str(), nullptr), 1);
        const double point[3] = {1, 0, 0};
        double placed[3];
        Place(work, point, placed);
        EXPECT_EQ(placed[0], c.x);
        EXPECT_EQ(placed[1], c.y);
        EXPECT_EQ(placed[2], c.z);
        EXPECT_EQ(work.hasPlacement, c.placed);
        DestroyWorkModel(&work);
    }
    // -XRX-90, the last saved: the work point at Y 1 lies at Z -1.
    WorkModel work{};
    ASSERT_EQ(LoadWorkModelDme(&work, folder.File("out.dme").c_str(), nullptr), 1);
    const double up[3] = {0, 1, 0};
    double placed[3];
    Place(work, up, placed);
    EXPECT_EQ(placed[1], 0.0);
    EXPECT_EQ(placed[2], -1.0);
    DestroyWorkModel(&work);
}

// A work that cannot be loaded ends the edit as failed (exit code 2) and nothing is saved.
TEST_F(WorkEditBatch, MissingWorkSavesNothing)
{
    EXPECT_EQ(Run("missing.dme -XRZ90 -Oout.dme"), 2) << ReadText(folder.File("run.txt"));
    EXPECT_FALSE(DoesFileExist(folder.File("out.dme").c_str()));
}

}  // namespace
