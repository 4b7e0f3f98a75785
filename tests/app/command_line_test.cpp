// The command line: a table of lines and the requests and values each one sets, including quoted names
// with blanks, names found word by word, the reversed corner order of -D and the consistency rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "app_test_support.h"
#include "app/command_line.h"
#include "app/work_save_commands.h"
#include "simulation/run_state.h"
#include "platform/ui/shell_services.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/settings/settings_file.h"
#include "platform/ui/shell_services.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/interpreter_state.h"
#include "work_model/stl/stl_import_options.h"

namespace {

// Checks what ParseCommandLine, ParseDifferenceArgument and JoinCommandLineArguments leave in the
// global request and setting variables, and which refusal and refused argument they record.
// ResetAll clears the globals a case depends on, Parse substitutes the temporary folder for "@"
// and parses, and RunCases drives a table of lines through Parse and each line's check. The
// fixture's SetUp creates empty NC and STL files, so names that must exist resolve and names such
// as none.nc stay missing. Globals are shared by every case, so each parse must follow a reset,
// and TearDown resets again for the tests that come after.
void ResetAll()
{
    ResetCommandLineRequests();
    ResetStlImportOptions();
    ResetDisplaySettings();
    g_SilentMode = 0;
    g_NcFilePath[0] = '\0';
    g_ToolTableFilePath[0] = g_ControllerFilePath[0] = g_MachineFilePath[0] = '\0';
    g_BasicModelPath[0] = '\0';
    g_StlWorkAxisCode = 0;
    g_CmdStartPositionMachine = 0;
    g_WorkPitch = g_WorkPitchSetting = g_MovePitch = 0.0;
    for (double& value : g_ControlPoint.axis) value = 0.0;
}

// Parses line with "@" replaced by the temporary folder (the current folder of the test).
void Parse(const TempFolder& folder, const std::string& line)
{
    // A working copy is needed because the caller's line is const and replace grows the text in
    // place.
    std::string text = line;
    // The next search starts past the inserted path, so an "@" inside the folder path itself is
    // never replaced again; for a path "/t" and "@/a @/b", the first hit is at 0, the next search
    // starts at 2 and finds the second "@" at 5 of "/t/a @/b".
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.path.size())) {
        text.replace(at, 1, folder.path);
    }
    // The reset comes right before the parse, so each table row starts from defaults and no
    // earlier row's requests leak into its check.
    ResetAll();
    ParseCommandLine(text.c_str());
}

// The check takes the folder so that expected absolute names can be built from its path.
struct LineCase {
    const char* line;
    std::function<void(const TempFolder&)> check;
};

// N is deduced from the array, so a table can grow without a separate count.
template <size_t N>
void RunCases(const TempFolder& folder, const LineCase (&cases)[N])
{
    for (const LineCase& c : cases) {
        // Failures inside the check are labelled with the unsubstituted line, which identifies the
        // row.
        SCOPED_TRACE(c.line);
        Parse(folder, c.line);
        c.check(folder);
    }
}

class CommandLine : public ::testing::Test {
protected:
    // The NC files must exist, because the parser treats a missing named program differently from
    // an existing one and resolves the names with blanks only against files that exist.
    void SetUp() override
    {
        folder.Write("a.nc", "");
        folder.Write("b.nc", "");
        folder.Write("my prog.nc", "");
        folder.Write("part one.stl", "");
    }
    // Resetting here keeps the last case's globals from reaching tests such as CommandLineJoin,
    // which do not reset first.
    void TearDown() override { ResetAll(); }
    // Its path is what "@" in the tables stands for.
    TempFolder folder;
};

TEST_F(CommandLine, EmptyLineRequestsNothing)
{
    Parse(folder, "");
    // With nothing given the settings file keeps its default name, no run or automation is
    // requested and the processor stays unselected at -1.
    EXPECT_STREQ(g_CmdIniFile, "qumbra.ini");
    EXPECT_EQ(g_CmdRunMode, 0);
    EXPECT_EQ(g_AutomationPending, 0);
    EXPECT_EQ(g_SilentMode, 0);
    EXPECT_EQ(g_CmdProcessor, -1);
}

