// The controller's tool-length and unit settings as the reference states them, through the real
// program's batch run ("qumbra -X6" in a copy of the demo's folder, English messages), each setting
// changed one at a time and the saved work probed where the program cuts: the wear a MEMORY H line
// adds, refused and named under the memory type that keeps one value per offset; the H value
// AUTO LENGTH OFFSET writes and the point AUTO LENGTH POSITION brings to the programmed point, under
// the base points BALL-CENTER and BOTTOM; the units of a G68 angle and a G51 factor written without a
// decimal point (UNIT(DEG), UNIT(SCALE)); the DL of a HEIDENHAIN tool call under every base point; the
// radius and length of a SIEMENS tool edge (D).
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

const std::string kSource = std::string(QUMBRA_SOURCE_DIR) + "/";

class ToolLengthSettings : public ::testing::Test {
protected:
    ScopedTempFolder folder{"qumbra_lengths_"};
    std::string demoController;

    void SetUp() override
    {
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
        for (const char* name : {"demo.ttl", "vmc3.mtl"}) {
            WriteText(folder.File(name), ReadText(kSource + "examples/" + name));
        }
        WriteText(folder.File("qumbra5000.mes"), ReadText(kSource + "resources/qumbra5000.mes"));
        demoController = ReadText(kSource + "examples/fanuc_demo.ctl");
    }

