// The reference's worked examples of sub-programs and dialect jobs (docs/reference.md, section 12), run
// through the real program as a reader would run them: their files taken from the reference, the
// command line the reference shows run in a copy of the demo's folder, the exit code and the saved
// work probed where the reference says the slots are. Also what the reference says of a call that
// finds nothing (the alarm names what it looked for and where), of the line an alarm inside a
// sub-program names, of G28 with and without a reference point, and of the blank work file for
// LOAD_WORK. The examples of what each dialect runs (section 14: the HEIDENHAIN datum shift and tool
// deltas, the SIEMENS edge, the OSP turn, the FANUC-family table of codes) and section 8's vice.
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

// The lines of the block that follows "`name`:" and a blank line in the reference, each without its
// four blanks of indent; "" when the reference holds no such block.
std::string ReferenceBlock(const std::string& doc, const std::string& name)
{
    const size_t at = doc.find("`" + name + "`:\n\n");
    if (at == std::string::npos) return "";
    size_t line = at + name.size() + 5;
    std::string block;
    while (line < doc.size() && doc.compare(line, 4, "    ") == 0) {
        const size_t end = doc.find('\n', line);
        block += doc.substr(line + 4, end - line - 4) + "\n";
        line = end + 1;
    }
    return block;
}

class ReferenceExamples : public ::testing::Test {
protected:
    ScopedTempFolder folder{"qumbra_reference_"};
    std::string doc;

    void SetUp() override
    {
        if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
        doc = ReadText(kSource + "docs/reference.md");
        ASSERT_FALSE(doc.empty());
        for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl", "pocket.nc"}) {
            WriteText(folder.File(name), ReadText(kSource + "examples/" + name));
        }
        WriteText(folder.File("qumbra5000.mes"), ReadText(kSource + "resources/qumbra5000.mes"));
    }

    // Writes the reference's block of that name into the folder (as file, when given).
    void WriteFromReference(const std::string& name, const std::string& file = "")
    {
        const std::string block = ReferenceBlock(doc, name);
        ASSERT_FALSE(block.empty()) << "the reference shows no file " << name;
        WriteText(folder.File(file.empty() ? name : file), block);
    }

    // Runs "qumbra arguments" in the folder; the exit code.
    int Run(const std::string& arguments)
    {
        std::remove(folder.File("qumbra.log").c_str());
        const std::string command =
            "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY + " " + arguments + " > run.txt 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }

    std::string Log() { return ReadText(folder.File("qumbra.log")); }

    // The saved work: two slots 2 deep, 10 wide, along X from x0 to x1 at y0 and y1 (machine).
    void ExpectSlots(const std::string& work, double x0, double x1, double y0, double y1)
    {
        WorkModel model{};
        ASSERT_EQ(1, LoadWorkModelDme(&model, folder.File(work).c_str(), nullptr));
        for (double y : {y0, y1}) {
            for (double x : {x0, (x0 + x1) / 2, x1}) EXPECT_EQ(-2.0, TopAt(model, x, y)) << x << ", " << y;
            EXPECT_EQ(-2.0, TopAt(model, x1 + 4.5, y)) << y;  // the tool's radius beyond the end
            EXPECT_EQ(0.0, TopAt(model, x1 + 5.5, y)) << y;
            EXPECT_EQ(0.0, TopAt(model, x0 - 5.5, y)) << y;
            EXPECT_EQ(-2.0, TopAt(model, x0, y + 4.5)) << y;
            EXPECT_EQ(0.0, TopAt(model, x0, y + 5.5)) << y;
        }
        EXPECT_EQ(0.0, TopAt(model, (x0 + x1) / 2, (y0 + y1) / 2));
        DestroyWorkModel(&model);
    }
};

