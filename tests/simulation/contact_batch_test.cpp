// Contact that does not enter the material, through the real program's batch run ("qumbra -X6"): a
// rapid whose tool stands on a face whose height is a plane of rays, lies beside a side face (1e-16 of
// rounding deciding), runs along the top face or reaches the top of a stock made from the program; a
// holder or a spindle nose standing on the work's top face; a tool or a spindle nose standing on a vice;
// a rapid back onto the walls and the ramp the program itself cut. Each touch runs clean and, where
// nothing else cuts, leaves the work byte for byte as a run that never went there; the same move 0.001
// mm deeper (0.01 mm beyond a wall the program cut) still stops with its alarm.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "tests/simulation/checks/check_test_support.h"
#include "tests/test_files.h"

namespace {

const std::string kDemoFolder = std::string(QUMBRA_SOURCE_DIR) + "/examples/";

// D10 flat (60 out), R3 ball, D6 flat, and a D10 flat 20 out of a D40 holder 50 long.
const char kTools[] =
    "MAGAZINE 1 FLAT 10, 25\nLENGTH 60\nMAGAZINE 2 BALL 6, 18\nLENGTH 50\nMAGAZINE 3 FLAT 6, 20\nLENGTH 50\n"
    "MAGAZINE 4 FLAT 10, 25\nLENGTH 20\nARBOR 40, 50\n";
// Program coordinates are machine coordinates.
const char kController[] = "NAME(MAX20)= PLAIN\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\nINITIAL PLANE= XY\n";

struct ContactCase {
    const char* name;
    const char* box;       // the -D argument, or "" for the stock the program's cutting moves define
    const char* settings;  // lines added to the settings
    std::string program;
    int exitCode;
    const char* alarm;  // a text of the log's alarm record ("" none)
    bool untouched;     // the saved work is the box as a run that cuts nothing leaves it
    const char* movePitch = "1.0";
    int alarmLine = 3;  // the line the alarm names
};

class ContactBatchRun : public ::testing::Test {
protected:
    ScopedTempFolder folder{"qumbra_contact_"};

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
    // Runs program with the demo settings at work pitch 0.1 plus settings; the work saved as save.
    int Run(const ContactCase& c, const std::string& program, const std::string& save)
    {
        std::string ini = ReadText(kDemoFolder + "qumbra.ini");
        ini.replace(ini.find("PITCH(WORK)=0.5"), 15, "PITCH(WORK)=0.1");
        ini.replace(ini.find("PITCH(MOVE)=1.0"), 15, std::string("PITCH(MOVE)=") + c.movePitch);
        WriteText(folder.File("qumbra.ini"), ini + c.settings);
        WriteText(folder.File("contact.nc"), program);
        std::remove(folder.File("qumbra.log").c_str());
        std::string command = "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY + " -Iqumbra.ini -X6 ";
        if (c.box[0] != '\0') command += std::string("\"-D") + c.box + "\" ";
        command += "-O" + save + " contact.nc > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }
    void Expect(const ContactCase& c)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c, c.program, "cut.dme"), c.exitCode) << ReadText(folder.File("run.txt"));
        const std::string log = ReadText(folder.File("qumbra.log"));
        if (c.alarm[0] == '\0')
            EXPECT_EQ(log.find(" - "), std::string::npos) << log;
        else
            EXPECT_NE(log.find("contact.nc(" + std::to_string(c.alarmLine) + ") - " + c.alarm), std::string::npos)
                << log;
        if (!c.untouched) return;
        ASSERT_EQ(Run(c, "T1 M6\nM30\n", "box.dme"), 0);
        EXPECT_EQ(ReadText(folder.File("cut.dme")), ReadText(folder.File("box.dme")));
    }
};

const char kRapidAlarm[] = "The tool was dameged. (G00 interference)";