    // Runs the program with the demo's settings (TOOL BASE POINT as given, CONTROL POINT when given) and
    // its controller with the lines added, on the demo's box, saving cut.dme; the exit code.
    int Run(const std::string& basePoint, const std::string& controllerLines, const std::string& program,
            const std::string& controlPoint = "")
    {
        std::string ini = ReadText(kSource + "examples/qumbra.ini");
        ini.replace(ini.find("TOOL BASE POINT=BOTTOM"), 22, "TOOL BASE POINT=" + basePoint);
        if (!controlPoint.empty())
            ini.replace(ini.find("CONTROL POINT=(0,0,100,0,0)"), 27, "CONTROL POINT=" + controlPoint);
        WriteText(folder.File("qumbra.ini"), ini);
        WriteText(folder.File("fanuc_demo.ctl"), demoController + controllerLines);
        WriteText(folder.File("job.nc"), program);
        std::remove(folder.File("cut.dme").c_str());
        std::remove(folder.File("qumbra.log").c_str());
        const std::string command = "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY +
                                    " -Iqumbra.ini -X6 \"-D(100,80,0,0,0,-25)\" -Ocut.dme job.nc > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }

    std::string Log() { return ReadText(folder.File("qumbra.log")); }

    // The tops of the saved work at the points (x, y, top); NAN tops expect an empty ray.
    void ExpectTops(const std::vector<std::vector<double>>& points)
    {
        WorkModel work{};
        ASSERT_EQ(1, LoadWorkModelDme(&work, folder.File("cut.dme").c_str(), nullptr)) << Log();
        for (const std::vector<double>& p : points)
            EXPECT_NEAR(p[2], TopAt(work, p[0], p[1]), 1e-9) << p[0] << ", " << p[1];
        DestroyWorkModel(&work);
    }
};

// A groove along machine Y 35 from X 30 to 80 (G54 lies at 20, 15), its Z -4 under G43 H02.
std::string Groove(int tool)
{
    const std::string t = std::to_string(tool);
    return "%\nO1\nG90 G17 G21 G40 G49 G80\nG54\nT" + t +
           " M6\nS8000 M3\nG00 X10. Y20. Z20.\nG43 H02 Z20.\nG01 Z-4. F200.\nX60.\nG00 Z50.\nM30\n%\n";
}

// The groove's bottom by base point, AUTO LENGTH OFFSET and AUTO LENGTH POSITION (the reference's
// table, section 6), and the wear of H02 by memory type: taken where the type keeps two values, refused
// and named where it keeps one.
TEST_F(ToolLengthSettings, TheGrooveLiesWhereTheLengthSettingsSay)
{
    const std::string doc = ReadText(kSource + "docs/reference.md");
    for (const char* row :
         {"| neither | 0 | Z -7: the ball's centre at Z -4 |",
          "| `AUTO LENGTH OFFSET= YES` | 3 | Z -4: the tip at Z -4 |",
          "| `AUTO LENGTH OFFSET= YES` and `AUTO LENGTH POSITION= BALL-CENTER` | 0 | Z -7 |",
          "With `TOOL BASE POINT=BOTTOM` the same lines give Z -4, Z -4 and Z -7 (H02 0, 0 and -3)."}) {
        EXPECT_NE(doc.find(row), std::string::npos) << row;
    }
    const std::string autoOffset = "AUTO LENGTH OFFSET= YES\n";
    const std::string ballCentre = "AUTO LENGTH POSITION= BALL-CENTER\n";
    // The lines after the demo's are numbered from here.
    int line = 1;
    for (char c : demoController) line += c == '\n';
    // The record of a second value refused at line at (of the controller file).
    const auto refused = [](int at, const std::string& key, const std::string& value) {
        return "Line " + std::to_string(at) + ", " + key +
               " (memory type A: one value per offset): the value cannot be used: " + value;
    };
    struct GrooveCase {
        const char* name;
        const char* basePoint;
        int tool;  // 2 the R3 ball end mill, 1 the D10 flat end mill
        std::string controller;
        int exitCode;
        double bottom;       // at the groove's middle (55, 35); NAN: no work saved
        std::string record;  // the log holds it
    };
    const double none = NAN;
    const std::vector<GrooveCase> cases = {
        {"ball centre, H02 0", "BALL-CENTER", 2, "", 0, -7.0, ""},
        {"ball centre, auto length", "BALL-CENTER", 2, autoOffset, 0, -4.0, ""},
        {"ball centre, auto length to the ball's centre", "BALL-CENTER", 2, autoOffset + ballCentre, 0, -7.0, ""},
        {"auto position without auto length", "BALL-CENTER", 2, ballCentre, 0, -7.0, ""},
        {"bottom, H02 0", "BOTTOM", 2, "", 0, -4.0, ""},
        {"bottom, auto length", "BOTTOM", 2, autoOffset, 0, -4.0, ""},
        {"bottom, auto length to the ball's centre", "BOTTOM", 2, autoOffset + ballCentre, 0, -7.0, ""},
        {"wear, memory type C", "BOTTOM", 1, "MEMORY H02= 0 0.5\n", 0, -3.5, ""},
        {"wear, memory type B", "BOTTOM", 1, "TOOL OFFSET MEMORY= B\nMEMORY H02= 0.25 0.25\n", 0, -3.5, ""},
        {"one value, memory type A", "BOTTOM", 1, "TOOL OFFSET MEMORY= A\nMEMORY H02= 0.5\n", 0, -3.5, ""},
        {"a second value 0, memory type A", "BOTTOM", 1, "TOOL OFFSET MEMORY= A\nMEMORY H02= 0.5 0\n", 0, -3.5, ""},
        {"wear, memory type A", "BOTTOM", 1, "TOOL OFFSET MEMORY= A\nMEMORY H02= 0 0.5\n", 2, none,
         refused(line + 1, "MEMORY H02", "0.5")},
        {"wear before the type", "BOTTOM", 1, "MEMORY H02= 0 0.5\nG10MODE= FANUC-A\n", 2, none,
         refused(line, "MEMORY H02", "0.5")},
        {"radius wear, memory type A", "BOTTOM", 1, "TOOL OFFSET MEMORY= A\nMEMORY D01= 5 -0.02\n", 2, none,
         refused(line + 1, "MEMORY D01", "-0.02")},
    };
    for (const GrooveCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.exitCode, Run(c.basePoint, c.controller, Groove(c.tool))) << Log();
        if (!c.record.empty()) {
            EXPECT_NE(Log().find(c.record), std::string::npos) << Log();
        }
        if (std::isnan(c.bottom)) {
            EXPECT_FALSE(DoesFileExist(folder.File("cut.dme").c_str()));
            continue;
        }
        // The ball is 6 wide, the flat end mill 10: beyond that the top face stands.
        ExpectTops({{55, 35, c.bottom}, {35, 35, c.bottom}, {55, 41, 0.0}, {90, 35, 0.0}});
    }
}