TEST_F(ReferenceExamples, SubprogramsOfEveryDialectCutTheirSlots)
{
    const std::string fanuc = "-Iqumbra.ini -Cfanuc_sub.ctl -X6 \"-D(100,80,0,0,0,-25)\" -Oslots.dme slots.nc";
    const std::string heidenhain = "-Iqumbra.ini -Cheidenhain.ctl -X6 \"-D(100,80,0,0,0,-20)\" -Omain.dme main.h";
    for (const std::string& shown : {fanuc, heidenhain}) {
        EXPECT_NE(doc.find("    qumbra " + shown + "\n"), std::string::npos) << "the reference shows " << shown;
    }

    // FANUC family: the sub-program after M30, run from memory.
    WriteFromReference("fanuc_sub.ctl");
    WriteFromReference("slots.nc");
    EXPECT_EQ(0, Run(fanuc)) << Log() << ReadText(folder.File("run.txt"));
    EXPECT_EQ(Log().find(" - "), std::string::npos) << Log();
    ExpectSlots("slots.dme", 40, 70, 35, 55);

    // The same sub-program as the file O1101, called by M198 P1101 without RUN TYPE= MEMORY.
    const std::string slots = ReadText(folder.File("slots.nc"));
    const size_t sub = slots.find("O1101"), end = slots.find("M99\n");
    ASSERT_NE(sub, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    WriteText(folder.File("O1101"), slots.substr(sub, end + 4 - sub));
    std::string main = slots.substr(0, sub) + "%\n";
    for (size_t at; (at = main.find("M98 P1101")) != std::string::npos;) main.replace(at, 3, "M198");
    WriteText(folder.File("slots.nc"), main);
    std::string controller = ReadText(folder.File("fanuc_sub.ctl"));
    controller.erase(controller.find("RUN TYPE= MEMORY\n"), 17);
    WriteText(folder.File("fanuc_sub.ctl"), controller);
    std::remove(folder.File("slots.dme").c_str());
    EXPECT_EQ(0, Run(fanuc)) << Log();
    EXPECT_EQ(Log().find(" - "), std::string::npos) << Log();
    ExpectSlots("slots.dme", 40, 70, 35, 55);

    // SIEMENS: the FANUC example with its controller, millimetres asked for by G71.
    WriteFromReference("slots.nc");
    std::string siemens = ReadText(folder.File("slots.nc"));
    ASSERT_NE(siemens.find(" G21 "), std::string::npos);
    siemens.replace(siemens.find(" G21 "), 5, " G71 ");
    WriteText(folder.File("slots.nc"), siemens);
    WriteFromReference("siemens_sub.ctl", "fanuc_sub.ctl");
    std::remove(folder.File("slots.dme").c_str());
    EXPECT_EQ(0, Run(fanuc)) << Log();
    EXPECT_EQ(Log().find(" - "), std::string::npos) << Log();
    ExpectSlots("slots.dme", 40, 70, 35, 55);

    // HEIDENHAIN: CALL PGM of a file beside the program, the stock of BLK FORM given with -D.
    WriteFromReference("heidenhain.ctl");
    WriteFromReference("main.h");
    WriteFromReference("SLOT.H");
    EXPECT_EQ(0, Run(heidenhain)) << Log();
    EXPECT_EQ(Log().find(" - "), std::string::npos) << Log();
    ExpectSlots("main.dme", 20, 50, 20, 40);
}

// The FANUC call forms of the reference's table run its example's sub-program as it says: from the file
// named in angle brackets, with or without a blank before them (once "M98 <SLOT1>" was named as not
// read and no slot was cut); a call that names no sub-program ("M98 O2201", once passed in silence) is
// named and calls nothing.
TEST_F(ReferenceExamples, TheCallFormsOfTheTableRunAsItSays)
{
    for (const char* form : {"`M98 <name>`, `M198 <name>`", "`M97 P100`", "`M98 P1101 L3`", "`M98 O2201`"}) {
        EXPECT_NE(doc.find(form), std::string::npos) << form;
    }
    WriteFromReference("fanuc_sub.ctl");
    WriteFromReference("slots.nc");
    std::string controller = ReadText(folder.File("fanuc_sub.ctl"));
    controller.erase(controller.find("RUN TYPE= MEMORY\n"), 17);
    WriteText(folder.File("fanuc_sub.ctl"), controller);
    const std::string slots = ReadText(folder.File("slots.nc"));
    const size_t sub = slots.find("O1101"), end = slots.find("M99\n");
    WriteText(folder.File("SLOT1"), slots.substr(sub, end + 4 - sub));
    const std::string run = "-Iqumbra.ini -Cfanuc_sub.ctl -X6 \"-D(100,80,0,0,0,-25)\" -Oslots.dme slots.nc";
    for (const char* call : {"M98 <SLOT1>", "M98<SLOT1>", "M198 <SLOT1>"}) {
        SCOPED_TRACE(call);
        std::string main = slots.substr(0, sub) + "%\n";
        for (size_t at; (at = main.find("M98 P1101")) != std::string::npos;) main.replace(at, 9, call);
        WriteText(folder.File("slots.nc"), main);
        std::remove(folder.File("slots.dme").c_str());
        EXPECT_EQ(0, Run(run)) << Log();
        EXPECT_EQ(Log().find(" - "), std::string::npos) << Log();
        ExpectSlots("slots.dme", 40, 70, 35, 55);
    }
    std::string noProgram = slots;
    noProgram.replace(noProgram.find("M98 P1101"), 9, "M98 O2201");
    WriteText(folder.File("slots.nc"), noProgram);
    EXPECT_EQ(1, Run(run)) << Log();
    EXPECT_TRUE(Log().find("slots.nc(8) - Not read (code without the word it needs M98): M98 O2201") !=
                    std::string::npos ||
                Log().find("slots.nc(8) - 読めない記述 (必要な語のないコード M98): M98 O2201") != std::string::npos)
        << Log();
}

// What the reference says of calls that find nothing: the alarm names what was looked for and where,
// and the line of a HEIDENHAIN program is the file's line, not its block number.
TEST_F(ReferenceExamples, ACallThatFindsNothingNamesWhatItLookedFor)
{
    WriteFromReference("fanuc_sub.ctl");
    WriteFromReference("slots.nc");
    WriteFromReference("heidenhain.ctl");
    WriteFromReference("main.h");
    std::string controller = ReadText(folder.File("fanuc_sub.ctl"));
    controller.erase(controller.find("RUN TYPE= MEMORY\n"), 17);
    WriteText(folder.File("plain.ctl"), controller);
    std::string withM198 = ReadText(folder.File("slots.nc"));
    withM198.replace(withM198.find("M98 P1101"), 3, "M198");
    WriteText(folder.File("m198.nc"), withM198);
    std::string nosuch = ReadText(folder.File("main.h"));
    nosuch.replace(nosuch.find("CALL PGM SLOT.H"), 15, "CALL PGM NOSUCH.H");
    WriteText(folder.File("nosuch.h"), nosuch);
    struct Call {
        const char* name;
        std::string arguments;
        std::string record;
    };
    const std::string box = " -X6 \"-D(100,80,0,0,0,-25)\" ";
    const std::vector<Call> calls = {
        {"M98 P without RUN TYPE= MEMORY", "-Iqumbra.ini -Cplain.ctl" + box + "slots.nc",
         "slots.nc(8) - Subprogram not found: O1101 in this program, which M98 P runs only with RUN TYPE= MEMORY "
         "in the controller (M198 P1101 calls the file O1101)\n"},
        {"M198 P of a file that does not exist", "-Iqumbra.ini -Cfanuc_sub.ctl" + box + "m198.nc",
         "m198.nc(8) - Subprogram not found: the file " + folder.path + "/O1101\n"},
        {"CALL PGM of a file that does not exist", "-Iqumbra.ini -Cheidenhain.ctl" + box + "nosuch.h",
         "nosuch.h(7) - Subprogram not found: the file " + folder.path + "/NOSUCH.H\n"},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(1, Run(c.arguments)) << Log();
        EXPECT_NE(Log().find(c.record), std::string::npos) << Log();
    }
    // A number the file does not hold after its end, run from memory.
    std::string other = ReadText(folder.File("slots.nc"));
    other.replace(other.find("M98 P1101"), 9, "M98 P1102");
    WriteText(folder.File("other.nc"), other);
    EXPECT_EQ(1, Run("-Iqumbra.ini -Cfanuc_sub.ctl" + box + "other.nc")) << Log();
    EXPECT_NE(Log().find("other.nc(8) - Subprogram not found: O1102 after the end (M30 or M02) of other.nc"),
              std::string::npos)
        << Log();
}

// An alarm inside a sub-program names the sub-program and its own line, as the reference says, the same
// whether the sub-program stands in the program's file after M30 (RUN TYPE= MEMORY) or in a file of its
// own: a zero feed on the third line of O1101 is "O1101:3" in both.
TEST_F(ReferenceExamples, AnAlarmInASubprogramNamesItsOwnLine)
{
    EXPECT_NE(doc.find("`(O1101:2) - text`, the line counted from the sub-program's first line"), std::string::npos);
    WriteFromReference("fanuc_sub.ctl");
    WriteFromReference("slots.nc");
    const std::string controller = ReadText(folder.File("fanuc_sub.ctl")) + "CHECK F0= YES\n";
    WriteText(folder.File("memory.ctl"), controller);
    std::string fromFile = controller;
    fromFile.erase(fromFile.find("RUN TYPE= MEMORY\n"), 17);
    WriteText(folder.File("files.ctl"), fromFile);
    std::string program = ReadText(folder.File("slots.nc"));
    const std::string feed = "G91 G01 X30. F500.";
    ASSERT_NE(program.find(feed), std::string::npos);
    program.replace(program.find(feed), feed.size(), "G91 G01 X30. F0");
    WriteText(folder.File("memory.nc"), program);
    // The sub-program's lines from its O line to M99 as the file O1101, called by M198.
    const size_t sub = program.find("\nO1101") + 1;
    const size_t end = program.find("M99\n", sub) + 4;
    WriteText(folder.File("O1101"), program.substr(sub, end - sub));
    std::string caller = program.substr(0, sub) + "%\n";
    for (size_t at = caller.find("M98 P1101"); at != std::string::npos; at = caller.find("M98 P1101"))
        caller.replace(at, 3, "M198");
    WriteText(folder.File("files.nc"), caller);
    const std::string box = " -X6 \"-D(100,80,0,0,0,-25)\" ";
    for (const char* form : {"memory", "files"}) {
        SCOPED_TRACE(form);
        EXPECT_EQ(1, Run(std::string("-Iqumbra.ini -C") + form + ".ctl" + box + form + ".nc")) << Log();
        EXPECT_NE(Log().find(std::string(form) + ".nc(O1101:3) - Zero Feedrate!\n"), std::string::npos) << Log();
    }
}

// G28 as the reference says: to the reference point of the controller, the tool hanging its length
// below it, or without one to the start point; the tool tip's extents of the data check show where.
TEST_F(ReferenceExamples, G28GoesToTheReferencePointOrTheStartPoint)
{
    WriteText(folder.File("g28.nc"),
              "%\nO1\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS8000 M3\nG00 X30. Y25. Z5.\nG01 Z-1. F300.\n"
              "G91 G28 Z0.\nG90\nM30\n%\n");
    const std::string demo = ReadText(folder.File("fanuc_demo.ctl"));
    const std::string point = "MEMORY REF-PT1= (200,150,300,0,0)";
    EXPECT_NE(doc.find("`" + point + "`"), std::string::npos);
    for (const auto& c : {std::make_pair(demo + point + "\n", 240.0), std::make_pair(demo, 100.0)}) {
        WriteText(folder.File("fanuc_demo.ctl"), c.first);
        std::remove(folder.File("verify.txt").c_str());
        EXPECT_EQ(0, Run("-Iqumbra.ini -V6 g28.nc")) << Log();
        const std::string report = ReadText(folder.File("verify.txt"));
        const size_t all = report.find("All moves");
        ASSERT_NE(all, std::string::npos) << report;
        double x = 0, y = 0, z = 0;
        ASSERT_EQ(3, std::sscanf(report.c_str() + report.find("max", all) + 3, "%lf %lf %lf", &x, &y, &z));
        EXPECT_EQ(c.second, z) << report;
    }
}

// The blank work file of the reference: made once by -D and -O, loaded by a macro's LOAD_WORK.
TEST_F(ReferenceExamples, ABlankWorkFileStartsAMacroJob)
{
    const std::string make = "-Iqumbra.ini \"-D(150,100,0,0,0,-30)\" -Oblank.dme";
    EXPECT_NE(doc.find("    qumbra " + make + "\n"), std::string::npos);
    EXPECT_EQ(0, Run(make)) << ReadText(folder.File("run.txt"));
    WorkModel blank{};
    ASSERT_EQ(1, LoadWorkModelDme(&blank, folder.File("blank.dme").c_str(), nullptr));
    EXPECT_EQ(0.0, TopAt(blank, 75, 50));
    EXPECT_EQ(0.0, blank.originX);
    EXPECT_EQ(-30.0, blank.originZ);
    DestroyWorkModel(&blank);
    EXPECT_NE(doc.find("`LOAD_WORK blank.dme`"), std::string::npos);
    WriteText(folder.File("job.mac"),
              "LOAD_WORK blank.dme\nSELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\nSAVE_WORK cut.dme\nEXIT\n");
    EXPECT_EQ(0, Run("-Iqumbra.ini -X6 job.mac")) << Log();
    WorkModel cut{};
    ASSERT_EQ(1, LoadWorkModelDme(&cut, folder.File("cut.dme").c_str(), nullptr));
    EXPECT_EQ(-6.0, TopAt(cut, 50, 40));  // the demo's pocket, in the middle of the blank
    EXPECT_EQ(0.0, TopAt(cut, 120, 80));
    DestroyWorkModel(&cut);
}

// The holes of the worked examples of section 14 (x, y, bottom; machine), and where the top face stands.
struct Hole {
    double x, y, bottom;
};

// The work saved as name holds the holes and slots' points at their bottoms, and the top face at the
// points given.
void ExpectPoints(const std::string& path, const std::vector<Hole>& points)
{
    WorkModel model{};
    ASSERT_EQ(1, LoadWorkModelDme(&model, path.c_str(), nullptr));
    for (const Hole& h : points) EXPECT_EQ(h.bottom, TopAt(model, h.x, h.y)) << h.x << ", " << h.y;
    DestroyWorkModel(&model);
}

// Section 14: the examples of the HEIDENHAIN datum shift and tool deltas, the SIEMENS edge and the OSP
// turn run as the reference shows them and cut where it says.
TEST_F(ReferenceExamples, TheDialectExamplesCutWhereTheReferenceSays)
{
    WriteFromReference("heidenhain.ctl");
    struct Example {
        const char* controller;  // the reference's file ("" when written already)
        const char* program;
        const char* work;
        std::vector<Hole> points;
    };
    const std::vector<Example> examples = {
        // Holes 2 deep at (70, 30) and 3 deep at (50, 40).
        {"", "shift.h", "shift.dme", {{70, 30, -2}, {50, 40, -3}, {60, 35, 0}}},
        // Slots from X 20 to 40: 1.5 deep at Y 20, 2.5 deep at Y 50.
        {"", "delta.h", "delta.dme", {{20, 20, -1.5}, {40, 20, -1.5}, {20, 50, -2.5}, {40, 50, -2.5}, {30, 35, 0}}},
        // The ring from the square's lines to 10 inside them.
        {"siemens_edge.ctl",
         "square.mpf",
         "square.dme",
         {{40, 15.5, -2}, {40, 24.5, -2}, {40, 14.5, 0}, {40, 25.5, 0}, {59.5, 30, -2}, {60.5, 30, 0}, {40, 30, 0}}},
        // The slot along the machine's Y at X 60.
        {"osp_turn.ctl", "turn.min", "turn.dme", {{60, 35, -2}, {60, 45, -2}, {60, 55, -2}, {70, 45, 0}, {50, 25, 0}}},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.program);
        if (e.controller[0] != '\0') WriteFromReference(e.controller);
        WriteFromReference(e.program);
        const std::string controller = e.controller[0] != '\0' ? e.controller : "heidenhain.ctl";
        const std::string shown =
            "-Iqumbra.ini -C" + controller + " -X6 \"-D(100,80,0,0,0,-25)\" -O" + e.work + " " + e.program;
        EXPECT_NE(doc.find("    qumbra " + shown + "\n"), std::string::npos) << "the reference shows " << shown;
        EXPECT_EQ(0, Run(shown)) << Log();
        EXPECT_EQ(Log().find(" - "), std::string::npos) << Log();
        ExpectPoints(folder.File(e.work), e.points);
    }
}

