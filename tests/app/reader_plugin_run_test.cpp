// A reader plug-in through the real program: a copy of the program with a test reader beside it as
// "qbread.so" cuts, in a batch run (-X6), the square path the reader makes of an NC file of its
// suffix, with the reader's tool; the same run started from a folder holding the reader but not the
// program loads no code from there and cuts nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/os/files.h"
#include "tests/scoped_temp_folder.h"
#include "tests/test_files.h"
#include "tests/work_top.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"

namespace {

const std::string kDemoFolder = std::string(QUMBRA_SOURCE_DIR) + "/examples/";

void CopyFile(const std::string& from, const std::string& to, bool executable = false)
{
    {
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(to, std::ios::binary);
        out << in.rdbuf();
    }
    if (executable) std::system(("chmod +x '" + to + "'").c_str());
}

// The square of the reader's file: a flat end mill of diameter 10 along the rectangle (20, 20) to
// (60, 50), 2 mm deep, leaving the island inside.
const char kSquare[] =
    "0 20 20 50 0 0 1 17 0\n"
    "0 20 20 5 0 0 1 17 0\n"
    "1 20 20 -2 0 0 1 17 200\n"
    "1 60 20 -2 0 0 1 17 400\n"
    "1 60 50 -2 0 0 1 17 400\n"
    "1 20 50 -2 0 0 1 17 400\n"
    "1 20 20 -2 0 0 1 17 400\n"
    "0 20 20 50 0 0 1 17 0\n";

class ReaderPluginRun : public ::testing::Test {
protected:
    ScopedTempFolder program{"qumbra_plugin_program_"};
    ScopedTempFolder data{"qumbra_plugin_data_"};

    void SetUp() override
    {
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
        ASSERT_FALSE(program.path.empty());
        ASSERT_FALSE(data.path.empty());
        for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"}) {
            CopyFile(kDemoFolder + name, data.File(name));
        }
        std::ofstream(data.File("square.sqp"), std::ios::binary) << kSquare;
    }
    // Runs the program at path in the data folder without a display; returns its exit code.
    int Run(const std::string& path)
    {
        const std::string command = "cd '" + data.path + "' && env -u DISPLAY '" + path +
                                    "' -Iqumbra.ini -X6 \"-D(100,80,0,0,0,-25)\" -Ocut.dme square.sqp > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
};

TEST_F(ReaderPluginRun, ACopyOfTheProgramWithTheReaderBesideItCutsTheSquare)
{
    const std::string binary = program.File("qumbra");
    CopyFile(QUMBRA_BINARY, binary, true);
    CopyFile(QUMBRA_TEST_READER, program.File("qbread.so"));
    ASSERT_EQ(0, Run(binary)) << ReadText(data.File("run.txt")) << ReadText(data.File("qumbra.log"));

    WorkModel work{};
    ASSERT_EQ(LoadWorkModelDme(&work, data.File("cut.dme").c_str(), nullptr), 1);
    // Program point (x, y) lies at machine (x + 20, y + 15) (G54).
    const struct {
        double x, y, top;
    } probes[] = {
        {40, 20, -2.0},  // the lower edge under the tool's centre
        {60, 35, -2.0},  // the right edge
        {16, 35, -2.0},  // the left edge, 4 off the path: inside the tool's radius
        {40, 35, 0.0},   // the island inside the square
        {14, 35, 0.0},   // 6 off the left edge: beyond the tool
        {70, 60, 0.0},   // off the corner, beyond the tool
    };
    for (const auto& p : probes) {
        EXPECT_NEAR(TopAt(work, p.x + 20.0, p.y + 15.0), p.top, 1e-9) << p.x << ", " << p.y;
    }
    DestroyWorkModel(&work);
}

TEST_F(ReaderPluginRun, TheReaderInTheCurrentFolderIsNotLoaded)
{
    CopyFile(QUMBRA_TEST_READER, data.File("qbread.so"));
    Run(QUMBRA_BINARY);  // the file is read as NC text: its lines move nothing
    WorkModel work{};
    if (LoadWorkModelDme(&work, data.File("cut.dme").c_str(), nullptr) != 1) return;
    EXPECT_NEAR(TopAt(work, 40.0 + 20.0, 20.0 + 15.0), 0.0, 1e-9);
    DestroyWorkModel(&work);
}

}  // namespace
