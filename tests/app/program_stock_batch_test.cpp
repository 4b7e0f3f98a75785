// The tool tip's extents and the stock a run makes from them, through the real program's batch run:
// the verification report of the data check ("qumbra -V6") gives an arc's Z where the tool tip feeds,
// whatever the length offset, and a cutting run without a stock ("qumbra -X6" without -D) makes a box
// whose top lies on the grid at or just below the highest feed point, so the program's own rapids to
// that height (a cycle's R plane, a retract after an arc) raise no alarm. A move in machine coordinates
// (G53) counts where the machine goes; the stock of -D moves no start point.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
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

const std::string kDemoFolder = std::string(QUMBRA_SOURCE_DIR) + "/examples/";

struct StockCase {
    const char* name;
    const char* basePoint;  // TOOL BASE POINT of the settings
    const char* pitch;      // PITCH(WORK)
    std::string tools;      // the tool table
    const char* hValue;     // MEMORY H01 of the controller
    std::string program;
    double cutTopZ;  // the highest point the tip feeds to (machine Z: G54 has Z 0)
};

class ProgramStockBatchRun : public ::testing::Test {
protected:
    ScopedTempFolder folder{"qumbra_stock_"};

    void SetUp() override
    {
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
        WriteText(folder.File("vmc3.mtl"), ReadText(kDemoFolder + "vmc3.mtl"));
    }