TEST_F(ContactBatchRun, RapidsThatTouchAFaceRunCleanAndCutNothing)
{
    // A box 10 high (a whole number of pitches: its top face is a plane of X- and Y-rays), one whose
    // side face starts at X -0.03 (a D6 tool's side at X -3.03 + 3 reaches it within rounding).
    const char* top = "(100,80,0,0,0,-10)";
    const char* side = "(100,80,0,-0.03,0,-10)";
    const std::vector<ContactCase> cases = {
        {"flat tool onto the top face", top, "", "T1 M6\nG0 X20 Y20 Z50\nG0 Z0\nG0 Z10\nM30\n", 0, "", true},
        {"flat tool 0.001 into the top face", top, "", "T1 M6\nG0 X20 Y20 Z50\nG0 Z-0.001\nG0 Z10\nM30\n", 1,
         kRapidAlarm, false},
        {"ball onto the top face", top, "", "T2 M6\nG0 X20 Y20 Z50\nG0 Z0\nG0 Z10\nM30\n", 0, "", true},
        {"flat tool along the top face", top, "", "T1 M6\nG0 X20 Y20 Z50\nG0 Z0\nG0 X80 Y60\nG0 Z10\nM30\n", 0, "",
         true},
        {"D6 flat beside a side face", side, "", "T3 M6\nG0 X-3.03 Y40 Z50\nG0 Z-5\nG0 Z50\nM30\n", 0, "", true},
        {"D6 flat 0.001 into a side face", side, "", "T3 M6\nG0 X-3.029 Y40 Z50\nG0 Z-5\nG0 Z50\nM30\n", 1, kRapidAlarm,
         false},
        {"D6 ball beside a side face", side, "", "T2 M6\nG0 X-3.03 Y40 Z50\nG0 Z-5\nG0 Z50\nM30\n", 0, "", true},
        {"D6 flat on the top edge", side, "", "T3 M6\nG0 X-3.03 Y40 Z50\nG0 Z0\nG0 X-5\nG0 Z50\nM30\n", 0, "", true},
        // Without -D the stock's top is the highest level the cutting moves reach: the rapid between
        // the slots runs at it.
        {"rapid at the top of the stock the program defines", "", "",
         "T1 M6\nG0 X20 Y20 Z1\nG1 Z-3 F100\nX40\nG1 Z1\nG0 X60\nG1 Z-3\nX80\nG1 Z1\nG0 Z50\nM30\n", 0, "", false},
    };
    for (const ContactCase& c : cases) Expect(c);
}

// A rapid back onto what the program itself cut: the cut of each sub-step leaves low ridges between
// them on the walls (the chord height of the move pitch), which the tool, moving on, takes away; a
// rapid onto the path meets them and runs clean. 0.01 beyond the wall it cut, or into material no cut
// touched, it still stops with its alarm.
TEST_F(ContactBatchRun, RapidsBackOntoTheToolsOwnCutRunClean)
{
    const char* box = "(100,80,0,0,0,-10)";
    // A circle of radius 10 about (20, 20), 5 deep, with the D6 flat; the tool back up, over the circle.
    const std::string circle = "T3 M6\nG0 X30 Y20 Z10\nG1 Z-5 F300\nG2 I-10\nG0 Z10\n";
    const std::vector<ContactCase> cases = {
        {"D6 flat onto its circle at 45 degrees", box, "", circle + "G0 X27.071068 Y27.071068\nG0 Z-4.5\nG0 Z10\nM30\n",
         0, "", false, "0.1"},
        {"D6 flat onto its circle at 17 degrees", box, "", circle + "G0 X29.563048 Y22.923717\nG0 Z-4.5\nG0 Z10\nM30\n",
         0, "", false, "0.1"},
        {"D6 flat onto its circle at move pitch 1", box, "",
         circle + "G0 X27.071068 Y27.071068\nG0 Z-4.5\nG0 Z10\nM30\n", 0, "", false, "1.0"},
        {"R3 ball onto its circle", box, "",
         "T2 M6\nG0 X30 Y20 Z10\nG1 Z-5 F300\nG2 I-10\nG0 Z10\nG0 X27.071068 Y27.071068\nG0 Z-4.5\nG0 Z10\nM30\n", 0,
         "", false, "0.1"},
        {"D6 flat onto a circle of radius 30", box, "",
         "T3 M6\nG0 X80 Y40 Z10\nG1 Z-5 F300\nG2 I-30\nG0 Z10\nG0 X71.213203 Y61.213203\nG0 Z-4.5\nG0 Z10\nM30\n", 0,
         "", false, "0.1"},
        {"D6 flat onto an arc of radius 200", box, "",
         "T3 M6\nG0 X10 Y40 Z10\nG1 Z-5 F300\nG2 X90 Y40 R200\nG0 Z10\nG0 X30 Y43.038308\nG0 Z-4.5\nG0 Z10\nM30\n", 0,
         "", false, "0.1"},
        // Down onto the ramp from (10, 10, -1) to (30, 25, -3), 0.05 above its path at (18, 16).
        {"D6 flat onto its ramp", box, "",
         "T3 M6\nG0 X10 Y10 Z10\nG1 Z-1 F300\nG1 X30 Y25 Z-3\nG0 Z10\nG0 X18 Y16\nG0 Z-1.75\nG0 Z10\nM30\n", 0, "",
         false, "0.1"},
        {"D6 flat 0.01 beyond the wall of its circle", box, "",
         circle + "G0 X27.078139 Y27.078139\nG0 Z-4.5\nG0 Z10\nM30\n", 1, kRapidAlarm, false, "0.1", 7},
        {"D6 flat 0.01 into the top beside its circle", box, "", circle + "G0 X60 Y60\nG0 Z-0.01\nG0 Z10\nM30\n", 1,
         kRapidAlarm, false, "0.1", 7},
        {"D6 flat 0.01 into a side face the circle did not cut", box, "",
         circle + "G0 X-2.99 Y40\nG0 Z-4.5\nG0 Z10\nM30\n", 1, kRapidAlarm, false, "1.0", 7},
    };
    for (const ContactCase& c : cases) Expect(c);
}

