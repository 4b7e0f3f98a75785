// Where the dialects' position rules put the tool, through the real program's batch run on the demo box:
// coordinate G codes inside a FANUC drilling cycle drill nothing and leave the cycle's bottom alone,
// incremental moves after a reference return count from where the tool stands, R decides an arc that
// also gives I and J; a HEIDENHAIN CC IX sets the centre without moving, PLANE RESET keeps a datum
// shift, a datum shift moves the axes its letters name and an incremental one adds to the last one, a helix turns as often as its IPA says, and
// F MAX with two blanks is a rapid. Each program exits clean and its saved work is cut where the
// positions worked out by hand say.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "tests/app/program_batch_cases.h"
#include "tests/scoped_temp_folder.h"
#include "tests/test_files.h"
#include "tests/work_top.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"

namespace {

// The top of the material expected at machine (x, y), within tolerance (a helix cuts a sloped floor
// that the move pitch samples).
struct Probe {
    double x, y, top, tolerance = 1e-9;
};

struct PositionCase {
    std::string name;
    std::string controller;  // the controller definition (empty keeps the demo's)
    std::string settings;    // the settings file (empty keeps the demo's)
    std::string file;
    std::string program;
    std::vector<Probe> probes;
};

// Runs the case with "-X6" on the demo's 100 x 80 x 25 box: it exits 0 with no alarm record and its
// saved work is cut as its probes say.
void ExpectCutWhereWritten(const PositionCase& c)
{
    SCOPED_TRACE(c.name);
    const std::string demo = program_cases::kDemoFolder;
    ScopedTempFolder folder{"qumbra_position_"};
    WriteText(folder.File("demo.ttl"), ReadText(demo + "demo.ttl"));
    WriteText(folder.File("vmc3.mtl"), ReadText(demo + "vmc3.mtl"));
    WriteText(folder.File("qumbra.ini"), c.settings.empty() ? ReadText(demo + "qumbra.ini") : c.settings);
    WriteText(folder.File("fanuc_demo.ctl"), c.controller.empty() ? ReadText(demo + "fanuc_demo.ctl") : c.controller);
    WriteText(folder.File(c.file), c.program);
    const std::string command = "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY +
                                " -Iqumbra.ini -X6 \"-D(100,80,0,0,0,-25)\" -Ocut.dme '" + c.file +
                                "' > console.txt 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const std::string log = ReadText(folder.File("qumbra.log"));
    EXPECT_EQ(0, WEXITSTATUS(status)) << ReadText(folder.File("console.txt")) << log;
    EXPECT_NE(log.find(folder.File(c.file)), std::string::npos) << log;
    EXPECT_EQ(log.find(" - "), std::string::npos) << log;  // no alarm record
    WorkModel work{};
    ASSERT_EQ(LoadWorkModelDme(&work, folder.File("cut.dme").c_str(), nullptr), 1);
    for (const Probe& p : c.probes) {
        EXPECT_NEAR(TopAt(work, p.x, p.y), p.top, p.tolerance) << "at " << p.x << ", " << p.y;
    }
    DestroyWorkModel(&work);
}

// A FANUC program on the demo (G54 at machine X 20, Y 15 on the top face, the D10 flat end mill with
// H 0): a G81 cycle 5 mm deep, its first hole at X30. Y20. (machine 50, 35), then the body.
std::string DrillingProgram(const std::string& body)
{
    return "%\nG90 G54 G17 G00 X0. Y0. Z50.\nT1 M6\nG43 H1 Z20.\nG98 G81 X30. Y20. Z-5. R2. F100.\n" + body +
           "G80\nG00 Z50.\nM30\n%\n";
}

std::string DemoController(const std::string& lines)
{
    return ReadText(program_cases::kDemoFolder + "fanuc_demo.ctl") + lines;
}

TEST(DialectPositionBatch, CoordinateCodesInADrillingCycleDrillNothing)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    const std::vector<PositionCase> cases = {
        // G10 sets G55 only, G52 shifts X by 10, G92 makes the hole at X40. (machine 70) X0.: five holes
        // 5 deep at machine X 50, 60, 70, 80, 90. (Once G10's Z0. became the bottom: one hole.)
        {"G10, G52 and G92",
         "",
         "",
         "offsets.nc",
         DrillingProgram("G10 L2 P2 X5. Y5. Z0.\nX40.\nG52 X10. Y0.\nX40.\nG92 X0. Y0.\nX10.\nX20.\n"),
         {{50, 35, -5}, {60, 35, -5}, {70, 35, -5}, {80, 35, -5}, {90, 35, -5}, {20, 15, 0}, {50, 45, 0}}},
        // G92 with the Z the tool stands at: holes at machine X 50, 60, 70.
        {"G92 with Z",
         "",
         "",
         "g92.nc",
         DrillingProgram("G92 X0. Y0. Z20.\nX10.\nX20.\n"),
         {{50, 35, -5}, {60, 35, -5}, {70, 35, -5}, {80, 35, 0}}},
        // G28 goes up to the reference point (machine Z 300) through Z50.; the next hole drills from there.
        {"G28",
         DemoController("MEMORY REF-PT= (0,0,300,0,0)\n"),
         "",
         "g28.nc",
         DrillingProgram("G28 Z50.\nX40.\n"),
         {{50, 35, -5}, {60, 35, -5}, {70, 35, 0}}},
        // G53 moves to machine X 90, Y 35, Z 100 without a hole there; X40. drills at machine X 60.
        {"G53",
         "",
         "",
         "g53.nc",
         DrillingProgram("G53 X90. Y35. Z100.\nX40.\n"),
         {{50, 35, -5}, {60, 35, -5}, {90, 35, 0}}},
        // G68 turns X40. Y20. by 90 degrees about the origin to (-20, 40), machine (0, 55); after G69
        // X50. drills at (50, 40), machine (70, 55). No hole at the first hole turned (machine (0, 45)).
        {"G68",
         "",
         "",
         "g68.nc",
         DrillingProgram("G68 X0. Y0. R90.\nX40.\nG69\nX50.\n"),
         {{50, 35, -5}, {3, 55, -5}, {70, 55, -5}, {2, 44, 0}, {4, 42, 0}}},
        // G51 doubles about the origin: X20. drills at X40. (machine 60); after G50 X50. at machine 70.
        {"G51",
         "",
         "",
         "g51.nc",
         DrillingProgram("G51 X0. Y0. Z0. P2.\nX20.\nG50\nX50.\n"),
         {{50, 35, -5}, {60, 35, -5}, {70, 35, -5}, {80, 35, 0}}},
    };
    for (const PositionCase& c : cases) ExpectCutWhereWritten(c);
}

