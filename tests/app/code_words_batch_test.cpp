// The words of each code read with the meaning its control gives them, through the real program's
// batch run on the demo box: sub-program calls run as often as their L (OSP: Q) says and M97 runs the
// program's own blocks from its N; the OSP local rotation takes R; a HEIDENHAIN pole in two axes puts
// its arc in their plane and cycle 247 takes its Q339 from the next line; angles and factors follow
// DECIMAL POINT NORMAL and a SIEMENS control reads millimetres; the feed and machine-state codes are
// read without their blocks being dropped; a word no code of its block takes, and a setting value
// that is none of its keyword's words, are named. Each run exits as the log says and its saved work
// is cut where the program says.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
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
using program_cases::Probe;

// The demo's FANUC control (G54 at machine X 20, Y 15 on the top face) with the program run from memory.
const std::string kFanucMemory =
    "NAME(MAX20)= FANUC SUB\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\n"
    "MEMORY G54= (20,15,0,0,0)\nRUN TYPE= MEMORY\n";
const std::string kFanuc = "NAME(MAX20)= FANUC\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\nMEMORY G54= (20,15,0,0,0)\n";
const std::string kOspMemory =
    "NAME(MAX20)= OSP DEMO\nPRODUCT= OSP\nUNIT= 1/1000\nDECIMAL POINT= NORMAL\n"
    "MEMORY G54= (20,15,0,0,0)\nRUN TYPE= MEMORY\n";

// A record of the macro log in its two languages (the log is English only with the message file).
struct Record {
    std::string english, japanese;
};

// A program with the exit code it gives, the record of the macro log it must hold (none: no record at
// all), a file beside it (name and text, or none) and the tolerance of its probes.
struct WordCase {
    BatchCase run;
    int exitCode;
    Record record;
    std::string sideFile, sideText;
    double tolerance = 1e-9;
};

void ExpectRuns(const std::vector<WordCase>& cases)
{
    for (const WordCase& c : cases) {
        SCOPED_TRACE(c.run.name);
        ScopedTempFolder folder{"qumbra_words_"};
        if (!c.sideFile.empty()) WriteText(folder.File(c.sideFile), c.sideText);
        const program_cases::BatchRun run = program_cases::RunCase(folder, c.run);
        EXPECT_EQ(c.exitCode, run.exitCode) << run.console << run.log;
        if (c.record.english.empty()) {
            EXPECT_EQ(run.log.find(" - "), std::string::npos) << run.log;
        } else {
            EXPECT_TRUE(run.log.find(c.record.english) != std::string::npos ||
                        run.log.find(c.record.japanese) != std::string::npos)
                << run.log;
        }
        WorkModel work{};
        if (LoadWorkModelDme(&work, folder.File("cut.dme").c_str(), nullptr) != 1) {
            ADD_FAILURE() << "no saved work";
            continue;
        }
        for (const Probe& p : c.run.probes) {
            EXPECT_NEAR(TopAt(work, p.x, p.y), p.top, c.tolerance) << "at " << p.x << ", " << p.y;
        }
        DestroyWorkModel(&work);
    }
}

// The record of the macro log that names text as not read.
Record NotRead(int line, int kind, const char* key, const char* text)
{
    UnreadTextRecord record{};
    record.kind = kind;
    std::snprintf(record.key, sizeof record.key, "%s", key);
    std::snprintf(record.text, sizeof record.text, "%s", text);
    char english[160], japanese[160];
    const std::string head = "(" + std::to_string(line) + ") - ";
    return {head + FormatUnreadText(record, 1, english, sizeof english),
            head + FormatUnreadText(record, 0, japanese, sizeof japanese)};
}

// A FANUC program: the D10 end mill plunged 2 deep at program X10 Y10 (machine 30, 25), the call, and
// the sub-program after M30 that cuts 15 mm along X from where the tool stands.
std::string FanucCall(const std::string& call)
{
    return "G90 G54 G17 G0 X10. Y10. Z5.\nT1 M6\nG1 Z-2. F300.\n" + call +
           "\nG0 Z50.\nM30\nO1101\nG91 G1 X15. F500.\nG90\nM99\n";
}

