// Programs of the OSP, SIEMENS and HEIDENHAIN dialects as a shop writes them, through the real
// program's batch run on the demo box: what the dialect cannot evaluate is named and moves nothing (an
// OSP variable is never read as 0), the SIEMENS codes whose address words are no target move nothing,
// OSP G11 turns the program's system about its own origin, OSP sub-programs are found as the reference
// says (or named with every place looked in), and PLANE RESET TURN turns the rotary axes back. Each
// run exits as the log says and its saved work is cut where the program says.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "nc/unread_text.h"
#include "platform/os/files.h"
#include "tests/app/program_batch_cases.h"
#include "tests/scoped_temp_folder.h"
#include "tests/test_files.h"

namespace {

using program_cases::BatchCase;

// An OSP control on the demo: work offset 1 (selected by G15 H1) at machine X 20, Y 15 on the top face.
const char* const kOsp =
    "NAME(MAX20)= OSP DEMO\nPRODUCT= OSP\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\nINITIAL PLANE= XY\n"
    "MEMORY G54= (20,15,0,0,0)\n";

// One text the run names as not read: its line, kind, key and text.
struct Named {
    int line, kind;
    const char *key, *text;
};

// A program with the exit code it gives (0: nothing named) and the texts it names.
struct NamedCase {
    BatchCase run;
    int exitCode;
    std::vector<Named> named;
};

// 1 when the macro log holds the record, in either language.
int LogHolds(const std::string& log, const Named& n)
{
    UnreadTextRecord record{};
    record.kind = n.kind;
    std::snprintf(record.key, sizeof record.key, "%s", n.key);
    record.line = n.line;
    std::snprintf(record.text, sizeof record.text, "%s", n.text);
    char english[160], japanese[160];
    const std::string head = "(" + std::to_string(n.line) + ") - ";
    return log.find(head + FormatUnreadText(record, 1, english, sizeof english)) != std::string::npos ||
           log.find(head + FormatUnreadText(record, 0, japanese, sizeof japanese)) != std::string::npos;
}

// Runs each case: its exit code, its records in the macro log and the warning file, no alarm record
// about anything else, and its saved work cut as its probes say.
void ExpectRuns(const std::vector<NamedCase>& cases)
{
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.run.name);
        ScopedTempFolder folder{"qumbra_codes_"};
        const program_cases::BatchRun run = program_cases::RunCase(folder, c.run);
        EXPECT_EQ(c.exitCode, run.exitCode) << run.console << run.log;
        size_t records = 0;
        for (size_t at = run.log.find(") - "); at != std::string::npos; at = run.log.find(") - ", at + 1)) ++records;
        EXPECT_EQ(c.named.size(), records) << run.log;
        const std::string warnings = ReadText(folder.File(c.run.file.substr(0, c.run.file.find('.')) + "_warning.txt"));
        for (const Named& n : c.named) {
            EXPECT_TRUE(LogHolds(run.log, n)) << n.text << "\n" << run.log;
            EXPECT_NE(warnings.find(std::to_string(n.line) + ":* Not read ("), std::string::npos) << warnings;
        }
        WorkModel work{};
        if (LoadWorkModelDme(&work, folder.File("cut.dme").c_str(), nullptr) != 1) {
            ADD_FAILURE() << "no saved work";
            continue;
        }
        for (const program_cases::Probe& p : c.run.probes) {
            EXPECT_NEAR(TopAt(work, p.x, p.y), p.top, 1e-9) << "at " << p.x << ", " << p.y;
        }
        DestroyWorkModel(&work);
    }
}

// An OSP program on the demo: the D10 end mill at program X10 Y10 (machine 30, 25), the body, the end.
std::string OspProgram(const std::string& body)
{
    return "G15 H1\nG0 X10 Y10 Z50\nT1 M6\nG0 Z5\n" + body + "G0 Z50\nM02\n";
}

}  // namespace