TEST(DialectPositionBatch, FanucPositionsAfterReturnsAndInArcs)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    std::string lengthTop = ReadText(program_cases::kDemoFolder + "qumbra.ini");
    const size_t base = lengthTop.find("TOOL BASE POINT=BOTTOM");
    ASSERT_NE(base, std::string::npos);
    lengthTop.replace(base, 22, "TOOL BASE POINT=LENGTH-TOP");
    const std::vector<PositionCase> cases = {
        // Programs refer to the gauge line and H1 is the tool's length, 60. The return puts the gauge
        // line at the reference point, machine Z 200, and the tip at 140; Z-135. brings it to 5, Z-7. to
        // -2: a slot from X10. to X30. at Y10. (machine 30 to 50 at Y 25), 2 deep. (Once 60 too high.)
        {"incremental moves after G28",
         DemoController("MEMORY H01= 60\nMEMORY REF-PT= (0,0,200,0,0)\n"),
         lengthTop,
         "return.nc",
         "%\nG90 G54 G17 G00 X10. Y10. Z100.\nT1 M6\nG43 H1 Z50.\nG91 G28 Z0.\nG00 Z-135.\nG01 Z-7. F300.\n"
         "X20.\nG90 G00 Z100.\nM30\n%\n",
         {{30, 25, -2}, {40, 25, -2}, {50, 25, -2}, {22, 25, 0}, {58, 25, 0}}},
        // At Z-1. from X0. Y0.: the R-8. arc to X10. goes the long way about (5, 6.245), up to Y 14.245;
        // the one back, about (5, -6.245), down to Y -14.245. The I J arcs would stay within Y 5.
        {"R before and after I J",
         "",
         "",
         "arcs.nc",
         "%\nG90 G54 G17 G00 X0. Y0. Z50.\nT1 M6\nG43 H1 Z5.\nG01 Z-1. F300.\nG02 X10. Y0. R-8. I5. J0.\n"
         "G02 X0. Y0. I-5. J0. R-8.\nG00 Z50.\nM30\n%\n",
         {{25, 27, -1}, {25, 3, -1}, {25, 20, 0}, {25, 10, 0}}},
    };
    for (const PositionCase& c : cases) ExpectCutWhereWritten(c);
}