TEST_F(CommandLine, SwitchesAndFileKindsSetTheirVariables)
{
    const LineCase cases[] = {
        {"x.ttl y.ttl",
         [](const TempFolder&) {
             // The -Ty rows that follow show that a -T switch overrides a bare tool table name
             // whether it comes before or after it, and that a name without an extension gets
             // ".TTL".
             EXPECT_STREQ(g_ToolTableFilePath, "x.ttl");  // the first bare argument of a kind wins
             EXPECT_EQ(g_CmdToolTableGiven, 1);
         }},
        {"x.ttl -Ty", [](const TempFolder&) { EXPECT_STREQ(g_ToolTableFilePath, "y.TTL"); }},
        {"-Ty x.ttl", [](const TempFolder&) { EXPECT_STREQ(g_ToolTableFilePath, "y.TTL"); }},
        {"-T tools.ttl,5",
         [](const TempFolder&) {
             EXPECT_STREQ(g_ToolTableFilePath, "tools.ttl");
             EXPECT_EQ(g_CmdToolNumber, 5);
         }},
        {"-T\"my tools\",12",
         [](const TempFolder&) {
             // The quoted name keeps its blank, still gets the extension, and the number after the
             // comma is read as the tool number.
             EXPECT_STREQ(g_ToolTableFilePath, "my tools.TTL");
             EXPECT_EQ(g_CmdToolNumber, 12);
         }},
        {"-Cfanuc -M \"big mill.mtl\" c.ctl",
         [](const TempFolder&) {
             // As with -T, the -C switch wins over the bare c.ctl; the -M name already has an
             // extension, so it is kept as written.
             EXPECT_STREQ(g_ControllerFilePath, "fanuc.CTL");
             EXPECT_STREQ(g_MachineFilePath, "big mill.mtl");
             EXPECT_EQ(g_CmdControllerGiven + g_CmdMachineGiven, 2);
         }},
        {"-Iother /IC colours",
         [](const TempFolder&) {
             // Both the "-I" form and the "/IC" form with a blank before the value are read, and
             // each adds its own extension.
             EXPECT_STREQ(g_CmdIniFile, "other.INI");
             EXPECT_EQ(g_CmdIniGiven, 1);
             EXPECT_STREQ(g_CmdCtcFile, "colours.CTC");
             EXPECT_EQ(g_CmdCtcGiven, 1);
         }},
        {"set.ini pal.ctc m.mac",
         [](const TempFolder&) {
             // Bare names are sorted by their extension into the settings, colour and macro slots,
             // and a macro alone is enough to make automation pending.
             EXPECT_STREQ(g_CmdIniFile, "set.ini");
             EXPECT_STREQ(g_CmdCtcFile, "pal.ctc");
             EXPECT_STREQ(g_MacroFilePath, "m.mac");
             EXPECT_EQ(g_CmdMacroGiven, 1);
             EXPECT_EQ(g_AutomationPending, 1);
         }},
        {"-D(100,100,30,0,0,0)",
         [](const TempFolder&) {
             // The six numbers give the maximum corner first and the minimum corner second:
             // (100,100,30,0,0,0) puts 100, 100, 30 in the maximum corner and zeros in the
             // minimum.
             EXPECT_DOUBLE_EQ(g_InitialSizeMaxCorner[0], 100.0);
             EXPECT_DOUBLE_EQ(g_InitialSizeMaxCorner[2], 30.0);
             EXPECT_DOUBLE_EQ(g_InitialSizeMinCorner[0], 0.0);
             EXPECT_EQ(g_CmdWorkKind, CMD_WORK_BOX);
             EXPECT_EQ(g_CmdWorkGiven, 1);
             EXPECT_EQ(g_AutomationPending, 1);
         }},
        {"-DY(1,2,3,40,50,6)",
         [](const TempFolder&) {
             // The letter after -D picks the cylinder axis (Y is index 1), and the six values are
             // stored in the order given.
             EXPECT_EQ(g_CylinderAxis, 1);
             EXPECT_DOUBLE_EQ(g_CylinderValues[3], 40.0);
             EXPECT_DOUBLE_EQ(g_CylinderValues[5], 6.0);
             EXPECT_EQ(g_CmdWorkKind, CMD_WORK_CYLINDER);
         }},
        {"-Dblock,W",
         [](const TempFolder&) {
             // A -D name without an extension is taken as a ".DME" work, and ",W" sets the
             // placement override.
             EXPECT_STREQ(g_WorkFilePath, "block.DME");
             EXPECT_EQ(g_CmdWorkKind, CMD_WORK_FILE);
             EXPECT_EQ(g_WorkPlacementOverride, 1);
         }},
        {"-D part.stl-X,MY5,S2",
         [](const TempFolder&) {
             // Here "-X" gives axis code -1, "MY5" mirrors in Y (index 1) at plane 5, and "S2"
             // stores factor 2, with index 0 enabled as asserted.
             EXPECT_STREQ(g_WorkFilePath, "part.stl");
             EXPECT_EQ(g_StlWorkAxisCode, -1);
             EXPECT_EQ(g_StlMirrorEnabled[1], 1);
             EXPECT_DOUBLE_EQ(g_StlMirrorPlanes[1], 5.0);
             EXPECT_DOUBLE_EQ(g_StlScaleFactors[2], 2.0);
             EXPECT_EQ(g_StlScaleEnabled[0], 1);
         }},
        {"-D\"s.stl\"+Y,S(1,2,3)(1,0.5,1)",
         [](const TempFolder&) {
             // The first bracket is the scale centre, the second the factors: X with factor 1
             // stays disabled, while Y with 0.5 is enabled.
             EXPECT_STREQ(g_WorkFilePath, "s.stl");
             EXPECT_EQ(g_StlWorkAxisCode, 2);
             EXPECT_DOUBLE_EQ(g_StlScaleCentre[2], 3.0);
             EXPECT_EQ(g_StlScaleEnabled[0], 0);
             EXPECT_EQ(g_StlScaleEnabled[1], 1);
         }},
        {"part.stl+Z",
         [](const TempFolder&) {
             // The signed axis codes run from 1 to 3: +Y gives 2 above, +Z gives 3 here and -X
             // gave -1.
             EXPECT_STREQ(g_WorkFilePath, "part.stl");
             EXPECT_EQ(g_StlWorkAxisCode, 3);
         }},
        {"\"@/part one.stl\"+Y",
         [](const TempFolder& f) {
             // A quoted absolute name with a blank still takes the axis suffix written after the
             // closing quote.
             EXPECT_EQ(std::string(g_WorkFilePath), f.path + "/part one.stl");
             EXPECT_EQ(g_StlWorkAxisCode, 2);
         }},
        {"-Kbase.stl,M",
         [](const TempFolder&) {
             // The basic model's title is the name as given, and ",M" leaves its placement
             // override at 0.
             EXPECT_STREQ(g_BasicModelPath, "base.stl");
             EXPECT_STREQ(g_BasicModelTitle, "base.stl");
             EXPECT_EQ(g_BasicModelPlacementOverride, 0);
         }},
        {"-S(1,2,3)",
         [](const TempFolder&) {
             // Three numbers fill the first three axes of the control point, the others stay at
             // their reset value of 0, and the position is not taken as machine coordinates.
             EXPECT_DOUBLE_EQ(g_ControlPoint.axis[2], 3.0);
             EXPECT_DOUBLE_EQ(g_ControlPoint.axis[3], 0.0);
             EXPECT_EQ(g_CmdStartPositionGiven, 1);
             EXPECT_EQ(g_CmdStartPositionMachine, 0);
         }},
        {"-SM(1,2,3,45,-90)",
         [](const TempFolder&) {
             // The M letter marks machine coordinates, and here five numbers reach the fifth axis.
             EXPECT_DOUBLE_EQ(g_ControlPoint.axis[4], -90.0);
             EXPECT_EQ(g_CmdStartPositionMachine, 1);
         }},
        {"-P(0.5,0.25) -G2 -F17 -N -(10,20,800,600)",
         [](const TempFolder&) {
             // The first -P number sets both the work pitch and its stored setting, and the second
             // sets the move pitch; "-(x,y,w,h)" with no letter is the window rectangle.
             EXPECT_DOUBLE_EQ(g_WorkPitch, 0.5);
             EXPECT_DOUBLE_EQ(g_WorkPitchSetting, 0.5);
             EXPECT_DOUBLE_EQ(g_MovePitch, 0.25);
             EXPECT_EQ(g_CmdProcessor, 2);
             EXPECT_EQ(g_PanelFontHeight, 17);
             EXPECT_EQ(g_CmdNoMenu, 1);
             EXPECT_EQ(g_WindowX, 10);
             EXPECT_EQ(g_WindowHeight, 600);
             EXPECT_EQ(g_CmdWindowRectGiven, 1);
         }},
        {"-VA",
         [](const TempFolder&) {
             // The letter A sets report mode 1 together with reporting after the cut.
             EXPECT_EQ(g_CmdReportMode, 1);
             EXPECT_EQ(g_CmdReportAfterCut, 1);
         }},
        {"-V6",
         [](const TempFolder&) {  // a quiet report alone runs silent
             EXPECT_EQ(g_CmdReportMode, 6);
             EXPECT_EQ(g_SilentMode, 1);
             // Running silent also starts the main window iconic.
             EXPECT_EQ(g_MainWindowIconic, 1);
         }},
        {"-Q -Z",
         [](const TempFolder&) {  // no such switches: the line is refused, naming the first
             // Only the first unknown switch is named, and automation is dropped with the line.
             EXPECT_EQ(g_AutomationPending, 0);
             EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_UNKNOWN_SWITCH);
             EXPECT_STREQ(g_CmdMalformedArgument, "-Q");
         }},
    };
    RunCases(folder, cases);
}