// Where the slot of one run (to machine X 45) and of two (to X 60) ends.
const std::vector<Probe> kOnce = {{30, 25, -2}, {45, 25, -2}, {53, 25, 0}, {58, 25, 0}};
const std::vector<Probe> kTwice = {{30, 25, -2}, {45, 25, -2}, {58, 25, -2}, {64.5, 25, -2}, {66, 25, 0}};

}  // namespace

// A call runs its sub-program as many times as its L (OSP: Q), or the digits before the program number
// of a P of more than four, say, whichever order its words stand in (once the G91 slot was cut once and
// 15 mm stayed uncut).
TEST(CodeWordsBatchRun, CallsRunTheirSubprogramAsOftenAsTheyAsk)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    const std::string sub = "O1101\nG91 G1 X15. F500.\nG90\nM99\n";
    const std::string osp =
        "G15 H1\nG0 X10 Y10 Z5\nT1 M6\nG1 Z-2 F300\nCALL OSUB1 Q2\nG0 Z50\nM02\n"
        "OSUB1\nG91 G1 X15 F500\nG90\nRTS\n";
    ExpectRuns({
        {{"M98 P1101 L2", kFanucMemory, "", "call.nc", FanucCall("M98 P1101 L2"), kTwice}, 0, {}, "", ""},
        {{"M98 L2 P1101", kFanucMemory, "", "call.nc", FanucCall("M98 L2 P1101"), kTwice}, 0, {}, "", ""},
        {{"L2 P1101 M98", kFanucMemory, "", "call.nc", FanucCall("L2 P1101 M98"), kTwice}, 0, {}, "", ""},
        {{"M98 P1101", kFanucMemory, "", "call.nc", FanucCall("M98 P1101"), kOnce}, 0, {}, "", ""},
        {{"M98 P1101 L1", kFanucMemory, "", "call.nc", FanucCall("M98 P1101 L1"), kOnce}, 0, {}, "", ""},
        {{"M198 P1101 L2", kFanuc, "", "call.nc", FanucCall("M198 P1101 L2"), kTwice}, 0, {}, "O1101", sub},
        // More than four digits in P: the repeat count before the program number (once O21101 was looked
        // for). An L counts before them.
        {{"M98 P00021101", kFanucMemory, "", "call.nc", FanucCall("M98 P00021101"), kTwice}, 0, {}, "", ""},
        {{"M98 P21101", kFanucMemory, "", "call.nc", FanucCall("M98 P21101"), kTwice}, 0, {}, "", ""},
        {{"M98 P21101 L1", kFanucMemory, "", "call.nc", FanucCall("M98 P21101 L1"), kOnce}, 0, {}, "", ""},
        {{"M198 P21101", kFanuc, "", "call.nc", FanucCall("M198 P21101"), kTwice}, 0, {}, "O1101", sub},
        // Four digits of count at the most: a ninth digit is out of range, and the run stops before the call.
        {{"M98 P100001101", kFanucMemory, "", "call.nc", FanucCall("M98 P100001101"), {{30, 25, -2}, {40, 25, 0}}},
         1,
         {"(4) - Word value out of range", "(4) - ワードの値が範囲外です"},
         "",
         ""},
        {{"CALL OSUB1 Q2", kOspMemory, "", "MAIN.MIN", osp, kTwice}, 0, {}, "", ""},
    });
}