TEST_F(ContactBatchRun, HoldersAndHeadsThatStandOnThePartsRunClean)
{
    const char* box = "(100,80,0,0,0,-30)";
    const char* arbor = "ARBOR CHECK=YES\n";
    const char* toolVice = "TOOL-VICE CHECK=YES\n";
    const char* headWork = "HEAD-WORK CHECK=YES\n";
    const char* headVice = "HEAD-VICE CHECK=YES\n";
    const std::vector<ContactCase> cases = {
        // The holder begins 20 above the tip: a plunge to Z -20 sets it on the top face.
        {"holder on the top face", box, arbor, "T4 M6\nG0 X20 Y20 Z50\nG1 Z-20 F100\nG0 Z50\nM30\n", 0, "", false},
        {"holder 0.001 into the top face", box, arbor, "T4 M6\nG0 X20 Y20 Z50\nG1 Z-20.001 F100\nG0 Z50\nM30\n", 1,
         "Arbor interfered.", false},
        {"tool on the vice", box, toolVice, "T1 M6\nG0 X180 Y40 Z50\nG1 Z20 F100\nG0 Z50\nM30\n", 0, "", true},
        {"tool 0.001 into the vice", box, toolVice, "T1 M6\nG0 X180 Y40 Z50\nG1 Z19.999 F100\nG0 Z50\nM30\n", 1,
         "TOOLvsVICE interfered.", false},
        // The spindle nose stands 60 above the tip of tool 1, which hangs beside the work or the vice.
        {"spindle nose on the top face", box, headWork, "T1 M6\nG0 X-20 Y40 Z100\nG1 Z-60 F500\nG0 Z100\nM30\n", 0, "",
         true},
        {"spindle nose 0.001 into the top face", box, headWork,
         "T1 M6\nG0 X-20 Y40 Z100\nG1 Z-60.001 F500\nG0 Z100\nM30\n", 1, "HEADvsWORK interfered.", false},
        {"spindle nose on the vice", box, headVice, "T1 M6\nG0 X140 Y40 Z100\nG1 Z-40 F500\nG0 Z100\nM30\n", 0, "",
         true},
        {"spindle nose 0.001 into the vice", box, headVice, "T1 M6\nG0 X140 Y40 Z100\nG1 Z-40.001 F500\nG0 Z100\nM30\n",
         1, "HEADvsVICE interfered.", false},
    };
    for (const ContactCase& c : cases) Expect(c);
}

}  // namespace
