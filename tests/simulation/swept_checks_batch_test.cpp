// What the tool, its holder and the spindle head pass through between two sub-steps, through the real
// program's batch run ("qumbra -X6"): a rapid at 45 degrees whose flat end's corner clips the stock's
// edge 0.01 to 0.15 mm between two sub-step positions, a holder's corner 0.1 mm into the edge in a feed
// move, and the tool, the holder and the head clipping a vice's edge, each alarmed at its line at move
// pitches 1.0, 0.5 and 0.1; the same moves 0.014 and 0.14 mm clear of the edge, and rapids back along
// the ramps the same tool cut (whose cut leaves steps between its sub-steps), run clean and leave the
// work as the run with the checks off leaves it; and the reference's worked example, with the demo's
// files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "tests/simulation/checks/check_test_support.h"
#include "tests/test_files.h"

namespace {

const std::string kDemoFolder = std::string(QUMBRA_SOURCE_DIR) + "/examples/";

// D10 flat 30 out of the spindle (no holder), R3 ball 30 out, D10 flat 30 out of a D40 holder 50 long,
// D10 flat 60 out, and D10 flat 40 out of a D40 holder.
const char kTools[] =
    "MAGAZINE 1 FLAT 10, 20\nLENGTH 30\nMAGAZINE 2 BALL 6, 18\nLENGTH 30\nMAGAZINE 3 FLAT 10, 20\nLENGTH 30\n"
    "ARBOR 40, 50\nMAGAZINE 4 FLAT 10, 25\nLENGTH 60\nMAGAZINE 5 FLAT 10, 25\nLENGTH 40\nARBOR 40, 50\n";
// Program coordinates are machine coordinates.
const char kController[] = "NAME(MAX20)= PLAIN\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\nINITIAL PLANE= XY\n";
// The stock: X 0 to 100, Y 0 to 80, Z -50 to 0.
const char kBox[] = "-D(100,80,0,0,0,-50)";

const char kRapidAlarm[] = "The tool was dameged. (G00 interference)";

struct SweptCase {
    const char* name;
    const char* movePitch;
    const char* settings;  // lines added to the settings
    std::string program;
    const char* alarm;  // the text of the log's alarm record at alarmLine ("" the run is clean)
    int alarmLine;
};

class SweptChecksBatchRun : public ::testing::Test {
protected:
    ScopedTempFolder folder{"qumbra_swept_"};