// Codes whose words were passed over: M97 runs the program's own blocks from its N to M99, as often as
// its L says, and names the N no block has; M99 P, a jump, is named; OSP G11 turns by R as by P; GOTO
// jumps to its label after it and stops the run where it finds none; I and J of a G40 block are named
// (the control would end the offset perpendicular to them).
TEST(CodeWordsBatchRun, CodesTakeTheirWordsOrNameThem)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    const std::string local =
        "G90 G54 G17 G0 X10. Y10. Z5.\nT1 M6\nG1 Z-2. F300.\nM97 P100%s\nG0 Z50.\nM30\n"
        "N100 G91 G1 X15. F500.\nG90\nM99\n";
    auto withCall = [&](const char* words) {
        char text[256];
        std::snprintf(text, sizeof text, local.c_str(), words);
        return std::string(text);
    };
    std::string unfound = withCall("");
    unfound.replace(unfound.find("P100"), 4, "P200");
    const std::string ospSlot =
        "G15 H1\nG0 X10 Y10 Z50\nT1 M6\nG11 X40 Y20 R90\nG0 X0 Y0 Z5\nG1 Z-2 F300\nX20\n"
        "G0 Z50\nM02\n";
    const std::vector<Probe> turned = {{60, 35, -2}, {60, 45, -2}, {60, 55, -2}, {70, 45, 0}, {70, 35, 0}};
    // The plunge at machine (30, 25), a jump over the slot's cut and the block labelled label.
    const auto jump = [](const std::string& go, const std::string& label) {
        return "G90 G54 G17 G0 X10. Y10. Z5.\nT1 M6\nG1 Z-2. F300.\n" + go + "\nX25.\n" + label + "G0 Z50.\nM30\n";
    };
    ExpectRuns({
        {{"M97 P100", kFanuc, "", "local.nc", withCall(""), kOnce}, 0, {}, "", ""},
        {{"M97 P100 L2", kFanuc, "", "local.nc", withCall(" L2"), kTwice}, 0, {}, "", ""},
        {{"M97 P200", kFanuc, "", "local.nc", unfound, {{30, 25, -2}, {40, 25, 0}}},
         1,
         {"(4) - Subprogram not found: the block N200 of ", "(4) - サブプログラムが見つかりません: "},
         "",
         ""},
        {{"M99 P100 in the main program",
          kFanuc,
          "",
          "jump.nc",
          "G90 G54 G17 G0 X10. Y10. Z5.\nT1 M6\nG1 Z-2. F300.\nX25.\nM99 P100\nG0 Z50.\nM30\n",
          {{30, 25, -2}, {45, 25, -2}, {53, 25, 0}}},
         1,
         NotRead(5, UNREAD_JUMP, "M99", "M99 P100"),
         "",
         ""},
        {{"OSP G11 R", kOspMemory, "", "g11.min", ospSlot, turned}, 0, {}, "", ""},
        // GOTO jumps to its label after it; a label it does not find there stops the run at the jump
        // (once the input ended in silence, and the run was clean).
        {{"GOTO to a label after it",
          kFanucMemory,
          "",
          "goto.nc",
          jump("GOTO 100", "N100 "),
          {{30, 25, -2}, {40, 25, 0}}},
         0,
         {},
         "",
         ""},
        {{"GOTO to a label no block has",
          kFanucMemory,
          "",
          "goto.nc",
          jump("GOTO 200", "N100 "),
          {{30, 25, -2}, {40, 25, 0}}},
         1,
         {"(4) - Jump target not found: N200 (looked for after the jump, to the program's end)",
          "(4) - ジャンプ先が見つかりません: N200"},
         "",
         ""},
        {{"GOTO back to a label before it",
          kFanucMemory,
          "",
          "goto.nc",
          "N100 G90 G54 G17 G0 X10. Y10. Z5.\nT1 M6\nG1 Z-2. F300.\nGOTO 100\nX25.\nG0 Z50.\nM30\n",
          {{30, 25, -2}, {40, 25, 0}}},
         1,
         {"(4) - Jump target not found: N100 (looked for after the jump, to the program's end)",
          "(4) - ジャンプ先が見つかりません: N100"},
         "",
         ""},
        {{"G40 with I and J", kFanuc, "", "g40.nc",
          "G90 G54 G17 G0 X10. Y10. Z5.\nT1 M6\nG1 Z-2. F300.\nG40 G01 X25. Y10. I0. J1.\nG0 Z50.\nM30\n", kOnce},
         1,
         NotRead(4, UNREAD_UNUSED_WORD, "I", "G40 G01 X25. Y10. I0. J1."),
         "",
         ""},
    });
}