// OSP variables and expressions are not evaluated: an assignment is named, and an address whose value
// is a variable or an expression is named and moves nothing on its axis (once read as 0: the slot was
// cut back to X0, or a whole program given by variables cut nothing with exit 0).
TEST(DialectCodesBatchRun, OspVariablesAreNamedAndMoveNothing)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    ExpectRuns({
        {{"X=VC1 after VC1=40",
          kOsp,
          "",
          "vc.min",
          OspProgram("G1 Z-2 F300\nVC1=40\nX=VC1 F600\n"),
          {{30, 25, -2}, {21, 25, 0}, {39, 25, 0}, {60, 25, 0}}},
         1,
         {{6, UNREAD_VARIABLE, "", "VC1=40"}, {7, UNREAD_VALUE, "", "X=VC1"}}},
        // X, Y and Z by variables: only Z5 of the first block is read, and nothing is cut.
        {{"every axis by a variable",
          kOsp,
          "",
          "all.min",
          OspProgram("VC1=10\nVC2=VC1*3\nVC3=10\nVC4=-2\nG0 X=VC1 Y=VC3 Z5\nG1 Z=VC4 F300\nX=VC2\n"),
          {{30, 25, 0}, {50, 25, 0}, {40, 25, 0}}},
         1,
         {{5, UNREAD_VARIABLE, "", "VC1=10"}, {9, UNREAD_VALUE, "", "X=VC1"}}},
        // A variable with blanks, a word with no value and one in brackets: the slot from X10 to X20
        // alone, no move on Y nor back to X0.
        {{"V assignment, Y without a value, X in brackets",
          kOsp,
          "",
          "v.min",
          OspProgram("V12 = 5\nG1 Z-2 F300\nY F600\nX20\nX[VC1+5]\n"),
          {{30, 25, -2}, {40, 25, -2}, {40, 28, -2}, {40, 40, 0}, {21, 25, 0}}},
         1,
         {{5, UNREAD_VARIABLE, "", "V12 = 5"}, {7, UNREAD_NO_VALUE, "Y", "Y"}, {9, UNREAD_VALUE, "", "X[VC1+5]"}}},
    });
}

// The SIEMENS codes whose address words are no target, each between a plunge at program X10 Y10
// (machine 30, 25; G54 at machine 20, 15) and G1 X30 Y10: a pole code sets the pole and moves nothing
// (once G111 X50 Y50 cut a slot to machine (70, 65) and the programmed slot was missing), a spindle
// speed limit and G94 change nothing cut, G153 moves in machine coordinates, G500 drops the work
// offset, and the codes whose values the simulation does not have (working area limits, axial
// offsets, settable frames beyond G57) are named and their block moves nothing.
TEST(DialectCodesBatchRun, SiemensCodesWithoutATargetMoveNothing)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    struct CodeCase {
        const char* block;
        int named;  // 1: the block is named as not read with the code as its key
        const char* key;
    };
    const CodeCase codes[] = {
        {"G111 X50 Y50", 0, ""},
        {"G110 X50 Y50", 0, ""},
        {"G112 X40 Y40", 0, ""},
        {"G110 RP=40 AP=45", 0, ""},
        {"G111 X50 Y50 F900", 1, "G111"},
        {"G25 S100", 0, ""},
        {"G26 S6000", 0, ""},
        {"G25 X0 Y0 Z-50", 1, "G25"},
        {"G26 X50 Y50 Z10", 1, "G26"},
        {"G58 X50 Y50", 1, "G58"},
        {"G59 X50 Y50", 1, "G59"},
        {"G505 X50 Y50", 1, "G505"},
        {"G599 X50 Y50", 1, "G599"},
        {"G94 F300", 0, ""},
    };
    std::vector<NamedCase> cases;
    for (const CodeCase& c : codes) {
        const std::string program = std::string("G90 G54 G17 G0 X10 Y10 Z50\nT1 M6\nG0 Z5\nG1 Z-1 F300\n") + c.block +
                                    "\nG1 X30 Y10\nG0 Z50\nM30\n";
        std::vector<Named> named;
        if (c.named) named.push_back({5, UNREAD_G_CODE, c.key, c.block});
        cases.push_back({{c.block,
                          program_cases::kSiemens,
                          "",
                          "code.mpf",
                          program,
                          {{30, 25, -1}, {40, 25, -1}, {50, 25, -1}, {56, 25, 0}, {70, 65, 0}, {40, 40, 0}}},
                         c.named ? 1 : 0,
                         named});
    }
    // G153 Z0 lifts the tool to machine Z0, the top face: the slot after it cuts nothing.
    cases.push_back({{"G153",
                      program_cases::kSiemens,
                      "",
                      "g153.mpf",
                      "G90 G54 G17 G0 X10 Y10 Z50\nT1 M6\nG0 Z5\nG1 Z-1 F300\nG153 Z0\nG1 X30 Y10\nG0 Z50\nM30\n",
                      {{30, 25, -1}, {40, 25, 0}, {50, 25, 0}}},
                     0,
                     {}});
    // After G500 X30 Y10 is machine (30, 10).
    cases.push_back({{"G500",
                      program_cases::kSiemens,
                      "",
                      "g500.mpf",
                      "G90 G54 G17 G0 X10 Y10 Z50\nT1 M6\nG0 Z5\nG1 Z-1 F300\nG500\nG1 X30 Y10\nG0 Z50\nM30\n",
                      {{30, 25, -1}, {30, 15, -1}, {30, 10, -1}, {40, 25, 0}, {50, 25, 0}}},
                     0,
                     {}});
    ExpectRuns(cases);
}