// Section 14's table of FANUC-family codes: each row's code before the demo's hole puts the hole where
// the row says.
TEST_F(ReferenceExamples, TheFanucCodesPutTheHoleWhereTheTableSays)
{
    const std::string head = "| code before the hole | hole at machine X, Y | bottom |\n|---|---|---|\n";
    size_t at = doc.find(head);
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(doc.find("The program head: `%`, `G90 G54 G17 G00 X0. Y0. Z20.`, `T1 M6`; after the plunge `G00 Z50.`,\n"
                       "`M30`, `%`."),
              std::string::npos);
    int rows = 0;
    for (at += head.size(); at < doc.size() && doc[at] == '|'; ++rows) {
        const size_t end = doc.find('\n', at);
        const std::string row = doc.substr(at, end - at);
        at = end + 1;
        SCOPED_TRACE(row);
        const size_t second = row.find(" | ");
        const std::string codeCell = row.substr(1, second - 1);
        std::string blocks;
        for (size_t open = codeCell.find('`'); open != std::string::npos; open = codeCell.find('`', open)) {
            const size_t close = codeCell.find('`', open + 1);
            blocks += codeCell.substr(open + 1, close - open - 1) + "\n";
            open = close + 1;
        }
        double x = 0, y = 0, bottom = 0;
        ASSERT_EQ(3, std::sscanf(row.c_str() + second + 3, "%lf, %lf | %lf", &x, &y, &bottom));
        WriteText(folder.File("hole.nc"), "%\nG90 G54 G17 G00 X0. Y0. Z20.\nT1 M6\n" + blocks +
                                              "G00 X30. Y10.\nG01 Z-2. F200.\nG00 Z50.\nM30\n%\n");
        std::remove(folder.File("hole.dme").c_str());
        EXPECT_EQ(0, Run("-Iqumbra.ini -X6 \"-D(100,80,0,0,0,-25)\" -Ohole.dme hole.nc")) << Log();
        // The D10 end mill's hole: its bottom within 4 of its centre, the top face 6 away.
        ExpectPoints(folder.File("hole.dme"), {{x, y, bottom}, {x + 4, y, bottom}, {x + 6, y, 0}, {x, y - 6, 0}});
    }
    EXPECT_GT(rows, 0) << "the table has no rows";
}

