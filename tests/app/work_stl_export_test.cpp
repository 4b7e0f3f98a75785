// The cut work saved as STL by the batch run: "-Ox.stl", "-Ox.stl,b" and "-Ox.stl,b2" write text,
// binary little-endian and binary big-endian files that the work model's reader reads back as the
// same facets; and the surface saved of the demo pocket, a drilled plate and a ball-finished relief
// at three pitches is a closed, consistently oriented mesh of one part (an outside STL tool's exact
// check agrees) whose volume is the rays'.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "tests/scoped_temp_folder.h"
#include "tests/work_model/work_surface_test_support.h"
#include "tests/test_files.h"
#include "work_model/stl/stl_files.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"

namespace {

const std::string kSourceFolder = std::string(QUMBRA_SOURCE_DIR) + "/";

void CopyText(const std::string& text, const std::string& path)
{
    ASSERT_EQ(WriteFileThroughTemporary(path.c_str(), text.data(), text.size()), 1) << path;
}

// Six holes in a plate with the demo's D8 drill: three through, three blind, by G81 and G83.
const char* const kDrillProgram =
    "%\nO1002\nG90 G17 G21 G40 G49 G80\nG54\nT3 M6\nS2500 M3\nG00 X5. Y5.\nG43 H3 Z30.\n"
    "G99 G81 X5. Y5. Z-14. R2. F200.\nX17.3 Y6.1\nX29.8 Y5.\n"
    "G98 G83 X5. Y17.7 Z-6. R2. Q2. F200.\nX17.3 Y18.2 Z-8.3\nX30. Y17.5 Z-14.\n"
    "G80\nG00 Z50.\nM30\n%\n";

class WorkStlExport : public ::testing::Test {
protected:
    ScopedTempFolder folder{"qumbra_stl_"};