// Words read with another meaning once: the HEIDENHAIN pole in Y and Z puts the arc about it in the
// plane YZ (a groove down to Z-12 along Y, once nothing was cut); G05.1's Q and R and G61.1's R are the
// modes' own (once named as a corner rounding), and so is a cycle's R written before its code; cycle 247
// takes its Q339 from the line after it (once
// named as a value that is no number, and the datum stayed); CYCLE832 sets a tolerance, no cycle.
TEST(CodeWordsBatchRun, WordsAreReadWithTheMeaningOfTheirCode)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    const std::string heidenhainDatum =
        "NAME(MAX20)= HEIDENHAIN DATUM\nPRODUCT= HEIDENHAIN\nUNIT= 1/1000\n"
        "INITIAL PLANE= XY\nMEMORY G54= (20,15,0,0,0)\n";
    const std::string pole =
        "0 BEGIN PGM P MM\n1 TOOL CALL 1 Z S8000\n2 L Z+50 R0 FMAX M3\n3 L X+0 Y-10 FMAX\n"
        "4 L Z+5 FMAX\n5 L Z-2 F200\n6 CC Y+0 Z-2\n7 CP IPA+180 DR+ F500\n8 L Z+50 FMAX\n"
        "9 END PGM P MM\n";
    const std::string datum =
        "0 BEGIN PGM D MM\n1 TOOL CALL 1 Z S8000\n2 CYCL DEF 247 DATUM SETTING ~\n"
        "  Q339=+1 ;DATUM NUMBER\n3 L Z+50 R0 FMAX M3\n4 L X+10 Y+10 FMAX\n5 L Z+5 FMAX\n"
        "6 L Z-2 F200\n7 L X+25 F500\n8 L Z+50 FMAX\n9 END PGM D MM\n";
    const std::string fanucSlot = "G90 G54 G17 G0 X10. Y10. Z5.\nT1 M6\n%s\nG1 Z-2. F300.\nX25.\nG0 Z50.\nM30\n";
    auto slotWith = [&](const char* mode) {
        char text[256];
        std::snprintf(text, sizeof text, fanucSlot.c_str(), mode);
        return std::string(text);
    };
    std::vector<WordCase> cases = {
        {{"G05.1 Q1 R1", kFanuc, "", "g051.nc", slotWith("G05.1 Q1 R1"), kOnce}, 0, {}, "", ""},
        {{"G61.1 R5", kFanuc, "", "g611.nc", slotWith("G61.1 R5"), kOnce}, 0, {}, "", ""},
        // An R before the cycle code is its R level, not the corner rounding of the motion in force: two
        // holes 5 deep (once named as a corner rounding).
        {{"R2. before G81",
          kFanuc,
          "",
          "r81.nc",
          "G90 G54 G17 G0 X10. Y10. Z20.\nT1 M6\nG98 R2. G81 X10. Y10. Z-5. F100.\nX25.\nG80\nG0 Z50.\nM30\n",
          {{30, 25, -5}, {45, 25, -5}, {38, 25, 0}}},
         0,
         {},
         "",
         ""},
        {{"CYCL DEF 247, Q339 on the next line",
          heidenhainDatum,
          "",
          "datum.h",
          datum,
          {{30, 25, -2}, {45, 25, -2}, {10, 10, 0}, {25, 10, 0}}},
         0,
         {},
         "",
         ""},
        {{"CYCLE832", program_cases::kSiemens, "", "smooth.mpf",
          "G90 G54 G17 G0 X10 Y10 Z5\nT1 M6\nCYCLE832(0.01,_ORI_ROUGH,1)\nG1 Z-2 F300\nX25\nG0 Z50\nM30\n", kOnce},
         0,
         {},
         "",
         ""},
    };
    // The groove of the vertical half circle: down to Z-12 under the pole, nothing beside it in X (where
    // an arc in the plane XY would have cut) nor beyond its ends.
    WordCase groove = {{"CC Y+0 Z-2 and CP IPA+180",
                        program_cases::kHeidenhain,
                        "",
                        "pole.h",
                        pole,
                        {{50, 40, -12}, {58, 40, 0}, {42, 40, 0}, {50, 20, 0}, {50, 60, 0}}},
                       0,
                       {},
                       "",
                       ""};
    groove.tolerance = 0.05;  // the arc is cut in straight steps
    cases.push_back(groove);
    ExpectRuns(cases);
}