// A HEIDENHAIN program on the demo box (datum at machine X 50, Y 40 on the top face): the D10 flat end
// mill from above, the body, the tool up and the end.
std::string HeidenhainProgram(const std::string& body)
{
    return "0 BEGIN PGM P MM\n1 TOOL CALL 1 Z S8000\n2 L Z+50 R0 FMAX M3\n" + body + "L Z+50 FMAX\nEND PGM P MM\n";
}

TEST(DialectPositionBatch, HeidenhainCentresShiftsHelicesAndRapids)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    const std::string h = program_cases::kHeidenhain;
    const std::string slot = "L Z+5 FMAX\nL Z-2 F100\nL Y+10\nL Z+50 FMAX\n";
    const std::string unshift = "CYCL DEF 7.0 DATUM SHIFT\nCYCL DEF 7.1 X+0\n";
    const std::string unshiftAll = "CYCL DEF 7.0 DATUM SHIFT\nCYCL DEF 7.1 X+0 Y+0 Z+0\n";
    const std::vector<PositionCase> cases = {
        // The centre 10 from X+10: (20, 0); the tool stays at X+10 and cuts to PR 5 at PA 0 and 180,
        // X+25 and X+15: X5 to X30 with the D10 (machine 55 to 80). (Once the CC moved it to X20 and the
        // slot ran about the old centre, X0 to X25.)
        {"CC IX",
         h,
         "",
         "cc.h",
         HeidenhainProgram("L X+10 Y+0 Z+5 R0 FMAX\nL Z-2 F100\nCC IX+10 IY+0\nLP PR+5 PA+0 F200\nLP PR+5 PA+180\n"),
         {{52.5, 40, 0}, {57.5, 40, -2}, {77.5, 40, -2}, {82.5, 40, 0}}},
        // X+0 under the shift is machine 70 before and after PLANE RESET STAY. (Once machine 50.)
        {"PLANE RESET keeps the datum shift",
         h,
         "",
         "plane.h",
         HeidenhainProgram("CYCL DEF 7.0 DATUM SHIFT\nCYCL DEF 7.1 X+20\nL X+0 Y+0 R0 FMAX\nPLANE RESET STAY\n"
                           "L X+0 Y+0 FMAX\n" +
                           slot + unshift),
         {{70, 45, -2}, {50, 45, 0}}},
        // X+10 and then IX+10: a shift of 20, X+0 at machine 70. (Once a shift of 0.)
        {"incremental datum shift",
         h,
         "",
         "shift.h",
         HeidenhainProgram("CYCL DEF 7.0 DATUM SHIFT\nCYCL DEF 7.1 X+10\nCYCL DEF 7.0 DATUM SHIFT\n"
                           "CYCL DEF 7.1 IX+10\nL X+0 Y+0 R0 FMAX\n" +
                           slot + unshift),
         {{70, 45, -2}, {50, 45, 0}, {60, 45, 0}}},
        // The letter names the axis the shift moves, not the line's number: Y+20 in line 7.1 puts X+0 Y+0 at
        // machine (50, 60), the slot up to 70. (Once X+20: machine (70, 40).)
        {"datum shift on the axis its letter names",
         h,
         "",
         "shifty.h",
         HeidenhainProgram("CYCL DEF 7.0 DATUM SHIFT\nCYCL DEF 7.1 Y+20\nL X+0 Y+0 R0 FMAX\n" + slot + unshiftAll),
         {{50, 65, -2}, {50, 52, 0}, {70, 45, 0}}},
        // X+10 Y-10 Z+1 in one line: the slot from machine (60, 30) to (60, 40), 1 deep.
        {"datum shift of three axes in one line",
         h,
         "",
         "shiftxyz.h",
         HeidenhainProgram("CYCL DEF 7.0 DATUM SHIFT\nCYCL DEF 7.1 X+10 Y-10 Z+1\nL X+0 Y+0 R0 FMAX\n" + slot +
                           unshiftAll),
         {{60, 35, -1}, {60, 28, -1}, {45, 35, 0}, {60, 48, 0}}},
        // Y+5, then IY+10 in line 7.3: a shift of 15, the slot from machine Y 55 to 65.
        {"incremental datum shift in Y",
         h,
         "",
         "shiftiy.h",
         HeidenhainProgram("CYCL DEF 7.0 DATUM SHIFT\nCYCL DEF 7.1 Y+5\nCYCL DEF 7.0 DATUM SHIFT\n"
                           "CYCL DEF 7.3 IY+10\nL X+0 Y+0 R0 FMAX\n" +
                           slot + unshiftAll),
         {{50, 68, -2}, {50, 60, -2}, {50, 48, 0}}},
        // Two turns about the datum at radius 20 from Z+6 to Z-2: the tool bottom is at 6 - a / 90 after
        // turning a degrees, in the material in the second half of the second turn. The D10 reaches a
        // point at radius 19.8 (machine (36, 26) at 225 degrees, (64, 26) at 315) from 14.4 degrees on:
        // floors 6 - (585 + 14.4) / 90 = -0.66 and -1.66; at 180 degrees (radius 20, 14.4 degrees on)
        // -0.16. (Once one turn, 6 - a / 45: 0 at 225 degrees, -1.32 at 315.)
        {"helix of two turns",
         h,
         "",
         "helix2.h",
         HeidenhainProgram("CC X+0 Y+0\nL X+20 Y+0 R0 FMAX\nL Z+6 FMAX\nCP IPA+720 IZ-8 DR+ F500\n"),
         {{36, 26, -0.66, 0.05}, {64, 26, -1.66, 0.05}, {30, 40, -0.16, 0.05}, {70, 40, -2}, {50, 60, 0}}},
        // Three turns clockwise from Z+4 to Z-2: z = 4 - a / 180, in the material in the third turn: at
        // 180 degrees (540 turned, 14.4 on) -1.08, at 90 degrees (990 turned) -1.58, at 225 degrees
        // (radius 19.8, 855 turned) -0.83. (Once one turn: 0, -0.71 and 0.)
        {"helix of three turns",
         h,
         "",
         "helix3.h",
         HeidenhainProgram("CC X+0 Y+0\nL X+20 Y+0 R0 FMAX\nL Z+4 FMAX\nCP IPA-1080 IZ-6 DR- F500\n"),
         {{30, 40, -1.08, 0.05}, {50, 60, -1.58, 0.05}, {36, 26, -0.83, 0.05}, {70, 40, -2}}},
        // Two turns with RL inside the circle of radius 20 from Z-2 to Z-4, then in to the centre: the tool
        // centre runs radius 15, and the corner with the line (offset to Y-5) lies in the second turn, at
        // 340.5 degrees. The floor at a point of that circle is the helix's height 19.2 degrees (a chord of
        // 5) past the point's second pass, within a step of the move pitch: at 180 degrees -2 - 1.5 -
        // 0.053, at 90 degrees -3.303, at 270 degrees -3.803. (Had the helix ended in its first turn, no
        // floor there would lie below -3.)
        {"helix of two turns into an inner corner",
         h,
         "",
         "helixrl.h",
         HeidenhainProgram("L X+30 Y+0 R0 FMAX\nL Z-2 F100\nL X+20 Y+0 RL F200\nCC X+0 Y+0\nCP IPA+720 IZ-2 DR+\n"
                           "L X+0 Y+0\nL X+0 Y-10 R0\n"),
         {{35, 40, -3.553, 0.02}, {50, 55, -3.303, 0.02}, {50, 25, -3.803, 0.02}}},
        // F  MAX is the rapid as FMAX is: a slot from X+0 to X+20. (Once "Zero Feedrate!".)
        {"F MAX with two blanks",
         h,
         "",
         "fmax.h",
         HeidenhainProgram("L X+0 Y+0 Z+5 R0 F  MAX\nL Z-2 F100\nL X+20\nL Z+50 F  MAX\n"),
         {{50, 40, -2}, {60, 40, -2}, {70, 40, -2}, {60, 48, 0}}},
    };
    for (const PositionCase& c : cases) ExpectCutWhereWritten(c);
}