// OSP G11 shifts the program's system by its X, Y, Z and turns it by P about the new origin until G10
// (once the slot was cut about the work offset's corner, at the stock's edge); a G54, which OSP does
// not take as a work offset, is named and the selection by G15 H1 stays. Work offset 1 lies at machine
// X 20, Y 15: the G11 X40 Y20 origin at machine (60, 35).
TEST(DialectCodesBatchRun, OspRotationAndWorkOffsetCodes)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    const std::string slot = "G0 X0 Y0 Z5\nG1 Z-2 F300\nX20\nG0 Z50\n";
    // The slot turned by 90 degrees runs from machine (60, 35) to (60, 55).
    const std::vector<program_cases::Probe> turned = {
        {60, 35, -2}, {60, 45, -2}, {60, 55, -2}, {70, 45, 0}, {70, 35, 0}};
    ExpectRuns({
        {{"G11 X40 Y20 P90", kOsp, "", "g11.min", OspProgram("G11 X40 Y20 P90\n" + slot), turned}, 0, {}},
        {{"G11 with an incremental move", kOsp, "", "g91.min",
          OspProgram("G11 X40 Y20 P90\nG0 X0 Y0 Z5\nG1 Z-2 F300\nG91 X20\nG90 G0 Z50\n"), turned},
         0,
         {}},
        {{"G11 with P0 shifts only",
          kOsp,
          "",
          "shift.min",
          OspProgram("G11 X40 Y20 P0\n" + slot),
          {{60, 35, -2}, {70, 35, -2}, {80, 35, -2}, {60, 45, 0}, {90, 35, 0}}},
         0,
         {}},
        // The arc from (10, 0) to (-10, 0) about the origin through (0, 10), turned: through machine (50, 35).
        {{"G11 with an arc",
          kOsp,
          "",
          "arc.min",
          OspProgram("G11 X40 Y20 P90\nG0 X10 Y0 Z5\nG1 Z-2 F300\nG3 X-10 Y0 R10\nG0 Z50\n"),
          {{60, 45, -2}, {50, 35, -2}, {60, 25, -2}, {70, 35, 0}, {60, 35, 0}}},
         0,
         {}},
        // After G10 X60 Y10 is machine (80, 25) again.
        {{"G10 ends the rotation",
          kOsp,
          "",
          "g10.min",
          OspProgram("G11 X40 Y20 P90\n" + slot + "G10\nG0 X60 Y10 Z5\nG1 Z-1 F300\nY30\n"),
          {{60, 45, -2}, {80, 25, -1}, {80, 45, -1}, {90, 35, 0}}},
         0,
         {}},
        {{"G54",
          kOsp,
          "",
          "g54.min",
          "G54\n" + OspProgram("G1 Z-2 F300\nX20\n"),
          {{30, 25, -2}, {40, 25, -2}, {10, 10, 0}}},
         1,
         {{1, UNREAD_G_CODE, "G54", "G54"}}},
    });
}

