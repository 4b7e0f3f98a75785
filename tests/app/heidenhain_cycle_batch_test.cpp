// HEIDENHAIN machining cycles through the real program's batch run on the demo box (the datum at
// machine X 50, Y 40 on the top face): 205 universal pecking and 208 bore milling cut their holes where
// the cycle's parameters say, and exit clean; 204 back boring, which no tool turning about its own axis
// cuts, is named as not read with exit 1, and a call after it cuts nothing (not the cycle defined
// before it); a 208 bore narrower than the tool, or wider than twice its diameter without a roughing
// diameter, is refused with an alarm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nc/nc_alarms.h"
#include "nc/unread_text.h"
#include "platform/os/files.h"
#include "tests/app/program_batch_cases.h"
#include "tests/scoped_temp_folder.h"
#include "tests/work_top.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"

namespace {

using program_cases::kHeidenhain;

// A HEIDENHAIN program with tool `tool` of the demo table (1 the D10 flat end mill, 2 the R3 ball end
// mill), from Z+50 above the datum: the body, the tool up and the end.
std::string Program(int tool, const std::string& body)
{
    return "0 BEGIN PGM P MM\n1 TOOL CALL " + std::to_string(tool) + " Z S3000\n2 L Z+50 R0 FMAX M3\n" + body +
           "L Z+50 FMAX\nEND PGM P MM\n";
}

// A cycle definition with its Q parameter lines, written as the control writes them (each line but the
// last continued by "~" behind its comment).
std::string CycleDefinition(const std::string& head, const std::vector<std::string>& parameters)
{
    std::string text = "CYCL DEF " + head + " ~\n";
    for (size_t k = 0; k < parameters.size(); ++k) text += parameters[k] + (k + 1 < parameters.size() ? " ~\n" : "\n");
    return text;
}

// The top of the material expected at machine (x, y), within tolerance.
struct Probe {
    double x, y, top, tolerance;
};

struct CycleCase {
    const char* name;
    std::string program;
    std::vector<Probe> probes;
};

TEST(HeidenhainCycleBatchRun, PeckingAndBoreMillingCutTheirHoles)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    const double e = 1e-9;
    const std::vector<CycleCase> cases = {
        // Pecks of 5 from the surface at Z-1 to Z-21 at X+25 Y-25 (machine 75, 15): the D10 leaves a flat
        // floor at -21 within radius 5 and the top face outside.
        {"205 universal pecking",
         Program(1,
                 CycleDefinition(
                     "205 UNIVERSAL PECKING",
                     {"Q200=2 ;SET-UP CLEARANCE", "Q201=-20 ;DEPTH", "Q206=200 ;FEED RATE FOR PLNGNG",
                      "Q202=5 ;PLUNGING DEPTH", "Q203=-1 ;SURFACE COORDINATE", "Q204=50 ;2ND SET-UP CLEARANCE",
                      "Q212=0 ;DECREMENT", "Q205=0 ;MIN. PLUNGING DEPTH", "Q258=0.2 ;UPPER ADV STOP DIST",
                      "Q259=0.2 ;LOWER ADV STOP DIST", "Q257=0 ;DEPTH FOR CHIP BRKNG", "Q256=0.2 ;DIST. FOR CHIP BRKNG",
                      "Q211=0 ;DWELL TIME AT DEPTH", "Q379=0 ;STARTING POINT", "Q253=750 ;F PRE-POSITIONING"}) +
                     "L X+25 Y-25 R0 FMAX M99\n"),
         {{75, 15, -21, e}, {79.5, 15, -21, e}, {75, 10.5, -21, e}, {80.5, 15, 0, e}, {75, 20.5, 0, e}}},
        // A decrement, a least peck, chip breaking and a deepened start: the hole at X-25 Y+20 (machine
        // 25, 60) still goes from the top face to its depth of 12, and the CYCL CALL after the
        // definition drills a second one at X-25 Y-20 (machine 25, 20).
        {"205 with decrement, chip breaking and a deepened start",
         Program(1, CycleDefinition(
                        "205 UNIVERSAL PECKING",
                        {"Q200=2 ;SET-UP CLEARANCE", "Q201=-12 ;DEPTH", "Q206=150 ;FEED RATE FOR PLNGNG",
                         "Q202=4 ;PLUNGING DEPTH", "Q203=+0 ;SURFACE COORDINATE", "Q204=50 ;2ND SET-UP CLEARANCE",
                         "Q212=1 ;DECREMENT", "Q205=2 ;MIN. PLUNGING DEPTH", "Q258=1 ;UPPER ADV STOP DIST",
                         "Q259=0.25 ;LOWER ADV STOP DIST", "Q257=1.5 ;DEPTH FOR CHIP BRKNG",
                         "Q256=0.25 ;DIST. FOR CHIP BRKNG", "Q211=0.5 ;DWELL TIME AT DEPTH", "Q379=3 ;STARTING POINT",
                         "Q253=500 ;F PRE-POSITIONING"}) +
                        "L X-25 Y+20 R0 FMAX M99\nL X-25 Y-20 R0 FMAX\nCYCL CALL\n"),
         {{25, 60, -12, e}, {29.5, 60, -12, e}, {30.5, 60, 0, e}, {25, 20, -12, e}, {25, 40, 0, e}}},
        // A bore of 12 at the datum from Z-1 to Z-6 at 0.5 a turn: the D10's centre runs the circle of
        // radius 1, so the floor is flat at -6 out to radius 6 (chords of the move pitch keep within
        // 0.08 of it) and the top face stands from 6.5 on.
        {"208 bore milling",
         Program(1, CycleDefinition(
                        "208 BORE MILLING",
                        {"Q200=2 ;SET-UP CLEARANCE", "Q201=-5 ;DEPTH", "Q206=150 ;FEED RATE FOR PLNGNG",
                         "Q334=0.5 ;INFEED DEPTH", "Q203=-1 ;SURFACE COORDINATE", "Q204=50 ;2ND SET-UP CLEARANCE",
                         "Q335=12 ;NOMINAL DIAMETER", "Q342=0 ;ROUGHING DIAMETER", "Q351=+1 ;CLIMB OR UP-CUT"}) +
                        "L X+0 Y+0 R0 FMAX M99\n"),
         {{50, 40, -6, e},
          {55.5, 40, -6, e},
          {50, 34.5, -6, e},
          {44.5, 40, -6, e},
          {54, 44, -6, e},  // 5.66 from the centre
          {56.5, 40, 0, e},
          {50, 46.5, 0, e},
          {54.5, 44.5, 0, e}}},  // 6.36
        // A bore of 9 and 15 deep with the R3 ball end mill, up-cut, at X+20 Y+10 (machine 70, 50): the
        // ball's centre runs the circle of radius 1.5 down to 15 below the top face and goes back to the
        // bore's centre there, so the tip reaches -15 at the centre and on that circle (within the
        // chords' 0.05); the equator cuts out to radius 4.5, and the top face stands at 5.
        {"208 deep bore with a ball end mill",
         Program(2, CycleDefinition(
                        "208 BORE MILLING",
                        {"Q200=2 ;SET-UP CLEARANCE", "Q201=-15 ;DEPTH", "Q206=300 ;FEED RATE FOR PLNGNG",
                         "Q334=0.5 ;INFEED DEPTH", "Q203=+0 ;SURFACE COORDINATE", "Q204=50 ;2ND SET-UP CLEARANCE",
                         "Q335=9 ;NOMINAL DIAMETER", "Q342=8 ;ROUGHING DIAMETER", "Q351=-1 ;CLIMB OR UP-CUT"}) +
                        "L X+20 Y+10 R0 FMAX M99\n"),
         {{70, 50, -15, e}, {71.5, 50, -15, 0.01}, {70, 48.5, -15, 0.01}, {75, 50, 0, e}, {70, 45, 0, e}}},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempFolder folder{"qumbra_cycle_"};
        const program_cases::BatchRun run =
            program_cases::RunCase(folder, {c.name, kHeidenhain, "", "p.h", c.program, {}});
        EXPECT_EQ(0, run.exitCode) << run.console << run.log;
        EXPECT_EQ(run.log.find(" - "), std::string::npos) << run.log;  // no alarm record
        WorkModel work{};
        if (LoadWorkModelDme(&work, folder.File("cut.dme").c_str(), nullptr) != 1) {
            ADD_FAILURE() << "no saved work";
            continue;
        }
        for (const Probe& p : c.probes) {
            EXPECT_NEAR(TopAt(work, p.x, p.y), p.top, p.tolerance) << "at " << p.x << ", " << p.y;
        }
        DestroyWorkModel(&work);
    }
}