TEST_F(CommandLine, NcProgramsAndRunModes)
{
    const LineCase cases[] = {
        {"@/a.nc @/b.nc",
         [](const TempFolder& f) {  // a run cuts one program: the line is refused, naming the second
             EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_SECOND_PROGRAM);
             EXPECT_EQ(std::string(g_CmdMalformedArgument), f.path + "/b.nc");
             // Neither program is kept and automation is not pending, so nothing of the refused
             // line runs.
             EXPECT_EQ(g_CmdNcGiven + g_AutomationPending, 0);
         }},
        {"@/a.nc @/none.nc -Oo.dme",
         [](const TempFolder& f) {  // a named program that is missing: another is not cut in its place
             // The save requested after the missing name is dropped too.
             EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_NC_MISSING);
             EXPECT_EQ(std::string(g_CmdMalformedArgument), f.path + "/none.nc");
             EXPECT_EQ(g_CmdNcGiven + g_CmdSaveWork, 0);
         }},
        {"@/a.nc @/none.nc -Oo.dme @/b.nc",
         [](const TempFolder& f) {  // the missing name does not take the switch after it for its own
             EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_NC_MISSING);
             EXPECT_EQ(std::string(g_CmdMalformedArgument), f.path + "/none.nc");
             // The -O after the missing name is still read as a save, and the first program stays
             // the one named.
             EXPECT_EQ(std::string(g_WorkSavePath), "o.dme");
             EXPECT_EQ(std::string(g_NcFilePath), f.path + "/a.nc");
         }},
        {"@/none.nc @/a.nc",
         [](const TempFolder& f) {  // nor the name after it
             // The existing a.nc after the missing name is not joined into it; the missing name
             // alone is refused.
             EXPECT_EQ(std::string(g_CmdMalformedArgument), f.path + "/none.nc");
         }},
        {"@/my prog.nc -X2",
         [](const TempFolder& f) {  // found word by word
             // The unquoted name with a blank resolves to the existing file, and -X2 sets run mode
             // 2.
             EXPECT_EQ(std::string(g_NcFilePath), f.path + "/my prog.nc");
             EXPECT_EQ(g_CmdRunMode, 2);
         }},
        {"\"@/my prog.nc\" -X 4",
         [](const TempFolder& f) {
             // Quoted, the name needs no search, and -X also takes its value as the next word.
             EXPECT_EQ(std::string(g_NcFilePath), f.path + "/my prog.nc");
             EXPECT_EQ(g_CmdRunMode, 4);
         }},
        {"@/missing",
         [](const TempFolder&) {
             // A name with no extension that does not exist leaves the path empty but still counts
             // as given, and it is not refused like none.nc.
             EXPECT_STREQ(g_NcFilePath, "");
             EXPECT_EQ(g_CmdNcGiven, 1);
         }},
        {"@/a.nc -X3n",
         [](const TempFolder&) {
             // A trailing "n" after the mode sets quiet results; a "0" before it, as in -X30n,
             // also turns off automatic stock.
             EXPECT_EQ(g_CmdRunMode, 3);
             EXPECT_EQ(g_CmdQuietResults, 1);
             EXPECT_EQ(g_CmdNoAutoStock, 0);
         }},
        {"@/a.nc -X30n",
         [](const TempFolder&) {
             EXPECT_EQ(g_CmdQuietResults, 1);
             EXPECT_EQ(g_CmdNoAutoStock, 1);
         }},
        {"@/a.nc -X50",
         [](const TempFolder&) {
             // Mode 5 is a batch run without automatic stock and, unlike mode 6, not silent.
             EXPECT_EQ(g_CmdRunMode, 5);
             EXPECT_EQ(g_CmdBatchRun, 1);
             EXPECT_EQ(g_CmdNoAutoStock, 1);
             EXPECT_EQ(g_SilentMode, 0);
         }},
        {"@/a.nc -X5n -V6",
         [](const TempFolder&) {
             // With mode 5 the "n" sets quiet interference instead.
             EXPECT_EQ(g_CmdQuietInterference, 1);
             EXPECT_EQ(g_CmdReportMode, 1);  // with a run mode the quiet reports become 1
         }},
        {"@/a.nc -X6",
         [](const TempFolder&) {
             EXPECT_EQ(g_CmdRunMode, 6);
             EXPECT_EQ(g_SilentMode, 1);
             EXPECT_EQ(g_MainWindowIconic, 1);
         }},
        {"-X6",
         [](const TempFolder&) {  // no NC program: the run is refused and the batch reports it
             EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_NOTHING_TO_RUN);
             EXPECT_STREQ(g_CmdMalformedArgument, "-X6");
             EXPECT_EQ(g_CmdRunMode, 0);
             // The batch and silent flags survive the refusal, so an unattended run can report it
             // and end without waiting.
             EXPECT_EQ(g_CmdBatchRun, 1);
             EXPECT_EQ(g_SilentMode, 1);
         }},
        {"-X1",
         [](const TempFolder&) {  // selecting nothing cuts nothing: dropped, no refusal
             // The empty run mode is cleared without recording any refusal.
             EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_NONE);
             EXPECT_EQ(g_CmdRunMode, 0);
         }},
        {"-X6 job.mac",
         [](const TempFolder&) {  // a macro brings its own runs; the run stays silent and a batch
             EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_NONE);
             EXPECT_EQ(g_CmdMacroGiven, 1);
             EXPECT_EQ(g_CmdRunMode, 0);
             EXPECT_EQ(g_CmdBatchRun, 1);
             EXPECT_EQ(g_SilentMode, 1);
             EXPECT_EQ(g_MainWindowIconic, 1);
         }},
        {"job.mac -X5",
         [](const TempFolder&) {
             // With a macro, mode 5 still marks a batch without going silent, while mode 4 is
             // dropped entirely.
             EXPECT_EQ(g_CmdBatchRun, 1);
             EXPECT_EQ(g_SilentMode, 0);
         }},
        {"job.mac -X4",
         [](const TempFolder&) {
             EXPECT_EQ(g_CmdRunMode, 0);
             EXPECT_EQ(g_CmdBatchRun, 0);
         }},
        {"@/a.nc -X1 -Oout.dme",
         [](const TempFolder&) {  // selecting the program cuts nothing: the save is refused
             EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_SAVE_WITHOUT_CUT);
             // The run mode is named, and both it and the save are cleared.
             EXPECT_EQ(std::string(g_CmdMalformedArgument), "-X1");
             EXPECT_EQ(g_CmdRunMode + g_CmdSaveWork, 0);
         }},
        {"@/a.nc -X2 -Oout.stl,b2",
         [](const TempFolder&) {
             // The save kind follows the option: b2 gives 4, b gives 3 (with W also setting the
             // placement override), and a plain name gives 1.
             EXPECT_EQ(g_CmdSaveWork, 4);
             EXPECT_STREQ(g_WorkSavePath, "out.stl");
         }},
        {"@/a.nc -X2 -Oout.stl,W,b",
         [](const TempFolder&) {
             EXPECT_EQ(g_CmdSaveWork, 3);
             EXPECT_EQ(g_SavePlacementOverride, 1);
         }},
        {"@/a.nc -X2 -O\"job,v2.dme\"",
         [](const TempFolder&) {  // quoted, a comma belongs to the name
             EXPECT_EQ(g_CmdSaveWork, 1);
             EXPECT_STREQ(g_WorkSavePath, "job,v2.dme");
         }},
        {"@/a.nc -X2 -Ojob",
         [](const TempFolder&) {
             // A save name without an extension gets ".DME", and that addition is recorded.
             EXPECT_STREQ(g_WorkSavePath, "job.DME");
             EXPECT_EQ(g_WorkSaveExtensionAdded, 1);
         }},
    };
    RunCases(folder, cases);
}