// A hole drilled where program X30 Y10 lies after a G68 turn or a G51 scaling about the origin (the
// turn or scaling is cancelled before the plunge, which stays where the tool stands), as the unit of a
// value without a decimal point says: UNIT(DEG) and UNIT(SCALE) under DECIMAL POINT= NO, the value as
// written under the demo's DECIMAL POINT= NORMAL.
TEST_F(ToolLengthSettings, RotationAndScaleValuesTakeTheirUnits)
{
    struct UnitCase {
        const char* name;
        std::string controller;
        const char* code;    // the block before the hole
        const char* cancel;  // the block after it
        double x, y;         // the hole (machine)
    };
    // X30 Y10 turned by 90 degrees: (-10, 30); scaled by 2: (60, 20); G54 adds (20, 15). The units
    // apply where the controller reads numbers without a point in least increments; under the demo's
    // NORMAL such a number is taken as written.
    const std::string kIncrements = "DECIMAL POINT= NO\n";
    const std::vector<UnitCase> cases = {
        {"angle in thousandths", kIncrements, "G68 X0 Y0 R90000", "G69", 10, 45},
        {"angle with a point", "", "G68 X0 Y0 R90.", "G69", 10, 45},
        {"angle in 1/100000", kIncrements + "UNIT(DEG)= 1/100000\n", "G68 X0 Y0 R9000000", "G69", 10, 45},
        {"angle without a point under NORMAL", "", "G68 X0 Y0 R90", "G69", 10, 45},
        {"factor in thousandths", kIncrements, "G51 X0 Y0 P2000", "G50", 80, 35},
        {"factor with a point", "", "G51 X0 Y0 P2.", "G50", 80, 35},
        {"factor in 1/100000", kIncrements + "UNIT(SCALE)= 1/100000\n", "G51 X0 Y0 P200000", "G50", 80, 35},
        {"factor without a point under NORMAL", "", "G51 X0 Y0 P2", "G50", 80, 35},
    };
    const std::string doc = ReadText(kSource + "docs/reference.md");
    for (const char* claim :
         {"with `1/1000`, `R90000` turns by 90 degrees; `R90.` is 90 degrees with either",
          "With `DECIMAL POINT= NORMAL` a number without a point is taken as written, so `R90` is 90 degrees",
          "with `1/1000`, `P2000` scales by 2"}) {
        EXPECT_NE(doc.find(claim), std::string::npos) << claim;
    }
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program =
            std::string("%\nO1\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS8000 M3\nG00 X0 Y0 Z20.\n") + c.code +
            "\nG00 X30. Y10.\n" + c.cancel + "\nG01 Z-2. F200.\nG00 Z50.\nM30\n%\n";
        EXPECT_EQ(0, Run("BOTTOM", c.controller, program)) << Log();
        // The hole is the D10 end mill's: cut within 4 of its centre, the top face 6 away.
        ExpectTops({{c.x, c.y, -2.0}, {c.x + 4, c.y, -2.0}, {c.x, c.y + 6, 0.0}, {c.x - 6, c.y, 0.0}});
    }
}

// The slots after TOOL CALL ... DL+0.5 and DL-0.5, programmed 2 deep, are 1.5 and 2.5 deep under every
// base point: the control takes the tool as that much longer or shorter. (Once 2 deep under BOTTOM,
// BALL-CENTER and F-CENTER.)
TEST_F(ToolLengthSettings, TheToolCallsDeltaLengthHoldsUnderEveryBasePoint)
{
    const auto slot = [](const std::string& call, int y) {
        return call + "L Z+50 R0 FMAX M3\nL X+10 Y+" + std::to_string(y) + " R0 FMAX\nL Z+5 FMAX\nL Z-2 F200\n" +
               "L IX+20 F500\nL Z+50 FMAX\n";
    };
    const std::string program = "0 BEGIN PGM DL MM\n" + slot("TOOL CALL 1 Z S8000 DL+0.5\n", 10) +
                                slot("TOOL CALL 1 Z S8000 DL-0.5\n", 40) + "END PGM DL MM\n";
    for (const char* basePoint : {"BOTTOM", "BALL-CENTER", "F-CENTER", "LENGTH-TOP", "ARBOR-TOP"}) {
        SCOPED_TRACE(basePoint);
        EXPECT_EQ(0, Run(basePoint, "PRODUCT= HEIDENHAIN\n", program)) << Log();
        // G54 at (20, 15): the slots along machine Y 25 and 55 from X 30 to 50.
        ExpectTops({{40, 25, -1.5}, {30, 25, -1.5}, {40, 55, -2.5}, {50, 55, -2.5}, {40, 40, 0.0}});
    }
}