// Back boring cuts from below with an edge standing off the bar's axis, in through a smaller hole: it is
// named as not read, and the M99 after it only positions (once it drilled with the cycle 200 defined
// before), as after the old pecking cycle 1, which is not read either. A 208 bore the D10 cannot mill is refused with the alarm and cuts nothing.
TEST(HeidenhainCycleBatchRun, CyclesThatCannotBeCutAreNamed)
{
    if (!DoesFileExist(QUMBRA_BINARY)) GTEST_SKIP() << QUMBRA_BINARY << " is not built";
    const std::string drilling = CycleDefinition(
        "200 DRILLING", {"Q200=2 ;SET-UP CLEARANCE", "Q201=-3 ;DEPTH", "Q206=150 ;FEED RATE FOR PLNGNG",
                         "Q202=3 ;PLUNGING DEPTH", "Q210=0 ;DWELL TIME AT TOP", "Q203=+0 ;SURFACE COORDINATE",
                         "Q204=20 ;2ND SET-UP CLEARANCE", "Q211=0 ;DWELL TIME AT DEPTH"});
    const std::string backBoring =
        CycleDefinition("204 BACK BORING",
                        {"Q200=2 ;SET-UP CLEARANCE", "Q249=+5 ;DEPTH OF COUNTERBORE", "Q250=20 ;MATERIAL THICKNESS",
                         "Q251=3.5 ;OFF-CENTER DISTANCE", "Q252=15 ;TOOL EDGE HEIGHT", "Q253=750 ;F PRE-POSITIONING",
                         "Q254=200 ;F COUNTERBORING", "Q255=0 ;DWELL TIME", "Q203=+0 ;SURFACE COORDINATE",
                         "Q204=50 ;2ND SET-UP CLEARANCE", "Q214=1 ;DISENGAGING DIRECTN", "Q336=0 ;ANGLE OF SPINDLE"});
    // The old pecking cycle, not read either, takes the place of the cycle defined before it too.
    const std::string oldPecking =
        "CYCL DEF 1.0 PECKING\nCYCL DEF 1.1 SET UP 2\nCYCL DEF 1.2 DEPTH -15\n"
        "CYCL DEF 1.3 PECKG 5\nCYCL DEF 1.4 DWELL 0\nCYCL DEF 1.5 F150\n";
    const struct {
        std::string definition;
        const char* named;
    } notRead[] = {{backBoring, "CYCL DEF 204 BACK BORING"}, {oldPecking, "CYCL DEF 1"}};
    for (const auto& c : notRead) {
        SCOPED_TRACE(c.named);
        ScopedTempFolder folder{"qumbra_cycle_"};
        const program_cases::BatchRun run = program_cases::RunCase(
            folder, {c.named,
                     kHeidenhain,
                     "",
                     "p.h",
                     Program(1, drilling + "L X-30 Y+0 R0 FMAX M99\n" + c.definition + "L X+30 Y+0 R0 FMAX M99\n"),
                     {}});
        EXPECT_EQ(1, run.exitCode) << run.console << run.log;
        EXPECT_NE(run.log.find(c.named), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("Q249"), std::string::npos) << run.log;  // its parameter lines are its own
        WorkModel work{};
        ASSERT_EQ(1, LoadWorkModelDme(&work, folder.File("cut.dme").c_str(), nullptr));
        EXPECT_EQ(-3.0, TopAt(work, 20, 40));  // the hole of cycle 200 at X-30
        EXPECT_EQ(0.0, TopAt(work, 80, 40));   // nothing at X+30
        DestroyWorkModel(&work);
    }
    // 9 is narrower than the D10; 21 is more than twice its diameter, and without a roughing diameter a
    // core would stand.
    for (const char* diameter : {"Q335=9 ;NOMINAL DIAMETER", "Q335=21 ;NOMINAL DIAMETER"}) {
        SCOPED_TRACE(diameter);
        ScopedTempFolder folder{"qumbra_cycle_"};
        const std::string bore = CycleDefinition(
            "208 BORE MILLING",
            {"Q200=2 ;SET-UP CLEARANCE", "Q201=-5 ;DEPTH", "Q206=150 ;FEED RATE FOR PLNGNG", "Q334=0.5 ;INFEED DEPTH",
             "Q203=+0 ;SURFACE COORDINATE", "Q204=50 ;2ND SET-UP CLEARANCE", diameter, "Q342=0 ;ROUGHING DIAMETER"});
        const program_cases::BatchRun run = program_cases::RunCase(
            folder, {"208", kHeidenhain, "", "p.h", Program(1, bore + "L X+0 Y+0 R0 FMAX M99\n"), {}});
        EXPECT_EQ(1, run.exitCode) << run.console << run.log;
        EXPECT_TRUE(program_cases::LogHoldsNcAlarm(run.log, NC_ALARM_WORD_OUT_OF_RANGE)) << run.log;
        WorkModel work{};
        if (LoadWorkModelDme(&work, folder.File("cut.dme").c_str(), nullptr) == 1) {
            EXPECT_EQ(0.0, TopAt(work, 50, 40));
            EXPECT_EQ(0.0, TopAt(work, 58, 40));
            DestroyWorkModel(&work);
        }
    }
}

}  // namespace
