// Tool and controller values held to what they can mean, through the real program's batch run
// ("qumbra -X6" in the demo's folder, English messages): a tool value outside its range refuses the
// tool's entry with a record that names the line, the keyword and what the value means, and a run
// that calls the tool is not done (exit code 2); a controller file without one setting (plain text,
// another kind of file) is refused, and a line of a controller or machine file that reads as a setting
// but is none, or whose word the keyword does not take, is named while the run goes on (exit code 1).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/batch_run_support.h"

namespace {

using batch_run_support::BatchCases;
using batch_run_support::RequestCase;

const char kBox[] = "\"-D(100,80,0,0,0,-25)\"";

// The demo's first tool and tool 3 as the case writes it; the program drills with tool 3.
std::string ToolTable(const std::string& tool3)
{
    return "MAGAZINE 1 FLAT 10, 25 \"D10 flat end mill\"\nLENGTH 60\n" + tool3 + "\n";
}

const char kDrilling[] =
    "%\nO1\nG90 G17 G21 G40 G49 G80\nG54\nT3 M6\nS1000 M3\nG00 X30. Y25. Z5.\n"
    "G01 Z-5. F100.\nG00 Z50.\nM30\n%\n";

TEST_F(BatchCases, ToolValuesOutsideTheirRangeAreRefusedWithWhatTheyMean)
{
    WriteText(folder.File("drill.nc"), kDrilling);
    const std::string run = std::string("-X6 ") + kBox + " -Tcase.ttl -Oout.dme drill.nc";
    struct ToolCase {
        const char* name;
        std::string tool3;  // lines 3 and on of the tool table
        std::string record;
    };
    const std::vector<ToolCase> refused = {
        {"included point angle", "MAGAZINE 3 DRILL 8.5, 118, 45\nLENGTH 70",
         "line 3, DRILL: the point angle 118 is outside 0 to 90 degrees: it is the angle of the "
         "cutting edges from the horizontal, 31 for a 118-degree drill"},
        {"point angle above 90", "MAGAZINE 3 DRILL 8.5, 91, 45\nLENGTH 70",
         "line 3, DRILL: the point angle 91 is outside 0 to 90 degrees"},
        {"upright edges", "MAGAZINE 3 DRILL 8.5, 90, 45\nLENGTH 70",
         "line 3, DRILL: the point angle 90 is outside 0 to 90 degrees: it is the angle of the cutting edges from "
         "the horizontal, 31 for a 118-degree drill"},
        {"negative point angle", "MAGAZINE 3 DRILL 8.5, -31, 45\nLENGTH 70",
         "line 3, DRILL: the point angle -31 is outside 0 to 90 degrees"},
        {"corner radius beyond the radius", "MAGAZINE 3 BULL 10, 6, 20\nLENGTH 60",
         "line 3, BULL: the corner radius 6 is larger than the tool's radius 5"},
        {"taper angle", "MAGAZINE 3 TAPERBALL 3, 95, 40\nLENGTH 60", "line 3, TAPERBALL: the angle 95 is outside"},
        {"bottom angle of a cutter", "MAGAZINE 3 CUTTER 10, 0, 5, 2, 120;1.5, 10;14, 30\nLENGTH 60",
         "line 3, CUTTER: the angle 120 is outside"},
        {"negative cutting length", "MAGAZINE 3 FLAT 10, -25\nLENGTH 60", "line 3, FLAT: the size -25 is negative"},
        {"neck wider than the sphere", "MAGAZINE 3 SPHERE 10, 12\nLENGTH 60",
         "line 3, SPHERE: the neck diameter 12 is not below the sphere's diameter 10"},
        {"negative protrusion", "MAGAZINE 3 FLAT 10, 25\nLENGTH -60", "line 4, LENGTH: the length -60 is not above 0"},
        {"negative holder size", "MAGAZINE 3 FLAT 10, 25\nLENGTH 60\nARBOR 40, -30",
         "line 5, ARBOR: the holder size -30 is negative"},
    };
    std::vector<RequestCase> cases;
    for (const ToolCase& c : refused) {
        cases.push_back({c.name,
                         {{"case.ttl", ToolTable(c.tool3)}},
                         run,
                         2,
                         {"case.ttl - The tool table has entries that cannot be used. (tool 3 refused: " + c.record,
                          "drill.nc - Tool 3 cannot cut: the tool table refused its entry"}});
    }
    // A misspelt keyword is named with its line; the tools cut, and the run has alarms.
    cases.push_back({"misspelt keyword",
                     {{"case.ttl", ToolTable("MAGAZINE 3 DRILL 8.5, 31, 45\nLENGHT 70\n\"a note in quotes\"")}},
                     run,
                     1,
                     {"case.ttl - Lines that are no setting were passed over: (4) LENGHT 70.\n", "drill.nc\n"},
                     1});
    // The same tools within their ranges cut.
    for (const char* tool3 :
         {"MAGAZINE 3 DRILL 8.5, 31, 45\nLENGTH 70", "MAGAZINE 3 DRILL 8.5, 0, 45\nLENGTH 70",
          "MAGAZINE 3 BULL 10, 5, 20\nLENGTH 60\nARBOR 40, 30", "MAGAZINE 3 TAPERBALL 3, 10, 40\nLENGTH 60"}) {
        cases.push_back({tool3, {{"case.ttl", ToolTable(tool3)}}, run, 0, {"drill.nc\n"}, 1, "-Iqumbra.ini", {" - "}});
    }
    RunCases(cases);
}

TEST_F(BatchCases, ControllerFilesHoldSettings)
{
    const std::string demo = ReadText(folder.File("fanuc_demo.ctl"));
    const std::string next = std::to_string(TextLines(demo).size() + 1);
    const std::string after = std::to_string(TextLines(demo).size() + 2);
    const std::string run = std::string("-X6 ") + kBox + " -Ccase.ctl -Oout.dme pocket.nc";
    const std::vector<RequestCase> cases = {
        // "H", "D" and "F" are keywords only with their number ("H01= 90"): plain text is no setting.
        {"plain text",
         {{"case.ctl", "Hello world\n"}},
         run,
         2,
         {"case.ctl - The controller file holds no known setting (not read: (1) Hello world).\n"}},
        {"the message file",
         {{"case.ctl", ReadText(std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes")}},
         run,
         2,
         {"case.ctl - The controller file holds no known setting (not read: ("}},
        {"comments only",
         {{"case.ctl", "# a comment\n\n; another\n(and another)\n"}},
         run,
         2,
         {"case.ctl - The controller file holds no known setting.\n"}},
        // A misspelt key is named with its line; the run cuts with what the file set, with alarms.
        {"misspelt key",
         {{"case.ctl", demo + "MEMROY H01= 90\nHello\n"}},
         run,
         1,
         {"case.ctl - Lines that are no setting were passed over: (" + next + ") MEMROY H01= 90, (" + after +
              ") Hello.\n",
          "pocket.nc\n"},
         1},
        // A blank separates a radius offset from its wear: a decimal comma is no number, never radius 2
        // and wear 5; an F number has no second value.
        {"radius and wear with a comma",
         {{"case.ctl", demo + "MEMORY D01= 2,5\n"}},
         run,
         2,
         {"case.ctl - Line " + next + ", MEMORY D01: the value cannot be used: 2,5\n"}},
        {"feed number with a second value",
         {{"case.ctl", demo + "MEMORY F1= 1500 3\n"}},
         run,
         2,
         {"case.ctl - Line " + next + ", MEMORY F1: the value cannot be used: 1500 3\n"}},
        {"radius and wear with a blank", {{"case.ctl", demo + "MEMORY D01= 2 0.5\n"}}, run, 0, {"pocket.nc\n"}, 1},
        {"comments, blank lines and short offset forms",
         {{"case.ctl", demo + "\n   \n; note\n(note)\n*note\nD01= 5.0\nH01= 0\nF1= 1500\n"}},
         run,
         0,
         {"pocket.nc\n"},
         1,
         "-Iqumbra.ini",
         {" - "}},
    };
    RunCases(cases);
}

TEST_F(BatchCases, MachineFilesHoldSettings)
{
    const std::string demo = ReadText(folder.File("vmc3.mtl"));
    const int lines = int(TextLines(demo).size());
    const std::string run = std::string("-X6 ") + kBox + " -Mcase.mtl -Oout.dme pocket.nc";
    const std::vector<RequestCase> cases = {
        {"plain text",
         {{"case.mtl", "Hello world\n"}},
         run,
         2,
         {"case.mtl - The machine file holds no known setting (not read: (1) Hello world).\n"}},
        {"misspelt key",
         {{"case.mtl", demo + "RAPID(W) 24000\n# a comment\n"}},
         run,
         1,
         {"case.mtl - Lines that are no setting were passed over: (" + std::to_string(lines + 1) +
              ") RAPID(W) 24000.\n",
          "pocket.nc\n"},
         1},
        // A word the keyword does not take sets nothing: named with its line, the run cuts with alarms.
        {"word not taken",
         {{"case.mtl", demo + "ROTARY TYPE TABEL\n"}},
         run,
         1,
         {"case.mtl - Lines that are no setting were passed over: (" + std::to_string(lines + 1) +
              ") ROTARY TYPE TABEL.\n",
          "pocket.nc\n"},
         1},
        // A split of the T word's last digits too long for any tool number: the run is not done.
        {"T word split out of range",
         {{"case.mtl", demo + "ATC TYPE DIRECT T4,222222222222222222222222222222222\n"}},
         run,
         2,
         {"case.mtl - Line " + std::to_string(lines + 1) +
          ", ATC TYPE DIRECT T: the value cannot be used: 4,222222222222222222222222222222222\n"}},
    };
    RunCases(cases);
}

}  // namespace