TEST_F(CommandLine, WorkEditsSurviveOnlyWithAWorkAndASave)
{
    const LineCase cases[] = {
        {"w.dme -XPP",
         [](const TempFolder&) {
             // Without a save the paint edit is dropped, since its result would be lost, but the
             // work itself still loads.
             EXPECT_EQ(g_CmdPaint, 0);
             EXPECT_EQ(g_SilentMode, 0);
             EXPECT_EQ(g_AutomationPending, 1);  // the work is still loaded
         }},
        {"w.dme -XPP -Oout.stl,b",
         [](const TempFolder&) {
             // With a save the edit is kept and the line runs silent with an iconic window.
             EXPECT_EQ(g_CmdPaint, 1);
             EXPECT_EQ(g_CmdSaveWork, 3);
             EXPECT_EQ(g_SilentMode, 1);
             EXPECT_EQ(g_MainWindowIconic, 1);
         }},
        {"w.dme -XPC -O o",
         [](const TempFolder&) {
             // "PC" gives paint kind 2, and -O also accepts its name as the next word.
             EXPECT_EQ(g_CmdPaint, 2);
             EXPECT_STREQ(g_WorkSavePath, "o.DME");
             EXPECT_EQ(g_CmdSaveWork, 1);
         }},
        {"w.dme -XP12C -Oo", [](const TempFolder&) { EXPECT_EQ(g_CmdStripPen, 12); }},
        {"w.dme -XPAC -Oo", [](const TempFolder&) { EXPECT_EQ(g_CmdStripPen, 16); }},
        {"w.dme -XM (1,-2,3.5) -Oo",
         [](const TempFolder&) {
             // The move vector is read from the bracket that follows as a separate word.
             EXPECT_EQ(g_CmdMoveWork, 1);
             EXPECT_DOUBLE_EQ(g_MoveWorkVector[1], -2.0);
             EXPECT_DOUBLE_EQ(g_MoveWorkVector[2], 3.5);
         }},
        {"w.dme -XRY30 -Oo",
         [](const TempFolder&) {
             // The letter after R picks the axis (Y is index 1), followed by the angle in degrees.
             EXPECT_EQ(g_CmdRotateWork, 1);
             EXPECT_EQ(g_RotateAxis, 1);
             EXPECT_DOUBLE_EQ(g_RotateAngle, 30.0);
         }},
        {"w.dme -XD-0.5N12K,0.2 -Oo",
         [](const TempFolder&) {
             // In "-0.5N12K,0.2" the sign gives area -1 and margin 0.5, N12 selects pen 12, and
             // ",0.2" is the offset; with K the same-colour flag reads 0.
             EXPECT_EQ(g_CmdDifference, 1);
             EXPECT_EQ(g_DifferenceArea, -1);
             EXPECT_DOUBLE_EQ(g_DifferenceMargin, 0.5);
             EXPECT_EQ(g_DifferenceUsesPen, 1);
             EXPECT_EQ(g_DifferencePen, 12);
             EXPECT_EQ(g_DifferenceKeepSameColour, 0);
             EXPECT_DOUBLE_EQ(g_DifferenceOffset, 0.2);
         }},
        {"w.dme @/a.nc -X2 -XPP -Oo",
         [](const TempFolder&) {  // an edit beside a run: nothing is done
             // The refusal drops both sides: the run, the program, the edit and the save.
             EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_EDIT_AND_RUN);
             EXPECT_EQ(g_CmdRunMode, 0);
             EXPECT_EQ(g_CmdNcGiven, 0);
             EXPECT_EQ(g_CmdPaint, 0);
             EXPECT_EQ(g_CmdSaveWork, 0);
         }},
        {"w.dme -Oo",
         [](const TempFolder&) {  // a work alone is converted silently
             // With no program, a work and a save form a conversion that runs silent.
             EXPECT_EQ(g_CmdSaveWork, 1);
             EXPECT_EQ(g_SilentMode, 1);
         }},
        {"w.dme @/a.nc -Oo",
         [](const TempFolder&) {  // work and NC without a run: the save is refused
             EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_SAVE_WITHOUT_CUT);
             // The save is named by its name as completed, with the extension it gets.
             EXPECT_EQ(std::string(g_CmdMalformedArgument), "o.DME");
             EXPECT_EQ(g_CmdSaveWork, 0);
             EXPECT_EQ(g_SilentMode, 0);
         }},
    };
    RunCases(folder, cases);
}

