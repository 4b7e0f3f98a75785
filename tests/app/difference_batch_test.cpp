// The difference painting from the command line, end to end: "qumbra -K<basic model> -XD... -O" on the
// demo settings loads the box work, paints where it departs from the basic model by more than the
// margin and saves it; read back, the pen sits exactly on the ends outside the grown basic model. A
// basic model that cannot be loaded is recorded and nothing is saved.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "tests/scoped_temp_folder.h"
#include "tests/work_model/stl/stl_test_support.h"
#include "tests/test_files.h"
#include "work_model/dexel/dexel_intervals.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"

namespace {

const std::string kDemoFolder = std::string(QUMBRA_SOURCE_DIR) + "/examples/";

class DifferenceBatch : public ::testing::Test {
protected:
    ScopedTempFolder folder{"qumbra_difference_"};

    void SetUp() override
    {
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
        for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"})
            ASSERT_TRUE(WriteTestFile(folder.File(name), ReadText(kDemoFolder + name)));
        // The basic model: the work (X 0 to 100, Y 0 to 80, Z -25 to 0) less X 89.75 to 100, with
        // 1.25 to spare on every other side.
        std::vector<TestFacet> facets;
        const double low[3] = {-1.25, -1.25, -26.25}, high[3] = {89.75, 81.25, 1.25};
        AddTestBox(&facets, low, high);
        ASSERT_TRUE(WriteTestFile(folder.File("basic.stl"), MakeTestStlBinary(facets, false)));
    }
    int Run(const std::string& arguments)
    {
        const std::string command =
            "cd '" + folder.path + "' && " + QUMBRA_BINARY + " -Iqumbra.ini " + arguments + " > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
};

TEST_F(DifferenceBatch, PaintsPenThreeOutsideTheGrownBasicModelAndSaves)
{
    ASSERT_EQ(Run("\"-D(100,80,0,0,0,-25)\" -Kbasic.stl -XD+0.1N3 -Oout.dme"), 0) << ReadText(folder.File("run.txt"));
    WorkModel work{};
    ASSERT_EQ(LoadWorkModelDme(&work, folder.File("out.dme").c_str(), nullptr), 1);
    ASSERT_EQ(work.pitch, 0.5);
    ASSERT_EQ(work.coordinatesX[work.nodeCountX - 1], 100.0);
    int wrong = 0, painted = 0;
    // Z- and Y-rays: pen 3 on both ends exactly where the ray lies at X 90 or beyond. X-rays: on the
    // X = 100 end only.
    const DexelFamily* families[3] = {&work.familyZ, &work.familyY, &work.familyX};
    for (const DexelFamily* f : families) {
        for (int d = 0; d < f->rayCount; d++) {
            const int n = f->counts[d];
            if (n <= 0) continue;
            double endPair2[2];
            const double* ends = GetDexelEndsForReading(d, f->capacity, f->counts, (f->ends), endPair2);
            uint8_t attributePair1[2];
            const uint8_t* bytes =
                GetDexelAttributesForReading(d, f->capacity, f->counts, f->ends, f->attributes, attributePair1);
            for (int k = 0; k < n; k++) {
                bool expected;
                if (f == &work.familyZ)
                    expected = work.coordinatesX[d % work.nodeCountX] >= 90.0;
                else if (f == &work.familyY)
                    expected = work.coordinatesX[d / work.nodeCountZ] >= 90.0;
                else
                    expected = ends[k] == 100.0;
                const bool pen3 = (bytes[k] >> 4) == 3;
                painted += pen3;
                if (pen3 != expected && wrong++ < 5) ADD_FAILURE() << "ray " << d << " end " << k << " at " << ends[k];
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(painted, 0);
    DestroyWorkModel(&work);
}

// A missing file is refused before anything is done, named from the current folder; one that opens but
// holds no model fails at the painting.
TEST_F(DifferenceBatch, BasicModelThatCannotBeLoadedIsLoggedAndNothingSaved)
{
    ASSERT_TRUE(WriteTestFile(folder.File("garbage.stl"), "no model here"));
    const struct {
        const char* name;
        std::string record;
    } cases[] = {{"missing.stl", folder.File("missing.stl") + " - 基準形状を読み込めません"},
                 {"garbage.stl", "garbage.stl - 基準形状が使えません"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(folder.File("qumbra.log").c_str());
        EXPECT_EQ(Run("\"-D(100,80,0,0,0,-25)\" -K" + std::string(c.name) + " -XD+0.1N3 -Oout.dme"), 2);
        const std::string log = ReadText(folder.File("qumbra.log"));
        EXPECT_NE(log.find(c.record), std::string::npos) << log << ReadText(folder.File("run.txt"));
        EXPECT_FALSE(DoesFileExist(folder.File("out.dme").c_str()));
    }
}

}  // namespace