// Section 8's vice: the STL of a box 100 x 20 x 35 with a corner at its origin, moved by the offset to
// machine X 0 to 100, Y -20 to 0, Z -25 to 10; a plunge whose tool reaches into it stops, one beside it
// is clean.
TEST_F(ReferenceExamples, TheViceStandsWhereItsOffsetPutsIt)
{
    WriteText(folder.File("vmc3.mtl"), ReadText(kSource + "examples/vmc3.mtl"));
    WriteFromReference("vice.mtl", "vice_lines.txt");
    WriteText(folder.File("vice.mtl"),
              ReadText(kSource + "examples/vmc3.mtl") + ReadText(folder.File("vice_lines.txt")));
    std::string stl = "solid vice\n";
    const double corner[8][3] = {{0, 0, 0},  {100, 0, 0},  {100, 20, 0},  {0, 20, 0},
                                 {0, 0, 35}, {100, 0, 35}, {100, 20, 35}, {0, 20, 35}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces) {
        stl += " facet normal 0 0 0\n  outer loop\n";
        for (int k : f) {
            stl += "   vertex " + std::to_string(corner[k][0]) + " " + std::to_string(corner[k][1]) + " " +
                   std::to_string(corner[k][2]) + "\n";
        }
        stl += "  endloop\n endfacet\n";
    }
    WriteText(folder.File("vice.stl"), stl + "endsolid vice\n");
    std::string ini = ReadText(kSource + "examples/qumbra.ini");
    ini.replace(ini.find("MACHINE_TABLE=vmc3.mtl"), 22, "MACHINE_TABLE=vice.mtl");
    WriteText(folder.File("qumbra.ini"), ini + "TOOL-VICE CHECK=YES\n");
    for (const char* claim :
         {"With `MACHINE_TABLE=vice.mtl` and\n`TOOL-VICE CHECK=YES` in the settings",
          "stops with \"TOOLvsVICE\ninterfered.\"; at Y-9. (its edge at machine Y 1) the run is clean."}) {
        EXPECT_NE(doc.find(claim), std::string::npos) << claim;
    }
    const auto plunge = [](const char* y) {
        return std::string("%\nG90 G54 G17 G00 X10. Y") + y + " Z20.\nT1 M6\nG01 Z-2. F300.\nG00 Z50.\nM30\n%\n";
    };
    WriteText(folder.File("jaw.nc"), plunge("-22."));
    EXPECT_EQ(1, Run("-Iqumbra.ini -X6 \"-D(100,80,0,0,0,-25)\" -Ojaw.dme jaw.nc")) << Log();
    EXPECT_NE(Log().find("jaw.nc(4) - TOOLvsVICE interfered."), std::string::npos) << Log();
    WriteText(folder.File("beside.nc"), plunge("-9."));
    EXPECT_EQ(0, Run("-Iqumbra.ini -X6 \"-D(100,80,0,0,0,-25)\" -Obeside.dme beside.nc")) << Log();
    EXPECT_EQ(Log().find(" - "), std::string::npos) << Log();
}

}  // namespace