    void SetUp() override
    {
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
        WriteText(folder.File("demo.ttl"), kTools);
        WriteText(folder.File("fanuc_demo.ctl"), kController);
        WriteText(folder.File("qumbra5000.mes"),
                  ReadText(std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes"));
        // A spindle head 60 x 60 x 150 above the spindle nose, and a vice at machine X 150 .. 250 whose
        // top is at Z 20.
        WriteText(folder.File("vmc3.mtl"),
                  ReadText(kDemoFolder + "vmc3.mtl") + "HEAD MODEL head.stl\nVICE MODEL vice.stl\n");
        const double headLo[3] = {-30, -30, 0}, headHi[3] = {30, 30, 150};
        WriteStlBox(folder, "head.stl", headLo, headHi);
        const double viceLo[3] = {150, 0, -25}, viceHi[3] = {250, 80, 20};
        WriteStlBox(folder, "vice.stl", viceLo, viceHi);
    }
    // Runs the program with the demo settings at work pitch 0.5, the given move pitch and settings, the
    // work saved as save; returns the exit code.
    int Run(const char* movePitch, const std::string& settings, const std::string& program, const std::string& save)
    {
        std::string ini = ReadText(kDemoFolder + "qumbra.ini");
        ini.replace(ini.find("PITCH(MOVE)=1.0"), 15, std::string("PITCH(MOVE)=") + movePitch);
        WriteText(folder.File("qumbra.ini"), ini + settings);
        WriteText(folder.File("swept.nc"), program);
        std::remove(folder.File("qumbra.log").c_str());
        const std::string command = "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY +
                                    " -Iqumbra.ini -X6 " + "\"" + kBox + "\" -O" + save + " swept.nc > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
    void Expect(const SweptCase& c)
    {
        SCOPED_TRACE(std::string(c.name) + " at move pitch " + c.movePitch);
        const int clean = c.alarm[0] == '\0';
        EXPECT_EQ(Run(c.movePitch, c.settings, c.program, "checked.dme"), clean ? 0 : 1)
            << ReadText(folder.File("run.txt"));
        const std::string log = ReadText(folder.File("qumbra.log"));
        if (!clean) {
            EXPECT_NE(log.find("swept.nc(" + std::to_string(c.alarmLine) + ") - " + c.alarm), std::string::npos) << log;
            return;
        }
        EXPECT_EQ(log.find(" - "), std::string::npos) << log;
        // The checks cut nothing: the work is the one of the run without them.
        ASSERT_EQ(Run(c.movePitch, "INTERFERENCE=NO\nARBOR CHECK=NO\n", c.program, "unchecked.dme"), 0);
        EXPECT_EQ(ReadText(folder.File("checked.dme")), ReadText(folder.File("unchecked.dme")));
    }
};

// A rapid from (x, 40, 10) down at 45 degrees to (x - 20, 40, -10) with the D10 flat: the lower corner of
// its +X side runs along (x + 5 - s, 10 - s), so for x above 5 it passes through the stock's edge at
// (0, 0) as deep as (x - 5) / 2, and for x below 5 it passes it (5 - x) / sqrt(2) clear.
std::string RapidPastTheEdge(const char* x, const char* end)
{
    return std::string("T1 M6\nG00 X") + x + " Y40. Z10.\nG00 X" + end + " Z-10. (RAPID)\nM30\n";
}

// The D10 tool's D40 holder, 30 above the tip, in a feed move down at 45 degrees from the tip at
// (x, 40, -20): the holder's lower corner on +X runs along (x + 20 - s, 10 - s); the cutter stays in
// the air beside the stock.
std::string HolderPastTheEdge(const char* x, const char* end)
{
    return std::string("T3 M6\nG00 X") + x + " Y40. Z10.\nG00 Z-20.\nG01 X" + end + " Z-40. F500.\nM30\n";
}

TEST_F(SweptChecksBatchRun, ToolsAndHoldersClippingTheStocksEdgeBetweenSubStepsAlarm)
{
    const char* arbor = "ARBOR CHECK=YES\n";
    const std::vector<SweptCase> cases = {
        {"rapid 0.15 into the edge", "1.0", "", RapidPastTheEdge("5.3", "-14.7"), kRapidAlarm, 3},
        {"rapid 0.01 into the edge", "1.0", "", RapidPastTheEdge("5.02", "-14.98"), kRapidAlarm, 3},
        {"rapid 0.075 into the edge", "0.5", "", RapidPastTheEdge("5.15", "-14.85"), kRapidAlarm, 3},
        {"rapid 0.05 into the edge", "0.5", "", RapidPastTheEdge("5.1", "-14.9"), kRapidAlarm, 3},
        {"rapid 0.01 into the edge", "0.1", "", RapidPastTheEdge("5.02", "-14.98"), kRapidAlarm, 3},
        {"holder 0.1 into the edge", "1.0", arbor, HolderPastTheEdge("-9.8", "-29.8"), "Arbor interfered.", 4},
    };
    for (const SweptCase& c : cases) Expect(c);
}

TEST_F(SweptChecksBatchRun, MovesClearOfTheEdgeRunClean)
{
    const char* arbor = "ARBOR CHECK=YES\n";
    std::vector<SweptCase> cases;
    for (const char* pitch : {"1.0", "0.5", "0.1"}) {
        cases.push_back({"rapid 0.014 clear of the edge", pitch, "", RapidPastTheEdge("4.98", "-15.02"), "", 0});
        cases.push_back({"rapid 0.14 clear of the edge", pitch, "", RapidPastTheEdge("4.8", "-15.2"), "", 0});
        cases.push_back({"holder 0.014 clear of the edge", pitch, arbor, HolderPastTheEdge("-10.02", "-30.02"), "", 0});
        cases.push_back({"holder 0.14 clear of the edge", pitch, arbor, HolderPastTheEdge("-10.2", "-30.2"), "", 0});
    }
    for (const SweptCase& c : cases) Expect(c);
}

// A ramp cut at 45 or 30 degrees and a rapid back up along it: the cut of the ramp leaves steps between
// its sub-steps (a flat bottom half a move pitch deep at 45 degrees), which the rapid passes through, as
// the real tool, cutting a smooth ramp, would not: the run is clean, as it is where the rapid stops only
// at the sub-step positions.
TEST_F(SweptChecksBatchRun, RapidsBackAlongTheToolsOwnRampRunClean)
{
    std::vector<SweptCase> cases;
    for (const char* pitch : {"1.0", "0.5", "0.1"}) {
        cases.push_back({"D10 flat back up a 45 degree ramp", pitch, "",
                         "T1 M6\nG00 X20. Y40. Z10.\nG01 Z0. F500.\nG01 X40. Z-20.\nG00 X20. Z0.\nG00 Z10.\nM30\n", "",
                         0});
        cases.push_back({"D10 flat back up a 30 degree ramp", pitch, "",
                         "T1 M6\nG00 X20. Y40. Z10.\nG01 Z0. F500.\nG01 X50. Z-10.\nG00 X20. Z0.\nG00 Z10.\nM30\n", "",
                         0});
        cases.push_back({"R3 ball back up a slanted ramp", pitch, "",
                         "T2 M6\nG00 X10. Y10. Z10.\nG01 Z0. F500.\nG01 X40. Y30. Z-10.\nG00 X10. Y10. Z0.\n"
                         "G00 Z10.\nM30\n",
                         "", 0});
    }
    for (const SweptCase& c : cases) Expect(c);
}

// The tool (60 out), the holder (40 out) and the head (60 x 60, from 60 above the tip of tool 4) passing
// the vice's top edge at machine (150, z 20) at 45 degrees in a feed move, 0.1 deep or 0.14 clear.
TEST_F(SweptChecksBatchRun, PartsClippingTheVicesEdgeBetweenSubStepsAlarm)
{
    const char* checks = "TOOL-VICE CHECK=YES\nARBOR-VICE CHECK=YES\nHEAD-VICE CHECK=YES\n";
    const std::vector<SweptCase> cases = {
        {"tool 0.1 into the vice", "1.0", checks, "T4 M6\nG00 X165.2 Y40. Z40.\nG01 X135.2 Z10. F500.\nM30\n",
         "TOOLvsVICE interfered.", 3},
        {"tool 0.14 clear of the vice", "1.0", checks, "T4 M6\nG00 X164.8 Y40. Z40.\nG01 X134.8 Z10. F500.\nM30\n", "",
         0},
        {"holder 0.1 into the vice", "1.0", checks,
         "T5 M6\nG00 X140.2 Y40. Z50.\nG00 Z-10.\nG01 X120.2 Z-30. F500.\nM30\n", "ARBORvsVICE interfered.", 4},
        {"holder 0.14 clear of the vice", "1.0", checks,
         "T5 M6\nG00 X139.8 Y40. Z50.\nG00 Z-10.\nG01 X119.8 Z-30. F500.\nM30\n", "", 0},
        {"head 0.1 into the vice", "1.0", checks, "T4 M6\nG00 X140.2 Y40. Z-20.\nG01 X110.2 Z-50. F500.\nM30\n",
         "HEADvsVICE interfered.", 3},
        {"head 0.14 clear of the vice", "1.0", checks, "T4 M6\nG00 X139.8 Y40. Z-20.\nG01 X109.8 Z-50. F500.\nM30\n",
         "", 0},
    };
    for (const SweptCase& c : cases) Expect(c);
}

// The worked example of the reference (section 9) with the demo's own files: the rapid whose corner
// passes 0.15 mm into the stock's edge between two sub-steps stops the run at its line; 0.014 mm clear,
// the run is clean and the stock stays whole.
TEST(SweptChecksReference, TheWorkedExampleStopsAtItsRapid)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    const std::string doc = ReadText(std::string(QUMBRA_SOURCE_DIR) + "/docs/reference.md");
    const std::string program = "T1 M6\nG00 X-14.7 Y25. Z10.\nG00 X-34.7 Z-10.\n";
    ASSERT_NE(doc.find("    T1 M6\n    G00 X-14.7 Y25. Z10.\n    G00 X-34.7 Z-10.\n"), std::string::npos);
    ASSERT_NE(doc.find("\"(3) - The tool was dameged. (G00 interference)\""), std::string::npos);
    ASSERT_NE(doc.find("`G00 X-15.02 Y25. Z10.` to `G00 X-35.02 Z-10.`"), std::string::npos);
    ScopedTempFolder folder("qumbra_swept_example_");
    for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"})
        WriteText(folder.File(name), ReadText(kDemoFolder + name));
    WriteText(folder.File("qumbra5000.mes"), ReadText(std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes"));
    auto run = [&folder](const std::string& text, const char* save) {
        WriteText(folder.File("example.nc"), text + "M30\n");
        std::remove(folder.File("qumbra.log").c_str());
        const std::string command = "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY +
                                    " -Iqumbra.ini -X6 \"-D(100,80,0,0,0,-25)\" -O" + save +
                                    " example.nc > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    };
    EXPECT_EQ(run(program, "stopped.dme"), 1);
    const std::string log = ReadText(folder.File("qumbra.log"));
    EXPECT_NE(log.find("example.nc(3) - The tool was dameged. (G00 interference)"), std::string::npos) << log;
    EXPECT_EQ(run("T1 M6\nG00 X-15.02 Y25. Z10.\nG00 X-35.02 Z-10.\n", "clear.dme"), 0)
        << ReadText(folder.File("qumbra.log"));
    ASSERT_EQ(run("T1 M6\n", "box.dme"), 0);
    EXPECT_EQ(ReadText(folder.File("clear.dme")), ReadText(folder.File("box.dme")));
}

}  // namespace