// A SIEMENS D is the tool's edge: its radius from MEMORY D and its length from MEMORY H of its number. A
// tool change whose block gives no D makes D1 active, D0 takes both away. The square X0 to X40, Y0 to
// Y30 (machine X 20 to 60, Y 15 to 45) is milled inside with G41 after T1 M6: the D10 end mill's
// centre runs the edge's radius r inside, so it cuts from 5 - r outside the line to 5 + r inside it
// (with radius 0 it would straddle the line).
TEST_F(ToolLengthSettings, TheSiemensEdgeCarriesRadiusAndLength)
{
    const auto square = [](const std::string& change) {
        return change +
               "\nG90 G54 G17 G0 X-10 Y-10 Z50\nG0 Z5\nG1 Z-2 F300\nG41 X0 Y0\nX40\nY30\nX0\nY0\n"
               "G40 X-10 Y-10\nG0 Z50\nM30\n";
    };
    struct EdgeCase {
        const char* name;
        const char* basePoint;
        std::string controller;
        std::string program;
        double radius;  // of the edge
        std::string controlPoint;
    };
    const std::string siemens = "PRODUCT= SIEMENS\nMEMORY D01= 5\nMEMORY D02= 3\n";
    const std::vector<EdgeCase> cases = {
        // (Once radius 0: the contour 5 too small on every side.)
        {"D1 after a tool change without D", "BOTTOM", siemens, square("T1 M6"), 5, ""},
        {"the block's D2 kept at the change", "BOTTOM", siemens, square("T1 M6 D2"), 3, ""},
        // H01 is the gauge length, 60 of LENGTH and 30 of ARBOR. (Once no length: the first rapid
        // alarmed.)
        {"the length of D1 with ARBOR-TOP", "ARBOR-TOP", siemens + "MEMORY H01= 90\n", square("T1 M6"), 5,
         "(0,0,250,0,0)"},
    };
    std::string ttl = ReadText(kSource + "examples/demo.ttl");
    ttl.insert(ttl.find("LENGTH 60\n") + 10, "ARBOR 40, 30\n");
    WriteText(folder.File("demo.ttl"), ttl);
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, Run(c.basePoint, c.controller, c.program, c.controlPoint)) << Log();
        const double outside = 5 - c.radius, inside = 5 + c.radius;
        ExpectTops({{40, 15 - outside + 0.5, -2.0},
                    {40, 15 - outside - 0.5, 0.0},
                    {40, 15 + inside - 0.5, -2.0},
                    {40, 15 + inside + 0.5, 0.0},
                    {60 + outside - 0.5, 30, -2.0},
                    {60 + outside + 0.5, 30, 0.0},
                    {60 - inside - 0.5, 30, 0.0}});
    }
    // MEMORY H01= 2 lifts the slot after T1 M6 (D1) 2; after D0 the next slot is cut as programmed.
    const std::string slots =
        "T1 M6\nG90 G54 G17 G0 X10 Y10 Z50\nG0 Z5\nG1 Z-3 F300\nX30\nG0 Z50\nD0\n"
        "G0 X10 Y30 Z5\nG1 Z-3 F300\nX30\nG0 Z50\nM30\n";
    EXPECT_EQ(0, Run("BOTTOM", siemens + "MEMORY H01= 2\n", slots)) << Log();
    ExpectTops({{40, 25, -1.0}, {50, 25, -1.0}, {40, 45, -3.0}, {50, 45, -3.0}});
}

}  // namespace