TEST_F(CommandLine, DifferenceArgumentForms)
{
    // ResetAll is called directly because ParseDifferenceArgument is used here without Parse.
    ResetAll();
    // "+0.3HP" sets area +1 and margin 0.3 and uses no pen; 0 is returned when the text is read to
    // its end.
    EXPECT_EQ(ParseDifferenceArgument("+0.3HP"), 0);
    EXPECT_EQ(g_DifferenceArea, 1);
    EXPECT_DOUBLE_EQ(g_DifferenceMargin, 0.3);
    EXPECT_EQ(g_DifferenceUsesPen, 0);
    // With text left after the argument the return is 1, while the pen and the offset are still
    // read.
    EXPECT_EQ(ParseDifferenceArgument("0.1N7,0.05 more"), 1);
    EXPECT_EQ(g_DifferencePen, 7);
    EXPECT_DOUBLE_EQ(g_DifferenceOffset, 0.05);
    EXPECT_EQ(ParseDifferenceArgument("0.2H"), 0);
    // Each call sets the pen flag anew, so the pen from the call before does not carry over.
    EXPECT_EQ(g_DifferenceUsesPen, 0);
}

TEST_F(CommandLine, RefusedArgumentsDropTheRequestsAndTheSwitchesAfterThemAreRead)
{
    Parse(folder, "-D(1,2,3 x.ttl -X6");  // no ")": refused, and what follows is still read
    EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_MALFORMED);
    EXPECT_EQ(g_CmdWorkGiven, 0);
    // The tool table after the refused -D is still read, and -X6 still makes the line silent.
    EXPECT_EQ(g_CmdToolTableGiven, 1);
    EXPECT_EQ(g_SilentMode, 1);
    Parse(folder, "-S(1,2) x.ttl");  // too few numbers
    EXPECT_EQ(g_CmdStartPositionGiven, 0);
    // A name longer than its path is refused whole, named as written (with the extension it would get),
    // wherever it stands; a batch run asked for after it stays one (silent: nobody is waited for).
    const std::string a256(256, 'a'), a252(252, 'a'), b3000(3000, 'b');
    // Each case pairs a line with the name the refusal must record.
    const struct {
        std::string line;
        std::string refused;
    } cases[] = {
        {"-T" + a256 + " -X6", a256},
        {"-C" + a252 + " -X6", a252 + ".CTL"},  // fits only without the extension
        {"-O\"" + a252 + "\" -X6", a252 + ".DME"},
        {"-D" + a256 + ".dme,W -X6", a256 + ".dme"},
        {"-K\"" + a256 + "\" -X6", a256},
        {"-I " + a256 + ".ini -X6", a256 + ".ini"},
        {a256 + ".mtl -X6", a256 + ".mtl"},
        {"\"" + a256 + ".stl\"+Z -X6", a256 + ".stl"},
        {"\"" + a256 + " with blanks.stl\" -X6", a256 + " with blanks.stl"},
        {a256 + ".nc -X6", a256 + ".nc"},
        {b3000 + " " + b3000 + " -X6", b3000},  // longer than the assembly buffer: no overrun
        {"missing.nc " + a256 + " -X6", a256},  // the missing name is not joined into one too long
    };
    for (const auto& c : cases) {
        // Only the start of the line is traced, which keeps the failure output short for lines
        // thousands of characters long.
        SCOPED_TRACE(c.line.substr(0, 12));
        // A valid program and save are appended so that the check can show they are dropped along
        // with the long name.
        Parse(folder, c.line + " @/a.nc -Oo.dme");
        EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_NAME_TOO_LONG);
        EXPECT_EQ(std::string(g_CmdMalformedArgument), c.refused);
        // None of the requests on the line survive, whichever switch carried the long name.
        EXPECT_EQ(g_CmdWorkGiven + g_CmdSaveWork + g_CmdNcGiven + g_CmdRunMode, 0);
        EXPECT_EQ(g_AutomationPending, 0);
        // The -X6 batch request stays even though it comes after the refused name.
        EXPECT_EQ(g_CmdBatchRun, 1);
        EXPECT_EQ(g_SilentMode, 1);
    }
}

