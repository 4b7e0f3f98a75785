// Batch runs that could not do all their command line or macro asked for, end to end through the real
// program with the English message file: a list the run was asked to write that cannot be written, a
// request the run mode cannot carry out, a second program, a switch or number the program does not
// know, work edits of one line, and macro steps without what they need. None ends with exit 0 and a
// clean record: each names what was not done, and the user's out.dme stays unless the cut was saved.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/app/batch_run_support.h"

namespace {

using namespace batch_run_support;

class BatchAskedFor : public BatchCases {};

// A rapid move down into the uncut stock at machine (10, 10), line 9.
const char kRapid[] =
    "%\nO1\nG90 G17 G21 G40 G49 G80\nG54\nT1 M6\nS8000 M3\nG00 X-10. Y-5.\nG43 H1 Z50.\nG00 Z-5.\nG01 X-5. F500.\n"
    "G00 Z50.\nM30\n%\n";
// Feed moves at Z-2 over X 0 to 20, Y 0 to 10 (the stock a run makes lies below them), then a rapid
// move down into that stock at line 12.
const char kRapidIntoStock[] =
    "%\nO1\nG90 G54 G00 X0. Y0. Z50.\nT1 M6\nS8000 M3\nG43 H1 Z50.\nG01 Z-2. F500.\nX20.\nY10.\nG00 Z50.\n"
    "X10. Y5.\nG00 Z-8.\nG00 Z50.\nM30\n%\n";
// A variable the dialect does not read (line 5): the run names it in its warning file.
const char kUnread[] = "%\nO1\nG90 G54 G00 X10. Y10. Z5.\nT1 M6\n#1=5\nG00 Z50.\nM30\n%\n";
// A contour whose radius offset gouges the corner at line 8.
const char kGouge[] =
    "%\nO1\nG90 G54 G00 X30. Y25. Z5.\nT1 M6\nG01 Z-2. F300\nG41 D1 X20. Y20.\nX40.\nY22.\nX20.\nY40.\n"
    "G40 X30. Y25.\nM30\n%\n";

TEST_F(BatchAskedFor, ListsThatCannotBeWrittenAreNamedAndWhatTheRunFoundStays)
{
    const std::string box = kBox;
    const std::string demo = ReadText(kDemoFolder + "qumbra.ini");
    const std::string ctl = ReadText(kDemoFolder + "fanuc_demo.ctl");
    RunCases({
        {"interference list that is a folder",
         {{"pause.ini", demo + "INTERFERENCE=STOP\n"}, {"rapid.nc", kRapid}, {"interference.txt/x", ""}},
         "-X6 " + box + " -Oout.dme rapid.nc",
         1,
         {"rapid.nc - Interferences were found; interference.txt cannot be written.\n"},
         1,
         "-Ipause.ini"},
        {"detailed interference list that is a folder",
         {{"interference2.txt/x", ""}},
         "-X6 " + box + " -Oout.dme rapid.nc",
         1,
         {"rapid.nc - Interferences were found; interference2.txt cannot be written.\n"},
         1,
         "-Ipause.ini"},
        {"tool-length list that is a folder",
         {{"arbor.ini", demo + "ARBOR CHECK=OUTPUT\n"}, {"length.txt/x", ""}},
         "-X6 " + box + " -Oout.dme pocket.nc",
         1,
         {"pocket.nc - length.txt: The list cannot be written.\n"},
         1,
         "-Iarbor.ini"},
        {"warning file that is a folder",
         {{"unread.nc", kUnread}, {"unread_warning.txt/x", ""}},
         "-X6 " + box + " -Oout.dme unread.nc",
         1,
         {"unread_warning.txt: The list cannot be written.\n"},
         1},
        {"gouge list that is a folder",
         {{"gouge.ctl", ctl + "CHECK RADIUS OFFSET= LIST\nD-CODE VALUE= AUTO\n"},
          {"gouge.nc", kGouge},
          {"alarm.txt/x", ""}},
         "-X6 " + box + " -Cgouge.ctl -Oout.dme gouge.nc",
         1,
         {"gouge.nc - Radius offset gouges were found; alarm.txt cannot be written.\n"},
         1},
    });
}

TEST_F(BatchAskedFor, ASaveOnTheCommandLineFollowsAMacroThatRanToItsEnd)
{
    const std::string box = kBox;
    const std::string cut = "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\n";
    RunCases({
        {"macro then -O",
         {{"job.mac", cut}},
         "-X6 " + box + " job.mac -Oout.dme",
         0,
         {"：" + folder.File("pocket.nc")},
         1},
        {"-O before the macro", {}, "-X6 " + box + " -Oout.dme job.mac", 0, {}, 1},
        {"macro that ends the program", {{"exit.mac", cut + "EXIT\n"}}, "-X6 " + box + " exit.mac -Oout.dme", 0, {}, 1},
        {"macro that saves its own file too",
         {{"own.mac", cut + "SAVE_WORK own.dme\n"}},
         "-X6 " + box + " own.mac -Oout.dme",
         0,
         {},
         1,
         "-Iqumbra.ini",
         {},
         {"own.dme"}},
        {"macro stopped by an alarm",
         {{"rapid.nc", kRapid}, {"alarm.mac", "SELECT_NCDATA rapid.nc\nCUT(RESULT) SILENT\nSAVE_WORK own.dme\n"}},
         "-X6 " + box + " alarm.mac -Oout.dme",
         2,
         {"：out.dme - The work is not saved: the macro did not run to its end.\n"}},
        {"macro with a refused line",
         {{"refused.mac", cut + "SET_WORK_PITCH x\n"}},
         "-X6 " + box + " refused.mac -Oout.dme",
         2,
         {"：out.dme - The work is not saved: the macro did not run to its end.\n"}},
    });
}

TEST_F(BatchAskedFor, ASecondProgramOrMacroIsRefusedNeverDropped)
{
    const std::string box = kBox;
    RunCases({
        {"two NC programs",
         {{"rapid.nc", kRapid}},
         "-X6 " + box + " -Oout.dme rapid.nc pocket.nc",
         2,
         {"：pocket.nc - A second NC program is given: a run cuts one.\n"}},
        {"the same program twice",
         {},
         "-X6 " + box + " -Oout.dme pocket.nc pocket.nc",
         2,
         {"：pocket.nc - A second NC program is given: a run cuts one.\n"}},
        {"a second program with a blank in its name",
         {{"my part.nc", kRapid}},
         "-X6 " + box + " -Oout.dme pocket.nc 'my part.nc'",
         2,
         {"：my part.nc - A second NC program is given: a run cuts one.\n"}},
        {"two macros",
         {{"one.mac", "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\nSAVE_WORK out.dme\n"},
          {"two.mac", "SELECT_NCDATA rapid.nc\nCUT(RESULT) SILENT\n"}},
         "-X6 " + box + " one.mac two.mac",
         2,
         {"：two.mac - A second macro is given: a run carries out one.\n"}},
    });
}

// Every switch that takes one value, and every kind of file argument, is given once: a second (the same
// again too, or a switch beside a file argument of its kind) would keep one of them in silence, so the
// line is refused, naming the second as written, and nothing is cut or saved. An option of -O or -D is
// given once as well.
TEST_F(BatchAskedFor, ASwitchGivenTwiceIsRefused)
{
    const std::string box = kBox;
    const std::string twice = " - This is given a second time: a line gives it once.\n";
    const struct {
        std::string arguments;  // beside -X6, the box (unless they give the work) and pocket.nc
        std::string second;     // the argument named, as written
        std::string record;
    } given[] = {
        {"'-D(10,10,0,0,0,-5)'", "-D(10,10,0,0,0,-5)", twice},
        {"-Tdemo.ttl -Tdemo.ttl", "-Tdemo.ttl", twice},
        {"-Tdemo.ttl demo.ttl", "demo.ttl", twice},
        {"demo.ttl -Tdemo.ttl", "-Tdemo.ttl", twice},
        {"demo.ttl demo.ttl", "demo.ttl", twice},
        {"-Iqumbra.ini", "-Iqumbra.ini", twice},
        {"qumbra.ini", "qumbra.ini", twice},
        {"-Cfanuc_demo.ctl fanuc_demo.ctl", "fanuc_demo.ctl", twice},
        {"-Mvmc3.mtl -Mvmc3.mtl", "-Mvmc3.mtl", twice},
        {"-Kbasic.stl -Kbasic.stl", "-Kbasic.stl", twice},
        {"'-S(0,0,100)' '-S(0,0,90)'", "-S(0,0,90)", twice},
        {"'-P(0.5,1)' '-P(1,1)'", "-P(1,1)", twice},
        {"-X5", "-X5", twice},
        {"-V -VA", "-VA", twice},
        {"-G0 -G1", "-G1", twice},
        {"-F12 -F14", "-F14", twice},
        {"'-IC a.ctc' b.ctc", "b.ctc", twice},
        {"-Oout.dme,W,M", "-Oout.dme,W,M", " - The argument is malformed.\n"},
        {"-Oout.stl,b,b2", "-Oout.stl,b,b2", " - The argument is malformed.\n"},
    };
    std::vector<RequestCase> cases;
    for (const auto& g : given) {
        const std::string save = g.arguments.find("-O") == std::string::npos ? " -Oout.dme" : "";
        cases.push_back({g.second.c_str(),
                         {{"a.ctc", ""}, {"b.ctc", ""}},
                         "-X6 " + box + " " + g.arguments + save + " pocket.nc",
                         2,
                         {"：" + g.second + g.record}});
        cases.back().absent = {"pocket.nc\n"};  // no run
    }
    cases.push_back({"a work file beside the box",
                     {{"w.dme", "kept"}},
                     "-X6 " + box + " w.dme -Oout.dme pocket.nc",
                     2,
                     {"：w.dme" + twice}});
    cases.push_back({"a work option twice",
                     {{"w.dme", "kept"}},
                     "-X6 -Dw.dme,W,M -Oout.dme pocket.nc",
                     2,
                     {"：-Dw.dme,W,M - The argument is malformed.\n"}});
    RunCases(cases);
}

// A run needs the three definitions: settings that name no tool table, controller or machine (a
// misspelt or empty key, or none) would cut with none (no work offset, no stroke check). The run is not
// done, the record names the key, and out.dme stays; a macro's cut is refused the same way until a load
// of the macro names the file. A work converted alone needs none of them.
TEST_F(BatchAskedFor, ARunWithoutADefinitionIsNotDone)
{
    const std::string box = kBox;
    const std::string demo = ReadText(kDemoFolder + "qumbra.ini");
    auto with = [&](const std::string& from, const std::string& to) {
        std::string ini = demo;
        const size_t at = ini.find(from);
        return at == std::string::npos ? ini : ini.replace(at, from.size(), to);
    };
    const std::string controller =
        "：CONTROLLER_TABLE - No controller definition is named (-C, a .ctl argument or CONTROLLER_TABLE of [Table]): "
        "a run needs one.\n";
    const std::string machine =
        "：MACHINE_TABLE - No machine definition is named (-M, a .mtl argument or MACHINE_TABLE of [Table]): a run "
        "needs one.\n";
    const std::string tools =
        "：TOOL_TABLE - No tool table is named (-T, a .ttl argument or TOOL_TABLE of [Table]): a run needs one.\n";
    const std::string run = "-X6 " + box + " -Oout.dme pocket.nc";
    const std::string job = "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\nSAVE_WORK out.dme\n";
    RunCases({
        {"misspelt controller key",
         {{"case.ini", with("CONTROLLER_TABLE=", "CONTROLER_TABLE=")}},
         run,
         2,
         {controller},
         0,
         "-Icase.ini"},
        {"empty controller key",
         {{"case.ini", with("CONTROLLER_TABLE=fanuc_demo.ctl", "CONTROLLER_TABLE=")}},
         run,
         2,
         {controller},
         0,
         "-Icase.ini"},
        {"no machine key", {{"case.ini", with("MACHINE_TABLE=vmc3.mtl", "")}}, run, 2, {machine}, 0, "-Icase.ini"},
        {"no tool table key", {{"case.ini", with("TOOL_TABLE=demo.ttl", "")}}, run, 2, {tools}, 0, "-Icase.ini"},
        {"the machine on the command line",
         {{"case.ini", with("MACHINE_TABLE=vmc3.mtl", "")}},
         "-Mvmc3.mtl " + run,
         0,
         {},
         1,
         "-Icase.ini"},
        {"a macro's cut without a machine",
         {{"case.ini", with("MACHINE_TABLE=vmc3.mtl", "")}, {"job.mac", job}},
         box + " job.mac",
         2,
         {machine, "：out.dme - The cutting was not carried out: the work is not saved.\n"},
         0,
         "-Icase.ini"},
        {"a macro that loads the machine",
         {{"case.ini", with("MACHINE_TABLE=vmc3.mtl", "")}, {"job.mac", "LOAD_MTL vmc3.mtl\n" + job}},
         box + " job.mac",
         0,
         {},
         1,
         "-Icase.ini"},
        {"a box converted alone",
         {{"case.ini", with("MACHINE_TABLE=vmc3.mtl", "")}},
         box + " -Oout.dme",
         0,
         {},
         1,
         "-Icase.ini"},
    });
}

TEST_F(BatchAskedFor, ASaveWithoutACuttingRunAndRunModesThatDoNotExistAreRefused)
{
    const std::string box = kBox;
    const std::string none = "The work is saved after a cutting run (-X2 to -X6): none is asked for.\n";
    const std::string noMode = "There is no such run mode (-X1 to -X6).\n";
    RunCases({
        {"no run mode", {}, "-Oout.dme pocket.nc", 2, {"：out.dme - " + none}},
        {"no run mode on a box", {}, box + " -Oout.dme pocket.nc", 2, {"：out.dme - " + none}},
        {"select only", {}, "-X1 " + box + " -Oout.dme pocket.nc", 2, {"：-X1 - " + none}},
        {"nothing but the save", {}, "-Oout.dme", 2, {"：out.dme - " + none}},
        {"run mode 0", {}, "-X0 " + box + " -Oout.dme pocket.nc", 2, {"：-X0 - " + noMode}},
        {"run mode 7", {}, "-X7 " + box + " -Oout.dme pocket.nc", 2, {"：-X7 - " + noMode}},
        {"run mode 9 quiet", {}, "-X9n " + box + " -Oout.dme pocket.nc", 2, {"：-X9n - " + noMode}},
        {"a work converted alone",
         {{"w.mac", "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\nSAVE_WORK w.dme\n"}},
         "-X6 " + box + " w.mac",
         0,
         {},
         0,
         "-Iqumbra.ini",
         {},
         {"w.dme"}},
        {"the conversion", {}, "-Dw.dme -Oout.dme", 0, {}, 1},
    });
}

TEST_F(BatchAskedFor, EverySwitchThatIsNotKnownIsNamed)
{
    const std::string box = kBox;
    const std::string unknown = " - The switch is not known (qumbra --help lists the switches).\n";
    std::vector<RequestCase> cases;
    for (const char* written : {"-0out.dme", "-Qanything", "-help", "/Z", "-", "-Xfoo", "-Vx", "-V55", "-Nx", "-_"}) {
        cases.push_back({written,
                         {},
                         "-X6 " + box + " -Oout.dme '" + written + "' pocket.nc",
                         2,
                         {"：" + std::string(written) + unknown}});
    }
    // Every other printable character after "-" (the known letters in either case, and the quotes the
    // command line reads as quoting, aside) is no switch either.
    const std::string known = "CDFGHIKMNOPSTVXcdfghikmnopstvx'\"";
    std::vector<std::string> others;
    for (char c = '!'; c <= '~'; ++c) {
        if (known.find(c) == std::string::npos) others.push_back(std::string("-") + c);
    }
    for (const std::string& written : others) {
        // "-(" opens a box the line then lacks: it is refused as malformed.
        const std::string said = written == "-(" ? " - The argument is malformed.\n" : unknown;
        cases.push_back(
            {written.c_str(), {}, "-X6 " + box + " -Oout.dme '" + written + "' pocket.nc", 2, {"：" + written + said}});
    }
    cases.push_back({"known switches in either case",
                     {},
                     "-x6 " + box + " -oout.dme -n -v pocket.nc",
                     0,
                     {},
                     1,
                     "-Iqumbra.ini",
                     {},
                     {"verify.txt"}});
    RunCases(cases);
}

TEST_F(BatchAskedFor, NumbersOfTheCommandLineAndOfMacrosAreReadWholeAndInTheirRange)
{
    const std::string box = kBox;
    const std::string malformed = " - The argument is malformed.\n";
    std::vector<RequestCase> cases;
    for (const char* written :
         {"-Tdemo.ttl,2x", "-Tdemo.ttl,abc", "-Tdemo.ttl,1O", "-Tdemo.ttl,0", "-Tdemo.ttl,", "-G1x", "-Gx", "-F12pt"}) {
        cases.push_back({written,
                         {},
                         "-X6 " + box + " " + written + " -Oout.dme pocket.nc",
                         2,
                         {"：" + std::string(written) + malformed}});
    }
    for (const char* written :
         {"-XRZ1O", "-XRZabc", "-XRZ", "-XR", "-XP20", "-XPZ", "-XP0C", "-XPPP", "-XPA", "-XP3C3"}) {
        const std::string refused = std::string(written) == "-XRZ" ? "-XR" : written;
        cases.push_back({written, {}, box + " " + written + " -Oout.dme", 2, {"：" + refused + malformed}});
    }
    // A number missing after a comma is no 0, and a difference argument needs its H or N.
    for (const char* written : {"-P(0.5,)", "-S(0,0,)", "-S(0,0,100,,)", "-P(0.5,1,)"}) {
        cases.push_back({written,
                         {},
                         "-X6 " + box + " '" + written + "' -Oout.dme pocket.nc",
                         2,
                         {"：" + std::string(written) + malformed}});
    }
    cases.push_back({"-XD+0.1", {}, box + " -Kpocket.stl -XD+0.1 -Oout.dme", 2, {"：-XD+0.1" + malformed}});
    cases.push_back({"tool 99 not in the table",
                     {},
                     "-X6 " + box + " -Tdemo.ttl,99 -Oout.dme pocket.nc",
                     2,
                     {"demo.ttl - Tool 99 of -T is not in the tool table.\n"}});
    cases.push_back({"tool 2 of the table", {}, "-X6 " + box + " -Tdemo.ttl,2 -Oout.dme pocket.nc", 0, {}, 1});
    cases.push_back({"pen 19", {}, box + " -XP19C -Oout.dme", 2, {"Pen No = 1-15 (pen 19 is refused)"}});
    cases.push_back({"pen 15", {}, box + " -XP15C -Oout.dme", 0, {}, 1});
    cases.push_back({"a turn by 1e1 degrees", {}, box + " -XRZ1e1 -Oout.dme", 0, {}, 1});
    RunCases(cases);
    const std::string pitch = "SELECT_NCDATA pocket.nc\n";
    const std::string after = "CUT(RESULT) SILENT\nSAVE_WORK out.dme\n";
    std::vector<RequestCase> macros;
    macros.push_back(
        {"a pitch list in brackets", {{"job.mac", pitch + "SET_PITCH(1,1)\n" + after}}, box + " job.mac", 0, {}, 1});
    RunCases(macros);
}

TEST_F(BatchAskedFor, OneWorkEditALine)
{
    const std::string box = kBox;
    const std::string second = " - A second work edit is given: a line carries out one.\n";
    RunCases({
        {"turn then move", {}, box + " -XRZ90 '-XM(10,0,0)' -Oout.dme", 2, {"：-XM(10,0,0)" + second}},
        {"move then turn", {}, box + " '-XM(10,0,0)' -XRZ90 -Oout.dme", 2, {"：-XRZ90" + second}},
        {"two turns", {}, box + " -XRZ90 -XRX90 -Oout.dme", 2, {"：-XRX90" + second}},
        {"paint then strip", {}, box + " -XPP -XP3C -Oout.dme", 2, {"：-XP3C" + second}},
        {"one turn", {}, box + " -XRZ90 -Oout.dme", 0, {}, 1},
    });
}

TEST_F(BatchAskedFor, MacroStepsWithoutWhatTheyNeedAreNotDoneInSilence)
{
    const std::string box = kBox;
    const std::string notCut = "：out.dme - The cutting was not carried out: the work is not saved.\n";
    const std::string save = "SAVE_WORK out.dme\n";
    const std::string mouse = " - The keys M and Z wait for the mouse in the view: a macro does not press them.\n";
    RunCases({
        {"F5 before a program is selected",
         {{"job.mac", "KEY F5\n" + save}},
         box + " job.mac",
         2,
         {"No NC data is selected.", notCut}},
        {"F5 in small letters", {{"job.mac", "SELECT_NCDATA pocket.nc\nKEY f5\n" + save}}, box + " job.mac", 0, {}, 1},
        {"F10",
         {{"job.mac", "SELECT_NCDATA pocket.nc\nKEY F10\n" + save}},
         box + " job.mac",
         2,
         {"：job.mac(2) KEY F10 - The key cannot be used (one character, or F1 to F9).\n"}},
        // The view's M and Z wait for the mouse: the line is refused, the macro stops there.
        {"M",
         {{"job.mac", "SELECT_NCDATA pocket.nc\nKEY M\n" + save}},
         box + " job.mac",
         2,
         {"：job.mac(2) KEY M" + mouse}},
        {"z",
         {{"job.mac", "SELECT_NCDATA pocket.nc\nKEY z\n" + save}},
         box + " job.mac",
         2,
         {"：job.mac(2) KEY z" + mouse}},
        {"difference without a basic model",
         {{"job.mac", "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\nDIFF +0.1HP\n" + save}},
         box + " job.mac",
         2,
         {"：job.mac(3) DIFF +0.1HP - No basic model is selected (SELECT_BASIC_MODEL).\n"}},
        {"difference argument that is no argument",
         {{"job.mac", "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\nDIFF abc\n" + save}},
         box + " job.mac",
         2,
         {"：job.mac(3) DIFF abc - The difference argument cannot be read.\n"}},
        {"difference argument with text inside",
         {{"job.mac", "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\nDIFF +0.1xN3\n" + save}},
         box + " job.mac",
         2,
         {"：job.mac(3) DIFF +0.1xN3 - The difference argument cannot be read.\n"}},
        {"-XD argument with text inside",
         {},
         box + " -XD+0.1xN3 -Oout.dme",
         2,
         {"：-XD+0.1xN3 - The argument is malformed.\n"}},
        // Without -D the macro's program makes its stock as the command line's does: the rapid move
        // into it is found.
        {"macro cut on its own stock",
         {{"into.nc", kRapidIntoStock}, {"job.mac", "SELECT_NCDATA into.nc\nCUT(RESULT) SILENT\nCONTINUE\n" + save}},
         "-X6 job.mac",
         1,
         {"into.nc(12) - The tool was dameged. (G00 interference)\n"},
         1},
        {"command-line cut on its own stock",
         {},
         "-X6 -Oout.dme into.nc",
         1,
         {"into.nc(12) - The tool was dameged. (G00 interference)\n"},
         1},
    });
}

TEST_F(BatchAskedFor, ANameWithoutAFolderIsSavedInTheCurrentFolder)
{
    const std::string box = kBox;
    const std::string settings = DemoSettingsWith("DMEdata", "Target_DMEdir", "library");
    RunCases({
        {"-O",
         {{"lib.ini", settings}, {"library/out.dme", "the library's"}},
         "-X6 " + box + " -Oout.dme pocket.nc",
         0,
         {},
         1,
         "-Ilib.ini"},
        {"SAVE_WORK",
         {{"job.mac", "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\nSAVE_WORK out.dme\n"}},
         box + " job.mac",
         0,
         {},
         1,
         "-Ilib.ini"},
    });
    EXPECT_EQ(ReadText(folder.File("library/out.dme")), "the library's");
}

TEST_F(BatchAskedFor, ASettingsFileWithoutSettingsIsRefused)
{
    const std::string box = kBox;
    const std::string none = " - The settings file holds no settings section ([Table], [Define], ...).\n";
    std::string nc = ReadText(kDemoFolder + "pocket.nc");
    for (int i = 0; i < 200; ++i) nc += "G01 X" + std::to_string(i % 50) + ". Y10.\n";
    const std::string utf16("\xFF\xFE[\0T\0a\0b\0l\0e\0]\0\n\0", 16);
    std::vector<RequestCase> cases;
    const std::vector<std::pair<std::string, std::string>> files = {{"empty.ini", ""},
                                                                    {"binary.ini", std::string("\x7f"
                                                                                               "ELF\x02\x01\x01\0\0\0",
                                                                                               10)},
                                                                    {"utf16.ini", utf16},
                                                                    {"program.ini", nc}};
    for (const auto& file : files) {
        cases.push_back({file.first.c_str(),
                         {file},
                         "-X6 " + box + " -Oout.dme pocket.nc",
                         2,
                         {folder.File(file.first) + none},
                         0,
                         "-I" + file.first});
    }
    RunCases(cases);
}

TEST_F(BatchAskedFor, SmallerRequestsThatCannotBeDone)
{
    const std::string box = kBox;
    const std::string malformed = " - The argument is malformed.\n";
    const std::string cut = "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\n";
    RunCases({
        {"a shift no file can hold", {}, box + " '-XM(1e308,0,0)' -Oout.stl", 2, {"：-XM(1e308,0,0)" + malformed}},
        {"an STL scaled to nothing",
         {{"part.stl", "solid p\nendsolid p\n"}},
         "-X6 -Dpart.stl,S0 -Oout.dme pocket.nc",
         2,
         {"：-Dpart.stl,S0" + malformed}},
        {"an option no work has", {}, "-X6 -Dpart.stl,Q -Oout.dme pocket.nc", 2, {"：-Dpart.stl,Q" + malformed}},
        {"a save option no STL has",
         {{"job.mac", cut + "SAVE_WORK x.stl,z\n"}},
         box + " job.mac",
         2,
         {"：job.mac(3) SAVE_WORK x.stl,z - The save option cannot be used (,b or ,b2 after an STL name).\n"}},
        {"a binary STL save",
         {{"job.mac", cut + "SAVE_WORK x.stl,b\n"}},
         box + " job.mac",
         0,
         {},
         0,
         "-Iqumbra.ini",
         {},
         {"x.stl"}},
        // A macro that asks for nothing is no clean run that did nothing.
        {"an empty macro",
         {{"empty.mac", ""}},
         "-X6 " + box + " empty.mac",
         2,
         {"：empty.mac - The macro holds no command.\n"}},
        {"a macro of comments",
         {{"notes.mac", "# a note\n\n#another\n"}},
         "-X6 " + box + " notes.mac",
         2,
         {"：notes.mac - The macro holds no command.\n"}},
        // A folder names no file to save: no hidden "sub/.DME" is made.
        {"a save into a folder",
         {{"sub/note.txt", ""}},
         "-X6 " + box + " -Osub/ pocket.nc",
         2,
         {"：-Osub/" + malformed}},
        // A switch whose list is the next argument is named as typed, both of them.
        {"a list as an argument of its own",
         {},
         "-X6 -D '(100,80,0,0,0)' -Oout.dme pocket.nc",
         2,
         {"：-D (100,80,0,0,0)" + malformed}},
        {"a tool table as an argument of its own",
         {},
         "-X6 " + box + " -T 'demo.ttl,x' -Oout.dme pocket.nc",
         2,
         {"：-T demo.ttl,x" + malformed}},
    });
    // An answer that cannot be written is no answer.
    for (const char* request : {"--help", "--version"}) {
        const std::string command = std::string(QUMBRA_BINARY) + " " + request + " > /dev/full 2>/dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << request;
    }
    EXPECT_EQ(std::system((std::string(QUMBRA_BINARY) + " --help > /dev/null").c_str()), 0);
}

TEST_F(BatchAskedFor, ADevicePathIsTakenAsGiven)
{
    const std::string box = kBox;
    const std::string cut = "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\n";
    RunCases({
        {"-O/dev/null", {}, "-X6 " + box + " -O/dev/null pocket.nc", 0, {}},
        {"SAVE_WORK /dev/null", {{"job.mac", cut + "SAVE_WORK /dev/null\n"}}, box + " job.mac", 0, {}},
        {"-O/dev/full",
         {},
         "-X6 " + box + " -O/dev/full pocket.nc",
         2,
         {"：/dev/full - The Work data cannot be written.\n"}},
    });
    for (const char* added : {"/dev/null.DME", "/dev/full.DME"}) EXPECT_FALSE(DoesFileExist(added)) << added;
}

// A report that cannot be written says why; the save it came before is named as not done, before or
// after the cut, in a batch or a silent run.
TEST_F(BatchAskedFor, AReportThatCannotBeWrittenSaysWhy)
{
    const std::string folderReport = "：verify.txt - A folder has the report's name: the report cannot be written.\n";
    const std::string notSaved = "：out.dme - The work is not saved: a step before the save was not done.\n";
    std::vector<RequestCase> cases = {{"a folder of the report's name",
                                       {{"verify.txt/x", ""}},
                                       "-X6 -VA " + std::string(kBox) + " pocket.nc",
                                       2,
                                       {folderReport},
                                       0,
                                       "-Iqumbra.ini",
                                       {"Write protect"}}};
    for (const char* switches : {"-X6 -VA", "-X5 -VA", "-X6 -V", "-X5 -V", "-X6 -V6", "-X4 -VA"}) {
        cases.push_back({switches,
                         {{"verify.txt/x", ""}},
                         std::string(switches) + " " + kBox + " -Oout.dme pocket.nc",
                         2,
                         {folderReport, notSaved}});
    }
    RunCases(cases);
}

// Lists the run writes on a full disk (a link to the full device stands for it): the record says that
// the list cannot be written, never that it holds what it does not.
TEST_F(BatchAskedFor, ListsOnAFullDiskAreNamed)
{
    const std::string box = kBox;
    const std::string ctl = ReadText(kDemoFolder + "fanuc_demo.ctl");
    ASSERT_EQ(symlink("/dev/full", folder.File("alarm.txt").c_str()), 0);
    ASSERT_EQ(symlink("/dev/full", folder.File("unread_warning.txt").c_str()), 0);
    RunCases({
        {"gouge list",
         {{"gouge.ctl", ctl + "CHECK RADIUS OFFSET= LIST\nD-CODE VALUE= AUTO\n"}, {"gouge.nc", kGouge}},
         "-X6 " + box + " -Cgouge.ctl -Oout.dme gouge.nc",
         1,
         {"gouge.nc - Radius offset gouges were found; alarm.txt cannot be written.\n"},
         1,
         "-Iqumbra.ini",
         {"are listed in alarm.txt"}},
        {"warning file",
         {{"unread.nc", kUnread}},
         "-X6 " + box + " -Oout.dme unread.nc",
         1,
         {"unread_warning.txt: The list cannot be written.\n"},
         1},
    });
    std::remove(folder.File("alarm.txt").c_str());
    std::remove(folder.File("unread_warning.txt").c_str());
}

// A work file is a basic model as the STL of its surface is: the difference painting against either
// paints the same ends, from the command line and from a macro.
TEST_F(BatchAskedFor, AWorkFileIsABasicModelAsItsStlIs)
{
    const std::string box = kBox;
    ASSERT_EQ(Run("-X6 " + box + " -Ow.dme pocket.nc"), 0) << ReadText(folder.File("run.txt"));
    ASSERT_EQ(Run("-Dw.dme -Ow.stl"), 0) << ReadText(folder.File("run.txt"));
    ASSERT_EQ(Run(box + " -Obox.dme"), 0) << ReadText(folder.File("run.txt"));
    for (const char* model : {"stl", "dme"}) {
        SCOPED_TRACE(model);
        const std::string out = std::string("painted_") + model + ".dme";
        EXPECT_EQ(Run(box + " -Kw." + model + " -XD+0.1N3 -O" + out), 0) << ReadText(folder.File("run.txt"));
        WriteText(folder.File("job.mac"),
                  std::string("SELECT_BASIC_MODEL w.") + model + "\nDIFF +0.1N3\nSAVE_WORK macro_" + out + "\n");
        EXPECT_EQ(Run(box + " job.mac"), 0) << ReadText(folder.File("run.txt"));
    }
    const std::string painted = ReadText(folder.File("painted_stl.dme"));
    EXPECT_GT(painted.size(), 1000u);
    EXPECT_NE(painted, ReadText(folder.File("box.dme")));
    EXPECT_TRUE(painted == ReadText(folder.File("painted_dme.dme")));
    EXPECT_TRUE(painted == ReadText(folder.File("macro_painted_stl.dme")));
    EXPECT_TRUE(painted == ReadText(folder.File("macro_painted_dme.dme")));
}

// A step snapshot that cannot be saved is a save not done (exit 2), said once in the run's record; the
// work itself is saved as asked.
TEST_F(BatchAskedFor, AStepSnapshotThatCannotBeSavedIsSaidOnce)
{
    const std::string program =
        "%\n(QUMBRA:SAVE WORK AT EACH PROCESS)\nO1\nG90 G54 S8000 M3\nT1 M6\nG00 X30. Y25. Z2.\nG01 Z-1. F200.\n"
        "G00 Z50.\nT2 M6\nG00 X60. Y40. Z2.\nG01 Z-2. F200.\nG00 Z50.\nM30\n%\n";
    const std::string box = kBox;
    const std::string said =
        "steps.nc(9) - 1 work snapshot(s) could not be saved; the first: " + folder.File("steps_001_T001.DME") + "\n";
    RunCases({
        {"-O",
         {{"steps.nc", program}, {"steps_001_T001.DME/x", ""}},
         "-X6 " + box + " -Oout.dme steps.nc",
         2,
         {said},
         1,
         "-Iqumbra.ini",
         {"DME - 1 work"},
         {"steps_002_T002.DME", "steps_warning.txt"}},
        {"SAVE_WORK",
         {{"steps.mac", "SELECT_NCDATA steps.nc\nCUT(RESULT) SILENT\nSAVE_WORK out.dme\n"}},
         box + " steps.mac",
         2,
         {said},
         1,
         "-Iqumbra.ini",
         {"DME - 1 work"}},
    });
}

// A command line too long to be read is told in the macro log of a batch run, not on the terminal only.
TEST_F(BatchAskedFor, ACommandLineTooLongIsLogged)
{
    const std::string many(9000, 'x');
    RunCases({{"batch",
               {},
               "-X6 " + many + " -Oout.dme pocket.nc",
               2,
               {" characters) - The command line is too long: nothing of it is carried out.\n"}}});
}

// With too few file descriptors the program that exists is never said to be missing: each run either
// cuts it or names why it could not, up to the first limit that lets the run through.
TEST_F(BatchAskedFor, TooFewFileDescriptorsNeverMakeAProgramMissing)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtimes need descriptors of their own before the program starts";
#endif
    int done = 0;
    for (int limit = 3; limit <= 256 && !done; ++limit) {
        SCOPED_TRACE(limit);
        const size_t before = LogSize();
        const pid_t child = fork();
        if (child == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet < 0 || chdir(folder.path.c_str()) != 0) _exit(120);
            const int errors = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (errors < 0) _exit(120);
            dup2(quiet, 1);
            dup2(errors, 2);
            close(quiet);
            close(errors);
            const rlimit files = {rlim_t(limit), rlim_t(limit)};
            if (setrlimit(RLIMIT_NOFILE, &files) != 0) _exit(121);
            unsetenv("DISPLAY");
            execl(QUMBRA_BINARY, QUMBRA_BINARY, "-Iqumbra.ini", "-X6", "-D(100,80,0,0,0,-25)", "-Oout.dme", "pocket.nc",
                  static_cast<char*>(nullptr));
            _exit(122);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_NE(WEXITSTATUS(status), 122);  // the program itself started
        done = WEXITSTATUS(status) == 0;
        EXPECT_EQ(LogSince(before).find("does not exist"), std::string::npos) << LogSince(before);
        // The message file lies in the folder: what standard error says is English, also when no
        // descriptor is left to read the file with.
        const std::string errors = ReadText(folder.File("err.txt"));
        for (const char c : errors) ASSERT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << errors;
    }
    std::remove(folder.File("err.txt").c_str());
    EXPECT_TRUE(done);
}

}  // namespace