namespace {

// The fenced blocks of the reference's OSP sub-program example: the controller, then the program.
std::vector<std::string> OspSubprogramExample()
{
    const std::string doc = ReadText(std::string(QUMBRA_SOURCE_DIR) + "/docs/reference.md");
    const size_t start = doc.find("**OSP sub-programs.**");
    const size_t end = doc.find("\n## ", start);
    std::vector<std::string> blocks;
    for (size_t at = doc.find("```\n", start); at < end; at = doc.find("```\n", at)) {
        const size_t close = doc.find("\n```", at + 4);
        if (close == std::string::npos || close > end) break;
        blocks.push_back(doc.substr(at + 4, close - at - 3));
        at = close + 4;
    }
    return blocks;
}

}  // namespace

// The reference's worked example of an OSP sub-program call runs as it says: from the program's own
// text with RUN TYPE= MEMORY, from OSUB1.SSB without it. A sub-program found nowhere stops the run with
// the alarm that names it and every place looked in (once "Subprogram not found" alone).
TEST(DialectCodesBatchRun, OspSubprogramsAreFoundAsTheReferenceSays)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    const std::vector<std::string> example = OspSubprogramExample();
    ASSERT_EQ(2u, example.size());
    const std::string& memory = example[0];
    const size_t runType = memory.find("RUN TYPE= MEMORY\n");
    ASSERT_NE(runType, std::string::npos);
    const std::string fromFiles = memory.substr(0, runType) + memory.substr(runType + 17);
    const std::string& program = example[1];
    const size_t sub = program.find("\nOSUB1\n") + 1;  // the sub-program after M02
    ASSERT_NE(sub, 0u);
    const std::string mainOnly = program.substr(0, sub);
    const std::vector<program_cases::Probe> slot = {{30, 25, -2}, {40, 25, -2}, {50, 25, -2}, {60, 25, 0}, {40, 35, 0}};
    struct SubCase {
        const char* name;
        std::string controller, program, subFile;  // subFile: OSUB1.SSB's text, or none
        int exitCode;
        std::vector<std::string> places;  // files of the folder the alarm names
    };
    const SubCase cases[] = {
        {"in the program's text", memory, program, "", 0, {}},
        {"in OSUB1.SSB", fromFiles, mainOnly, program.substr(sub), 0, {}},
        {"in memory or OSUB1.SSB", memory, mainOnly, program.substr(sub), 0, {}},
        {"after M02 without RUN TYPE= MEMORY", fromFiles, program, "", 1, {"OSUB1", "OSUB1.SSB"}},
        {"nowhere", memory, mainOnly, "", 1, {"MAIN.MIN", "OSUB1", "OSUB1.SSB"}},
    };
    for (const SubCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempFolder folder{"qumbra_codes_"};
        if (!c.subFile.empty()) WriteText(folder.File("OSUB1.SSB"), c.subFile);
        const program_cases::BatchRun run =
            program_cases::RunCase(folder, {c.name, c.controller, "", "MAIN.MIN", c.program, {}});
        EXPECT_EQ(c.exitCode, run.exitCode) << run.console << run.log;
        WorkModel work{};
        ASSERT_EQ(LoadWorkModelDme(&work, folder.File("cut.dme").c_str(), nullptr), 1) << run.log;
        for (const program_cases::Probe& p : slot) {
            const double top = c.exitCode == 0 ? p.top : 0.0;
            EXPECT_NEAR(TopAt(work, p.x, p.y), top, 1e-9) << "at " << p.x << ", " << p.y;
        }
        DestroyWorkModel(&work);
        if (c.exitCode == 0) {
            EXPECT_EQ(run.log.find(" - "), std::string::npos) << run.log;
            continue;
        }
        EXPECT_TRUE(run.log.find("(4) - Subprogram not found: OSUB1 (") != std::string::npos ||
                    run.log.find("(4) - サブプログラムが見つかりません: OSUB1 (") != std::string::npos)
            << run.log;
        for (const std::string& place : c.places)
            EXPECT_NE(run.log.find(folder.File(place)), std::string::npos) << run.log;
    }
}