    void SetUp() override
    {
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    }
    // A folder holding the demo's definitions and NC program.
    std::string MakeDemoFolder(const std::string& name)
    {
        const std::string path = folder.File(name);
        EXPECT_EQ(std::system(("mkdir '" + path + "'").c_str()), 0);
        for (const char* file : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl", "pocket.nc"})
            CopyText(ReadText(kSourceFolder + "examples/" + file), path + "/" + file);
        return path;
    }
    // Runs the program in a folder with arguments; returns its exit code.
    int Run(const std::string& in, const std::string& arguments)
    {
        const std::string command =
            "cd '" + in + "' && " + QUMBRA_BINARY + " -Iqumbra.ini -X6 " + arguments + " > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
};

TEST_F(WorkStlExport, EachSaveKindWritesItsFormat)
{
    const std::string in = MakeDemoFolder("kinds");
    struct Kind {
        const char* argument;
        const char* file;
        int kind;
    };
    const Kind kinds[] = {{"-Otext.stl", "text.stl", STL_ASCII},
                          {"\"-Olittle.stl,b\"", "little.stl", STL_BINARY_LE},
                          {"\"-Obig.STL,b2\"", "big.STL", STL_BINARY_BE}};
    std::vector<MeshTriangle> first;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.file);
        ASSERT_EQ(Run(in, "\"-D(100,80,0,0,0,-25)\" " + std::string(k.argument) + " pocket.nc"), 0)
            << ReadText(in + "/run.txt");
        const std::string path = in + "/" + k.file;
        ASSERT_EQ(DetectStlKind(path.c_str()), k.kind);
        std::vector<MeshTriangle> mesh;
        ASSERT_TRUE(ReadMesh(path, &mesh));
        ASSERT_GT(mesh.size(), 1000u);
        EXPECT_EQ(CountStlFacets(k.kind, path.c_str()), int(mesh.size()));
        if (k.kind != STL_ASCII) {
            EXPECT_EQ(GetFileSizeBytes(path.c_str()), int64_t(84 + 50 * mesh.size()));
        }
        // Coordinates in machine millimetres: the demo box, not numbers read in the wrong byte order.
        for (const MeshTriangle& t : mesh) {
            for (const auto& v : t.v) {
                ASSERT_TRUE(v[0] >= 0 && v[0] <= 100 && v[1] >= 0 && v[1] <= 80 && v[2] >= -25 && v[2] <= 0)
                    << v[0] << " " << v[1] << " " << v[2];
            }
        }
        if (first.empty()) {
            first = mesh;
            continue;
        }
        // The same facets in every kind (text keeps six decimals).
        ASSERT_EQ(mesh.size(), first.size());
        for (size_t t = 0; t < mesh.size(); t++)
            for (int c = 0; c < 9; c++) ASSERT_NEAR(mesh[t].v[c / 3][c % 3], first[t].v[c / 3][c % 3], 1e-5);
    }
}

TEST_F(WorkStlExport, CutWorksGiveClosedMeshesOfTheRaysVolume)
{
    const bool admesh = std::system("command -v admesh >/dev/null 2>&1") == 0;
    struct Case {
        const char* name;
        const char* box;    // the -D stock
        const char* pitch;  // the relief's work pitch (0: a demo folder)
    };
    // The relief program's moves cover its whole 167 x 208 stock; a corner of it is enough here.
    const Case cases[] = {{"pocket", "100,80,0,0,0,-25", nullptr},
                          {"plate", "60,40,0,20,15,-12", nullptr},
                          {"relief_0.5", "60,55,0,30,25,-7", "0.5"},
                          {"relief_0.25", "60,55,0,30,25,-7", "0.25"},
                          {"relief_0.1", "60,55,0,30,25,-7", "0.1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string in;
        if (c.pitch) {
            in = folder.File(c.name);
            const std::string make = "python3 '" + kSourceFolder + "bench/make_finishing_program.py' '" + in +
                                     "' --work-pitch " + c.pitch + " --move-pitch 0.5 --controller '" + kSourceFolder +
                                     "examples/fanuc_demo.ctl'";
            ASSERT_EQ(std::system(make.c_str()), 0) << "python3 is needed (scripts/setup.sh installs it)";
        } else {
            in = MakeDemoFolder(c.name);
            if (std::string(c.name) == "plate") CopyText(kDrillProgram, in + "/pocket.nc");
        }
        const std::string stock = "\"-D(" + std::string(c.box) + ")\" ";
        ASSERT_EQ(Run(in, stock + "-Ocut.dme pocket.nc"), 0) << ReadText(in + "/run.txt");
        ASSERT_EQ(Run(in, stock + "\"-Ocut.stl,b\" pocket.nc"), 0) << ReadText(in + "/run.txt");
        WorkModel work{};
        ASSERT_EQ(LoadWorkModelDme(&work, (in + "/cut.dme").c_str(), nullptr), 1);
        const double rays = MeasureRayVolume(&work);
        DestroyWorkModel(&work);
        std::vector<MeshTriangle> mesh;
        ASSERT_TRUE(ReadMesh(in + "/cut.stl", &mesh));
        int overused = 0;
        EXPECT_EQ(CountUnmatchedEdges(mesh, &overused), 0);
        EXPECT_EQ(overused, 0);
        EXPECT_NEAR(MeasureSignedVolume(mesh), rays, 0.01 * rays);
        if (admesh) {
            const AdmeshFigures f = CheckWithAdmesh(in + "/cut.stl");
            EXPECT_EQ(f.facets, double(mesh.size()));
            EXPECT_EQ(f.openFacets, 0.0);
            EXPECT_EQ(f.parts, 1.0);
            EXPECT_EQ(f.reversed, 0.0);
            EXPECT_EQ(f.backwards, 0.0);
            EXPECT_EQ(f.normalsFixed, 0.0);
        } else {
            ADD_FAILURE() << "admesh is not installed (scripts/setup.sh installs it)";
        }
    }
}

}  // namespace