    int Run(const std::string& arguments)
    {
        const std::string command = "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY + " -Iqumbra.ini " +
                                    arguments + " > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }

    void Prepare(const StockCase& c)
    {
        std::string ini = ReadText(kDemoFolder + "qumbra.ini");
        ini.replace(ini.find("TOOL BASE POINT=BOTTOM"), 22, std::string("TOOL BASE POINT=") + c.basePoint);
        ini.replace(ini.find("PITCH(WORK)=0.5"), 15, std::string("PITCH(WORK)=") + c.pitch);
        // The start point stands above the longest gauge length.
        ini.replace(ini.find("CONTROL POINT=(0,0,100,0,0)"), 27, "CONTROL POINT=(0,0,250,0,0)");
        WriteText(folder.File("qumbra.ini"), ini);
        WriteText(folder.File("demo.ttl"), c.tools);
        WriteText(folder.File("fanuc_demo.ctl"),
                  ReadText(kDemoFolder + "fanuc_demo.ctl") + "MEMORY H01= " + c.hValue + "\n");
        WriteText(folder.File("job.nc"), c.program);
    }
};

// The six numbers of the report's rows that follow title: its "max" row, then its "min" row (X, Y, Z).
std::vector<double> ReportRows(const std::string& report, const std::string& title)
{
    std::vector<double> values;
    const size_t at = report.find(title);
    if (at == std::string::npos) return values;
    for (const char* row : {"max", "min"}) {
        const size_t from = report.find(row, at);
        double x = 0, y = 0, z = 0;
        if (from == std::string::npos || std::sscanf(report.c_str() + from + 3, "%lf %lf %lf", &x, &y, &z) != 3) break;
        values.insert(values.end(), {x, y, z});
    }
    return values;
}

// The Z of the report's line that follows title ("max" row, third number).
double ReportMaxZ(const std::string& report, const std::string& title)
{
    const size_t at = report.find(title);
    if (at == std::string::npos) return NAN;
    const size_t max = report.find("max", at);
    double x = 0, y = 0, z = NAN;
    if (max == std::string::npos || std::sscanf(report.c_str() + max + 3, "%lf %lf %lf", &x, &y, &z) != 3) return NAN;
    return z;
}

TEST_F(ProgramStockBatchRun, ArcsAndCyclesKeepTheStockBelowTheirFeedPoints)
{
    const std::string gaugeTool = "MAGAZINE 1 FLAT 10, 30 \"D10\"\nLENGTH 60\nARBOR 40, 30\n";
    const std::string tipTool = "MAGAZINE 1 FLAT 10, 30 \"D10\"\nLENGTH 60\n";
    const std::string arcJob =
        "%\nO1\nG90 G17 G21 G40 G49 G80 G54\nT1 M6\nS3000 M3\nG00 X100. Y-20.\n"
        "G43 H1 Z5.\nG01 Z{Z} F200.\nG02 X118. Y-20. R18.\nG01 X130.\nG00 Z50.\nM30\n%\n";
    auto at = [](std::string text, const char* z) { return text.replace(text.find("{Z}"), 3, z); };
    const std::string tapJob =
        "%\nO1\nG90 G17 G21 G40 G49 G80 G54\nT1 M6\nS300 M3\nG00 X10. Y10. Z50.\n"
        "G43 H1 Z20.\nG84 G99 X10. Y10. Z-30. R5. F300.\nX30.\nG80\nG00 Z50.\nM30\n%\n";
    const std::vector<StockCase> cases = {
        // The gauge length 90 as H01: the tip feeds at Z-6 along the line and the arc.
        {"arc, gauge line as base point", "ARBOR-TOP", "0.5", gaugeTool, "90", at(arcJob, "-6."), -6.0},
        // H01 lifts the tip by 10 over the programmed Z-6.
        {"arc, tool tip as base point", "BOTTOM", "0.5", tipTool, "10", at(arcJob, "-6."), 4.0},
        // The cycle feeds from its R plane at Z5 down; its next hole's rapid comes to R5 again. At pitch
        // 0.28 the height 45 is no whole number of pitches: the top is the node below Z5.
        {"tapping cycle back to its R plane", "BOTTOM", "0.28", tipTool, "0", tapJob, 5.0},
        {"tapping cycle, whole pitches", "BOTTOM", "0.5", tipTool, "0", tapJob, 5.0},
    };
    for (const StockCase& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare(c);
        std::remove(folder.File("verify.txt").c_str());
        std::remove(folder.File("out.dme").c_str());
        EXPECT_EQ(0, Run("-V6 job.nc")) << ReadText(folder.File("run.txt"));
        const std::string report = ReadText(folder.File("verify.txt"));
        EXPECT_NEAR(c.cutTopZ, ReportMaxZ(report, "Cutting moves"), 1e-9) << report;

        std::remove(folder.File("qumbra.log").c_str());
        EXPECT_EQ(0, Run("-X6 -Oout.dme job.nc")) << ReadText(folder.File("run.txt"));
        const std::string log = ReadText(folder.File("qumbra.log"));
        EXPECT_EQ(log.find(" - "), std::string::npos) << log;  // no alarm record
        WorkModel work{};
        ASSERT_EQ(1, LoadWorkModelDme(&work, folder.File("out.dme").c_str(), nullptr));
        const double top = work.originZ + (work.nodeCountZ - 1) * work.pitch;
        EXPECT_LE(top, c.cutTopZ + 1e-9);
        EXPECT_GT(top, c.cutTopZ - work.pitch);
        DestroyWorkModel(&work);
    }
}

// A move in machine coordinates is measured where the machine goes, as the run cuts it: G53 takes the
// tool to machine X60 Y50 and the program plunges and feeds there. The report's extents and the stock a
// run makes from them hold that place, not the place the tool left.
TEST_F(ProgramStockBatchRun, MachineCoordinateMovesAreMeasuredWhereTheMachineGoes)
{
    const std::string tipTool = "MAGAZINE 1 FLAT 10, 30 \"D10\"\nLENGTH 60\n";
    Prepare({"G53", "BOTTOM", "0.5", tipTool, "0",
             "%\nO1\nG90 G17 G21 G40 G49 G80 G54\nT1 M6\nS3000 M3\nG00 X10. Y10. Z50.\nG43 H1 Z20.\n"
             "G53 G00 X60. Y50.\nG01 Z-5. F200.\nG91 G01 X10.\nG90 G00 Z20.\nM30\n%\n",
             -5.0});
    EXPECT_EQ(0, Run("-V6 job.nc")) << ReadText(folder.File("run.txt"));
    const std::string report = ReadText(folder.File("verify.txt"));
    // The first move ends at program X10 Y10, machine X30 Y25 (G54 lies at 20, 15).
    EXPECT_EQ(ReportRows(report, "All moves"), (std::vector<double>{70, 50, 50, 30, 25, -5})) << report;
    EXPECT_EQ(ReportRows(report, "Cutting moves"), (std::vector<double>{70, 50, -5, 60, 50, -5})) << report;
    EXPECT_EQ(ReportRows(report, "work coordinates"), (std::vector<double>{50, 35, 50, 10, 10, -5})) << report;

    std::remove(folder.File("qumbra.log").c_str());
    EXPECT_EQ(0, Run("-X6 -Oout.dme job.nc")) << ReadText(folder.File("run.txt"));
    const std::string log = ReadText(folder.File("qumbra.log"));
    EXPECT_EQ(log.find(" - "), std::string::npos) << log;  // no alarm record
    WorkModel work{};
    ASSERT_EQ(1, LoadWorkModelDme(&work, folder.File("out.dme").c_str(), nullptr));
    EXPECT_EQ(60.0, work.originX);
    EXPECT_EQ(50.0, work.originY);
    DestroyWorkModel(&work);
}

// The stock of -D is no move: the run starts where -S or the settings' CONTROL POINT put the tool
// (program X0 Y0, machine X20 Y15 here), also when the stock reaches beyond the machine's travel (Y
// from -50), and the program's first move (a plunge where the tool stands) is cut there.
TEST_F(ProgramStockBatchRun, TheStockMovesNoStartPoint)
{
    const std::string tipTool = "MAGAZINE 1 FLAT 10, 30 \"D10\"\nLENGTH 60\n";
    Prepare({"plunge", "BOTTOM", "0.5", tipTool, "0",
             "%\nO1\nG90 G17 G21 G40 G49 G80 G54\nT1 M6\nS3000 M3\nG01 Z-2. F200.\nG00 Z50.\n"
             "G00 X10. Y10.\nM30\n%\n",
             -2.0});
    const struct {
        const char* arguments;
        double x, y;  // the plunge (machine)
    } cases[] = {
        {"\"-D(100,80,0,0,0,-25)\"", 20, 15},
        {"\"-D(100,80,0,0,-60,-25)\"", 20, 15},
        {"\"-D(100,80,0,0,-80,-25)\"", 20, 15},
        {"\"-D(100,80,0,-80,-80,-25)\" \"-S(30,20,100)\"", 50, 35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::remove(folder.File("qumbra.log").c_str());
        std::remove(folder.File("out.dme").c_str());
        EXPECT_EQ(0, Run(std::string("-X6 ") + c.arguments + " -Oout.dme job.nc")) << ReadText(folder.File("run.txt"));
        const std::string log = ReadText(folder.File("qumbra.log"));
        EXPECT_EQ(log.find(" - "), std::string::npos) << log;  // no alarm record
        WorkModel work{};
        ASSERT_EQ(1, LoadWorkModelDme(&work, folder.File("out.dme").c_str(), nullptr));
        EXPECT_EQ(-2.0, TopAt(work, c.x, c.y));
        EXPECT_EQ(-2.0, TopAt(work, c.x + 4.5, c.y));
        EXPECT_EQ(0.0, TopAt(work, c.x, c.y + 5.5));
        DestroyWorkModel(&work);
    }
}

}  // namespace