// A datum shift counts from the datum the program started with (the controller's G54 here, no
// external offset), and X+0 Y+0 brings that datum back; after cycle 247 it counts from the preset the
// cycle made active. The table keeps its rows.
TEST(DialectPositionBatch, HeidenhainDatumShiftsCountFromTheDatumTheProgramStartedWith)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    const std::string datum = "NAME(MAX20)= TNC PLATE\nPRODUCT= HEIDENHAIN\nUNIT= 1/1000\nINITIAL PLANE= XY\n";
    const std::string shift = "CYCL DEF 7.0 DATUM SHIFT\n";
    const std::string hole = "L X+0 Y+0 R0 FMAX\nL Z+5 FMAX\nL Z-2 F200\nL Z+50 FMAX\n";
    const std::vector<PositionCase> cases = {
        // X+20 Y-10 from the datum (50, 40): the hole at machine (70, 30); X+0 Y+0 brings the datum back
        // and the second hole, 3 deep, is at (50, 40). (Once machine (20, -10), outside the stock, and
        // (10, 10).)
        {"absolute shift and its reset",
         datum + "MEMORY G54= (50,40,0,0,0)\n",
         "",
         "absolute.h",
         HeidenhainProgram(shift + "CYCL DEF 7.1 X+20\nCYCL DEF 7.2 Y-10\n" + hole + shift +
                           "CYCL DEF 7.1 X+0\nCYCL DEF 7.2 Y+0\nL X+0 Y+0 R0 FMAX\nL Z+5 FMAX\nL Z-3 F200\n"),
         {{70, 30, -2}, {50, 40, -3}, {10, 10, 0}, {60, 35, 0}}},
        // The datum at Z-5: Z+0 keeps it there, so the hole's Z-2 is machine Z -7. (Once Z+0 made it
        // machine Z 0 and the hole 2 deep.)
        {"Z+0 keeps the datum's Z",
         datum + "MEMORY G54= (50,40,-5,0,0)\n",
         "",
         "zero.h",
         HeidenhainProgram(shift + "CYCL DEF 7.3 Z+0\n" + hole),
         {{50, 40, -7}}},
        // Cycle 247 makes preset 3 (machine (20, 20)) the datum: X+10 is machine (30, 20), IX+10 then (40,
        // 20), and X+0 brings the preset back: holes 2 deep at (40, 20) and, 3 deep, at (20, 20).
        {"shifts after a preset",
         datum + "MEMORY G54= (50,40,0,0,0)\nMEMORY G56= (20,20,0,0,0)\n",
         "",
         "preset.h",
         HeidenhainProgram("CYCL DEF 247 DATUM SETTING Q339=+3 ;DATUM NUMBER\n" + shift + "CYCL DEF 7.1 X+10\n" +
                           shift + "CYCL DEF 7.1 IX+10\n" + hole + shift +
                           "CYCL DEF 7.1 X+0\nL X+0 Y+0 R0 FMAX\nL Z+5 FMAX\nL Z-3 F200\n"),
         {{40, 20, -2}, {20, 20, -3}, {30, 20, 0}, {50, 40, 0}}},
    };
    for (const PositionCase& c : cases) ExpectCutWhereWritten(c);
}

}  // namespace