// Units by the right rule: under DECIMAL POINT NORMAL G68's R90 turns 90 degrees and G51's P2 scales by
// 2 (once 0.09 degrees and 0.002), about the centre its words give; a SIEMENS control reads X10 as 10 mm without DECIMAL POINT (once
// 0.01 mm).
TEST(CodeWordsBatchRun, AnglesFactorsAndSiemensLengthsFollowTheirUnits)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    std::string siemens = program_cases::kSiemens;
    siemens.erase(siemens.find("DECIMAL POINT= NORMAL\n"), 22);
    const std::string slot = "G90 G54 G17 G0 X0 Y0 Z5\nT1 M6\n%s\nG1 Z-2 F300\nX20\nG0 Z50\n%s\nM30\n";
    auto with = [&](const char* code, const char* cancel) {
        char text[256];
        std::snprintf(text, sizeof text, slot.c_str(), code, cancel);
        return std::string(text);
    };
    ExpectRuns({
        {{"G68 R90", kFanuc, "", "g68.nc", with("G68 X0 Y0 R90", "G69"), {{20, 20, -2}, {20, 34, -2}, {34, 15, 0}}},
         0,
         {},
         "",
         ""},
        {{"G51 P2", kFanuc, "", "g51.nc", with("G51 X0 Y0 Z-2 P2", "G50"), {{25, 15, -2}, {58, 15, -2}, {66, 15, 0}}},
         0,
         {},
         "",
         ""},
        {{"SIEMENS X10 in millimetres", siemens, "", "mm.mpf",
          "G90 G54 G17 G0 X10 Y10 Z5\nT1 M6\nG1 Z-2 F300\nX25\nG0 Z50\nM30\n", kOnce},
         0,
         {},
         "",
         ""},
    });
}

// The codes that change only the feed or a state of the machine are read and their blocks run (once
// G95 G01 Z-2. F0.05 lost its plunge, and the blocks after it ran as rapids); G31 and G45, which change
// the path, are named with their blocks.
TEST(CodeWordsBatchRun, FeedAndStateCodesKeepTheirBlocks)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    struct CodeCase {
        const char* plunge;  // the plunge block with the code
        const char* along;   // the block along X
        int named;
        const char* key;
    };
    const CodeCase codes[] = {
        {"G95 G01 Z-2. F0.05", "X25. F0.2", 0, ""},
        {"G93 G01 Z-2. F30.", "X25. F60.", 0, ""},
        {"G96 S200 G01 Z-2. F300.", "X25.", 0, ""},
        {"G97 S1000 G01 Z-2. F300.", "X25.", 0, ""},
        {"G60 G01 Z-2. F300.", "X25.", 0, ""},
        {"G22 X200. Y200. Z50. I-200. J-200. K-50.\nG01 Z-2. F300.", "X25.", 0, ""},
        {"G23 G01 Z-2. F300.", "X25.", 0, ""},
        {"G01 Z-2. F300.", "G31 X25. F100.", 1, "G31"},
        {"G01 Z-2. F300.", "G45 X25. D1", 1, "G45"},
    };
    std::vector<WordCase> cases;
    for (const CodeCase& c : codes) {
        const std::string program = std::string("G90 G54 G17 G0 X10. Y10. Z5.\nT1 M6\nS1000 M3\n") + c.plunge + "\n" +
                                    c.along + "\nG0 Z50.\nM30\n";
        const std::vector<Probe> probes = c.named ? std::vector<Probe>{{30, 25, -2}, {45, 25, 0}} : kOnce;
        const int line = std::string(c.plunge).find('\n') != std::string::npos ? 6 : 5;
        cases.push_back({{c.plunge, kFanuc, "", "code.nc", program, probes},
                         c.named,
                         c.named ? NotRead(line, UNREAD_G_CODE, c.key, c.along) : Record{},
                         "",
                         ""});
    }
    ExpectRuns(cases);
}