// On a table with A and C axes about machine (50, 40), the HEIDENHAIN datum there on the top face: a
// plane tilted by SPA+20 with TURN, the tool lifted, the plane reset and a hole 4 mm deep at X-30
// Y+30 (machine 20, 70). PLANE RESET TURN turns the rotary axes back to 0 in its block (once they
// stayed at 20 and the hole was never cut), at rapid or at its feed; with STAY they stay until a
// block turns them.
TEST(DialectCodesBatchRun, PlaneResetTurnTurnsTheRotaryAxesBack)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    const std::string table =
        "NAME Rotary table\nRAPID(X) 24000\nRAPID(Y) 24000\nRAPID(Z) 15000\nROTARY TYPE TABLE\n"
        "ROTARY AXIS1 A\nROTARY AXIS2 C\nTABLE TYPE CIRCLE\nTABLE POSITION 50, 40, 0\n"
        "STROKE RANGE(X) -50, 500\nSTROKE RANGE(Y) -50, 400\nSTROKE RANGE(Z) -300, 400\n";
    auto program = [](const std::string& plane, const std::string& reset) {
        return "0 BEGIN PGM P MM\n1 TOOL CALL 1 Z S8000\n2 L Z+50 R0 FMAX M3\n" + plane + "L Z+30 FMAX\n" + reset +
               "L Z+100 R0 FMAX\nL X-30 Y+30 R0 FMAX\nL Z+5 FMAX\nL Z-4 F150\nL Z+50 FMAX\nEND PGM P MM\n";
    };
    const std::string tilted = "PLANE SPATIAL SPA+20 SPB+0 SPC+0 TURN FMAX\n";
    const std::vector<program_cases::Probe> hole = {{20, 70, -4}, {20, 66, -4}, {16, 70, -4}, {27, 70, 0}, {50, 40, 0}};
    const std::vector<program_cases::Probe> noHole = {{20, 70, 0}, {50, 40, 0}};
    struct TurnCase {
        const char* name;
        std::string plane, reset;
        std::vector<program_cases::Probe> probes;
    };
    const TurnCase cases[] = {
        {"no plane", "", "", hole},
        {"TURN FMAX", tilted, "PLANE RESET TURN FMAX\n", hole},
        {"TURN at a feed", tilted, "PLANE RESET TURN F500\n", hole},
        {"TURN after a plane that did not turn", "PLANE SPATIAL SPA+0 SPB+0 SPC+0 STAY\n", "PLANE RESET TURN FMAX\n",
         hole},
        {"STAY, then the axes turned", tilted, "PLANE RESET STAY\nL A+0 C+0 FMAX\n", hole},
        {"STAY", tilted, "PLANE RESET STAY\n", noHole},
    };
    std::vector<BatchCase> runs;
    for (const TurnCase& c : cases) {
        runs.push_back({c.name, program_cases::kHeidenhain, table, "reset.h", program(c.plane, c.reset), c.probes});
    }
    program_cases::ExpectCleanRuns(runs);
}