TEST_F(CommandLine, SymbolicLinksAreFollowedOnce)
{
    // One link points to an existing program, and the other points to itself.
    const std::string target = folder.path + "/a.nc";
    const std::string link = folder.path + "/prog.lnk";
    const std::string loop = folder.path + "/loop.lnk";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // A link to itself can never be resolved to a file.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    Parse(folder, "@/prog.lnk");
    // The name recorded is the link's target, not the link.
    EXPECT_EQ(std::string(g_NcFilePath), target);
    Parse(folder, "@/loop.lnk @/b.nc");
    // The looping link resolves to nothing, and the program after it is the one taken.
    EXPECT_EQ(std::string(g_NcFilePath), folder.path + "/b.nc");
}

// A link's target is taken whole or not at all: one that does not fit a path, also once a relative
// target is joined to the link's folder, is refused with its whole name; one that fits is followed.
TEST_F(CommandLine, ALinkTargetThatDoesNotFitAPathIsRefusedWhole)
{
    const std::string link = folder.path + "/far.lnk";
    // One character is kept for the terminator and folder.path.size() + 1 for the folder and its
    // slash; for a path size of 100 and a 20-character folder path, room is 99 - 21 = 78.
    const size_t room = kPathSize - 1 - (folder.path.size() + 1);  // the longest name that joins in
    const struct {
        size_t length;  // of the relative target
        int refused;
    } cases[] = {{room, 0}, {room + 1, 1}, {kPathSize + 10, 1}, {3000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        // The target is relative, so it must be joined to the link's folder, and it ends in ".nc"
        // within the given length.
        const std::string target = std::string(c.length - 3, 't') + ".nc";
        // Only the fitting target is created, so a refused case cannot resolve to a real file.
        if (!c.refused) folder.Write(target, "");
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        Parse(folder, "@/far.lnk -X6");
        if (c.refused) {
            EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_NAME_TOO_LONG);
            // The refusal names the whole joined target, not a cut-down one.
            EXPECT_EQ(std::string(g_CmdMalformedArgument), folder.path + "/" + target);
            EXPECT_EQ(g_CmdNcGiven + g_CmdRunMode, 0);
        } else {
            EXPECT_NE(g_CmdRefusal, CMD_REFUSED_NAME_TOO_LONG);
            EXPECT_EQ(std::string(g_NcFilePath), folder.path + "/" + target);
        }
        // The link is removed so the next case's symlink call can create it again.
        ASSERT_EQ(unlink(link.c_str()), 0);
    }
}