// A value word of the controller that is none of its keyword's words is named with the lines that
// are no setting and the run counts as one with alarms (once DECIMAL POINT= NROMAL read the program in
// thousandths in silence), and so is a DECIMAL POINT the dialect does not take.
TEST(CodeWordsBatchRun, SettingWordsThatAreNoneAreNamed)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    const std::string slot = "G90 G54 G17 G0 X10. Y10. Z5.\nT1 M6\nG1 Z-2. F300.\nX25.\nG0 Z50.\nM30\n";
    ExpectRuns({
        {{"DECIMAL POINT= NROMAL", "NAME(MAX20)= WORDS\nDECIMAL POINT= NROMAL\nMEMORY G54= (20,15,0,0,0)\n", "",
          "slot.nc", slot, kOnce},
         1,
         {"fanuc_demo.ctl - Lines that are no setting were passed over: (2) DECIMAL POINT= NROMAL.",
          "fanuc_demo.ctl - 定義でない行を読み飛ばしました: (2) DECIMAL POINT= NROMAL"},
         "",
         ""},
        {{"RUN TYPE= MEMROY and CHECK REVERSE ARC= YSE", kFanuc + "RUN TYPE= MEMROY\nCHECK REVERSE ARC= YSE\n", "",
          "slot.nc", slot, kOnce},
         1,
         {"fanuc_demo.ctl - Lines that are no setting were passed over: (5) RUN TYPE= MEMROY, (6) CHECK REVERSE "
          "ARC= YSE.",
          "fanuc_demo.ctl - 定義でない行を読み飛ばしました: (5) RUN TYPE= MEMROY, (6) CHECK REVERSE ARC= YSE"},
         "",
         ""},
        // A SIEMENS or HEIDENHAIN control reads numbers without a point as written: a DECIMAL POINT other
        // than NORMAL is named (once passed over in silence), before PRODUCT or after it.
        {{"SIEMENS with DECIMAL POINT= NO",
          "NAME(MAX20)= WORDS\nPRODUCT= SIEMENS\nDECIMAL POINT= NO\nMEMORY G54= (20,15,0,0,0)\n", "", "slot.mpf",
          "G90 G54 G17 G0 X10 Y10 Z5\nT1 M6\nG1 Z-2 F300\nX25\nG0 Z50\nM30\n", kOnce},
         1,
         {"fanuc_demo.ctl - Lines that are no setting were passed over: (3) DECIMAL POINT= NO.",
          "fanuc_demo.ctl - 定義でない行を読み飛ばしました: (3) DECIMAL POINT= NO"},
         "",
         ""},
        {{"HEIDENHAIN with DECIMAL POINT= YES",
          "NAME(MAX20)= WORDS\nDECIMAL POINT= YES\nPRODUCT= HEIDENHAIN\nMEMORY G54= (20,15,0,0,0)\n", "", "slot.h",
          "0 BEGIN PGM S MM\n1 TOOL CALL 1 Z S8000\n2 L X+10 Y+10 Z+5 R0 FMAX\n3 L Z-2 F300\n4 L X+25\n"
          "5 L Z+50 FMAX\n6 END PGM S MM\n",
          kOnce},
         1,
         {"fanuc_demo.ctl - Lines that are no setting were passed over: (2) DECIMAL POINT= YES.",
          "fanuc_demo.ctl - 定義でない行を読み飛ばしました: (2) DECIMAL POINT= YES"},
         "",
         ""},
    });
}

// A word of the settings file is read whole as well: TOOL BASE POINT=ARBORTOP is refused with the line
// and key that name it, and nothing is cut (once the run cut nothing in silence).
TEST(CodeWordsBatchRun, ASettingsWordThatIsNoneIsRefused)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    ScopedTempFolder folder{"qumbra_words_"};
    std::string settings = ReadText(program_cases::kDemoFolder + "qumbra.ini");
    const size_t at = settings.find("TOOL BASE POINT=BOTTOM");
    ASSERT_NE(at, std::string::npos);
    settings.replace(at, 22, "TOOL BASE POINT=ARBORTOP");
    const int line = 1 + (int)std::count(settings.begin(), settings.begin() + (long)at, '\n');
    for (const char* name : {"demo.ttl", "vmc3.mtl"}) {
        WriteText(folder.File(name), ReadText(program_cases::kDemoFolder + name));
    }
    WriteText(folder.File("qumbra.ini"), settings);
    WriteText(folder.File("fanuc_demo.ctl"), kFanuc);
    WriteText(folder.File("slot.nc"), "G90 G54 G17 G0 X10. Y10. Z5.\nT1 M6\nG1 Z-2. F300.\nX25.\nG0 Z50.\nM30\n");
    const std::string command = "cd '" + folder.path + "' && env -u DISPLAY " + QUMBRA_BINARY +
                                " -Iqumbra.ini -X6 \"-D(100,80,0,0,0,-25)\" -Ocut.dme slot.nc > console.txt 2>&1";
    const int status = std::system(command.c_str());
    program_cases::BatchRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.log = ReadText(folder.File("qumbra.log"));
    EXPECT_EQ(2, run.exitCode) << run.log;
    const std::string where = "qumbra.ini - " + std::to_string(line);
    EXPECT_TRUE(run.log.find("Line " + std::to_string(line) +
                             ", TOOL BASE POINT: the value cannot be used: ARBORTOP") != std::string::npos ||
                run.log.find(where + "行目 TOOL BASE POINT: 値が使えません: ARBORTOP") != std::string::npos)
        << run.log;
    EXPECT_FALSE(DoesFileExist(folder.File("cut.dme").c_str()));
}