TEST(CommandLineJoin, QuotesArgumentsWithBlanks)
{
    // These strings are mutable arrays because argv must be char*, and argv[0] is the program
    // name.
    char a0[] = "qumbra", a1[] = "-T", a2[] = "my tools.ttl", a3[] = "-Mbig mill", a4[] = "x.nc";
    char* argv[] = {a0, a1, a2, a3, a4};
    char line[256];
    // The program name is left out; only arguments holding a blank are quoted, and in "-Mbig mill"
    // the quotes start after the switch.
    ASSERT_EQ(JoinCommandLineArguments(5, argv, line, sizeof line), 1);
    EXPECT_STREQ(line, "-T \"my tools.ttl\" -M\"big mill\" x.nc");
    char small[8];
    // When the buffer is too small the result is 0, and the buffer is left as an empty string
    // rather than a cut line.
    EXPECT_EQ(JoinCommandLineArguments(5, argv, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
}

// Program arguments holding blanks (and Japanese names) reach the parser as the names they are, whatever
// their first character: absolute and relative, bare and after the file switches with their options.
TEST_F(CommandLine, ArgumentsWithBlanksStayWhole)
{
    // A folder with a blank holds the program, so the absolute name contains blanks.
    folder.Write("with space/my prog.nc", "");
    folder.Write("日本 語/ポケット 1.nc", "");
    // File gives the absolute name inside the temporary folder.
    const std::string absoluteNc = folder.File("with space/my prog.nc");
    struct ArgvCase {
        std::vector<std::string> arguments;
        std::function<void()> check;
    } cases[] = {
        {{absoluteNc, "-X6"},
         [&] {
             EXPECT_EQ(std::string(g_NcFilePath), absoluteNc);
             EXPECT_EQ(g_CmdRunMode, CMD_RUN_SILENT_BATCH);
         }},
        {{"日本 語/ポケット 1.nc"}, [] { EXPECT_STREQ(g_NcFilePath, "日本 語/ポケット 1.nc"); }},
        {{"-T", folder.File("工具 表.ttl") + ",5", "-C設定 1.ctl", "-M machine 1.mtl"},
         [&] {
             EXPECT_EQ(std::string(g_ToolTableFilePath), folder.File("工具 表.ttl"));
             EXPECT_EQ(g_CmdToolNumber, 5);
             EXPECT_STREQ(g_ControllerFilePath, "設定 1.ctl");
             EXPECT_STREQ(g_MachineFilePath, "machine 1.mtl");
         }},
        {{"-I日本 語/設定 1.ini", "-IC my colours.ctc"},
         [] {
             EXPECT_STREQ(g_CmdIniFile, "日本 語/設定 1.ini");
             EXPECT_STREQ(g_CmdCtcFile, "my colours.ctc");
         }},
        {{"-D" + folder.File("ワーク 1.dme") + ",W", "-O出力 1.stl,b"},
         [&] {
             EXPECT_EQ(std::string(g_WorkFilePath), folder.File("ワーク 1.dme"));
             EXPECT_EQ(g_WorkPlacementOverride, 1);
             EXPECT_STREQ(g_WorkSavePath, "出力 1.stl");
             EXPECT_EQ(g_CmdSaveWork, 3);
         }},
        // Each stays one argument; a second work refuses the line, named as written.
        {{"-Dpart one.stl+Z", "-D(100, 80, 0, 0, 0, -25)"},
         [] {
             // The first -D keeps its STL axis, and the second one is refused and named as one
             // argument, blanks included.
             EXPECT_EQ(g_StlWorkAxisCode, 3);
             EXPECT_EQ(g_CmdRefusal, CMD_REFUSED_GIVEN_TWICE);
             EXPECT_STREQ(g_CmdMalformedArgument, "-D(100, 80, 0, 0, 0, -25)");
         }},
        {{"part one.stl+Y"},
         [] {
             EXPECT_STREQ(g_WorkFilePath, "part one.stl");
             EXPECT_EQ(g_StlWorkAxisCode, 2);
         }},
    };
    // The current folder is changed for the loop, so relative names resolve inside the temporary
    // folder.
    InFolder inside(folder.path);
    for (const ArgvCase& c : cases) {
        // The placeholder program name fills argv[0], which the join skips.
        std::vector<char*> argv = {const_cast<char*>("qumbra")};
        for (const std::string& argument : c.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        char line[2048];
        ASSERT_EQ(JoinCommandLineArguments(static_cast<int>(argv.size()), argv.data(), line, sizeof line), 1);
        SCOPED_TRACE(line);
        // The reset is called directly because the joined line holds real paths and no "@" to
        // substitute.
        ResetAll();
        ParseCommandLine(line);
        c.check();
    }
}

// A malformed switch ends the parse, is kept as written and drops every request of the line; a batch run
// asked for before it stays unattended so that it can report it and end.
TEST_F(CommandLine, MalformedArgumentsAreKeptAndDropTheRequests)
{
    const struct {
        const char* line;
        const char* argument;
        // This is the silent mode expected after the parse: 1 wherever -X6 appears, before or
        // after the refused argument.
        int silent;
    } cases[] = {
        {"-X6 -D(abc) -Ox.dme a.nc", "-D(abc)", 1},
        {"-X6 -Ox.dme -D(100,80 a.nc", "-D(100,80", 1},
        {"-D(1,2,3,4,5) -X4 a.nc", "-D(1,2,3,4,5)", 0},
        {"-X6 \"unclosed.nc -Ox.dme", "\"unclosed.nc", 1},
        {"-X6 -D(1,2,3,4,5,6) a.nc", "", 1},
        {"-X6 -P(0,1) -Ox.dme a.nc", "-P(0,1)", 1},
        {"-X6 -P(0.5,-0.1) -Ox.dme a.nc", "-P(0.5,-0.1)", 1},
        {"-X6 -P(0.5,1e-6) -Ox.dme a.nc", "-P(0.5,1e-6)", 1},  // below the smallest move pitch
        {"-X6 -Oo.dme -O\"x.dme a.nc", "-O\"x.dme", 1},        // an earlier save is no excuse
        {"-X6 -Oo.dme -O, a.nc", "-O,", 1},
        {"-X6 -T\"x.ttl -Oo.dme a.nc", "-T\"x.ttl", 1},
        {"-X6 -D\"w.dme -Oo.dme a.nc", "-D\"w.dme", 1},
        {"-X6 -K, -Oo.dme a.nc", "-K,", 1},
        {"-X6 -D(1,2,3,4,5,6) -Dw.dme,S(1,2 a.nc", "-Dw.dme,S(1,2", 1},
        {"-X6 -P(0.5,0) -Oo.dme a.nc", "", 1},  // a move pitch of 0: every move one step
        // Before -X6: it is read all the same, and the run reports the refusal without a window.
        {"-P(abc) -X6 -Ox.dme a.nc", "-P(abc)", 1},
        {"-O\"x.dme -X6 a.nc", "-O\"x.dme", 1},
        {"-D(abc) -X6 -Ox.dme a.nc", "-D(abc)", 1},
        // -O writes exactly the name given or nothing: no option but W, M, b and b2 after a ",", one -O.
        {"-X6 -Ojob,v2.dme a.nc", "-Ojob,v2.dme", 1},
        {"-X6 -Oout.stl,bx a.nc", "-Oout.stl,bx", 1},
        {"-Oa.dme -Ob.dme -X6 a.nc", "-Ob.dme", 1},
        {"-Oa.dme -X6 -O\"b c.dme\" a.nc", "-O\"b c.dme\"", 1},
    };
    // The current folder is switched so that the relative a.nc in each line resolves to the
    // fixture's file.
    InFolder inside(folder.path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Parse(folder, c.line);
        EXPECT_STREQ(g_CmdMalformedArgument, c.argument);
        EXPECT_EQ(g_SilentMode, c.silent);
        // An empty expected argument marks a line that is accepted, like the six-number -D or a
        // move pitch of 0.
        const int dropped = c.argument[0] != '\0';
        EXPECT_EQ(g_AutomationPending, !dropped);
        // A dropped line leaves no save, program or work; an accepted one keeps at least one of
        // them.
        EXPECT_EQ(g_CmdSaveWork == 0 && g_CmdNcGiven == 0 && g_CmdWorkGiven == 0, dropped);
    }
}

}  // namespace
