// Requests the program cannot carry out as they are written, end to end through the real program with
// the English message file: names longer than their paths, malformed switches, a cutting run with
// nothing to cut, a move pitch too fine to run, macro lines that cannot be done and a log that cannot
// be written. Each is refused whole with a record naming it and exit 2; nothing is read or written at
// a name cut short, and a file the user made stays as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/app/batch_run_support.h"

namespace {

using namespace batch_run_support;

class BatchRequests : public BatchCases {};

const std::string kLong = std::string(150, 'n') + std::string(150, 'm');  // 300 characters, one name

TEST_F(BatchRequests, CommandLinesThatCannotBeCarriedOut)
{
    const std::string box = std::string(kBox);
    const std::string ctl = ReadText(kDemoFolder + "fanuc_demo.ctl");
    const std::string logFolder(266, 'l');
    RunCases({
        {"save name cut short",
         {},
         "-X6 " + box + " -O" + kLong + ".dme pocket.nc",
         2,
         {"：" + kLong + ".dme - The file name is too long.\n"}},
        {"NC name cut short",
         {},
         "-X6 " + box + " -Oout.dme " + kLong + ".nc",
         2,
         {"：" + kLong + ".nc - The file name is too long.\n"}},
        {"tool table name cut short",
         {},
         "-X6 " + box + " -T" + kLong + " -Oout.dme pocket.nc",
         2,
         {kLong + " - The file name is too long.\n"}},
        {"unclosed quote after a valid save",
         {},
         "-X6 " + box + " -Oout.dme '-O\"x.dme' pocket.nc",
         2,
         {"：-O\"x.dme - The argument is malformed.\n"}},
        {"save switch without a name",
         {},
         "-X6 " + box + " -Oout.dme -O, pocket.nc",
         2,
         {"：-O, - The argument is malformed.\n"}},
        {"tool table with an unclosed quote",
         {},
         "-X6 " + box + " '-T\"x.ttl' -Oout.dme pocket.nc",
         2,
         {"：-T\"x.ttl - The argument is malformed.\n"}},
        {"work with an unclosed quote",
         {},
         "-X6 '-D\"w.dme' -Oout.dme pocket.nc",
         2,
         {"：-D\"w.dme - The argument is malformed.\n"}},
        // The paint edit that would take the program's name ("P" then "ocket.nc") is no edit: refused.
        {"-X with its NC program taken as an edit",
         {},
         "-X6 " + box + " -Oout.dme -X pocket.nc",
         2,
         {"：-X - The argument is malformed.\n"}},
        {"-K taking the NC program",
         {},
         "-X6 " + box + " -Oout.dme -K pocket.nc",
         2,
         {"：-X6 - There is no NC program to cut.\n"}},
        {"no NC program at all", {}, "-X6 " + box + " -Oout.dme", 2, {"：-X6 - There is no NC program to cut.\n"}},
        {"a work edit beside the run",
         {},
         "-X6 " + box + " -Oout.dme -XR pocket.nc",
         2,
         {"：-X6 - A work edit and a cutting run cannot be asked for together.\n"}},
        {"move pitch too fine",
         {},
         "-X6 " + box + " '-P(0.5,1e-6)' -Oout.dme pocket.nc",
         2,
         {"：-P(0.5,1e-6) - The argument is malformed.\n"}},
        // Taken, the demo's 50 moves would run for hours; nor is the default taken in its place.
        {"move pitch of the settings too fine",
         {{"fine.ini", DemoSettingsWith("Define", "PITCH(MOVE)", "1e-300")}},
         "-X6 " + box + " -Oout.dme pocket.nc",
         2,
         {"fine.ini - Line 18, PITCH(MOVE): the value cannot be used: 1e-300\n"},
         0,
         "-Ifine.ini"},
        {"log folder cut short",
         {{"log.ini", DemoSettingsWith("OUTPUTdata", "Target_LOGdir", logFolder)}},
         "-X6 " + box + " -Oout.dme pocket.nc",
         2,
         {"：Target_LOGdir - The path is too long.\n"},
         0,
         "-Ilog.ini"},
        {"tool table of the settings cut short",
         {{"table.ini", DemoSettingsWith("Table", "TOOL_TABLE", kLong + ".ttl")}},
         "-X6 " + box + " -Oout.dme pocket.nc",
         2,
         {"：TOOL_TABLE - The path is too long.\n"},
         0,
         "-Itable.ini"},
        // Found when the program is selected (no -D): the alarm's line, column and text.
        {"NC alarm of the code check",
         {{"check.ctl", ctl + "CODE CHECK= YES\n"},
          {"points.nc", "%\nO1\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nG00 X10. Y10.. Z5.\nM30\n%\n"}},
         "-X6 -Ccheck.ctl points.nc",
         1,
         {"points.nc(5) - 14th - Double decimal points!\n"}},
    });
}

TEST_F(BatchRequests, MacroLinesThatCannotBeCarriedOut)
{
    // Names of 300 characters and more whose first 255 name a user's file, an NC program that would
    // raise an alarm in its line 5: it is neither replaced nor run. EXEC splits its unquoted line as a
    // command line, as its quoted form.
    const std::string longFolder = std::string(200, 'd') + "/" + std::string(100, 'e');
    const std::string cut = longFolder.substr(0, 255);
    const std::string nearLimit = std::string(246, 'p') + ".nc";
    const std::string overStroke = "%\nO1\nG90 G54 G00 X10. Y10. Z50.\nT1 M6\nG00 X5000.\nM30\n%\n";
    ASSERT_EQ(Run(std::string(kBox) + " -Obox.dme"), 0) << ReadText(folder.File("run.txt"));
    RunCases({
        {"save into a folder cut short",
         {{cut, overStroke}, {"save.mac", "LOAD_WORK box.dme\nSAVE_WORK " + longFolder + "/out.dme\nEXIT\n"}},
         "save.mac",
         2,
         {"：" + longFolder + "/out.dme - The file name is too long.\n"}},
        {"NC program cut short",
         {{"select.mac", "LOAD_WORK box.dme\nSELECT_NCDATA " + longFolder +
                             ".nc\n"
                             "CUT(RESULT) SILENT\nEXIT\n"}},
         "select.mac",
         2,
         {longFolder + ".nc - The file name is too long.\n", "： - No NC data is selected.\n"},
         0,
         "-Iqumbra.ini",
         {"(5) - "}},
        // The name fits, the full path it names in this folder does not.
        {"NC program whose full path is cut short",
         {{nearLimit, overStroke},
          {"near.mac", "LOAD_WORK box.dme\nSELECT_NCDATA " + nearLimit + "\nCUT(RESULT) SILENT\nEXIT\n"}},
         "near.mac",
         2,
         {"：" + nearLimit + " - The file name is too long.\n"},
         0,
         "-Iqumbra.ini",
         {"(5) - "}},
        {"load cut short",
         {{"load.mac", "LOAD_WORK box.dme\nLOAD_WORK \"" + longFolder +
                           ".dme\"\nSAVE_WORK out.dme\n"
                           "EXIT\n"}},
         "load.mac",
         2,
         {longFolder + ".dme - The file name is too long.\n", " - The work was not loaded: it is not saved.\n"}},
        {"programs of EXEC",
         {{"exec.mac",
           "EXEC touch exec_made.txt\nEXEC \"touch\" \"exec made.txt\"\n"
           "EXEC no_such_program x\nEXIT\n"}},
         "exec.mac",
         2,
         {"：no_such_program - The program cannot be started.\n"},
         0,
         "-Iqumbra.ini",
         {},
         {"exec_made.txt", "exec made.txt"}},
        {"image without a display or folder",
         {{"image.mac", "SAVE_IMAGE missing/picture\nEXIT\n"}},
         "image.mac",
         2,
         {"：missing/picture - The image cannot be saved: a silent run has no view.\n"}},
        {"move pitch too fine",
         {{"pitch.mac", "SET_MOVE_PITCH 1e-6\nEXIT\n"}},
         "pitch.mac",
         2,
         {"：pitch.mac(1) SET_MOVE_PITCH 1e-6 - The move pitch is less than 0.001.\n"}},
        {"folder as the macro",
         {{"folder.mac/", ""}},
         "folder.mac",
         2,
         {"：folder.mac - The macro file cannot be read.\n"}},
    });
    EXPECT_EQ(ReadText(folder.File(cut)), overStroke);  // neither replaced nor cut
}

// A log that cannot be written (its folder full, or its name taken) is told on standard error, once,
// with the reason the system gave.
TEST_F(BatchRequests, ALostLogIsToldOnStandardError)
{
    const std::string told = "qumbra: the macro log qumbra.log cannot be written.\n";
    ASSERT_EQ(symlink("/dev/full", folder.File("qumbra.log").c_str()), 0);
    EXPECT_EQ(Run("-X6 " + std::string(kBox) + " -Oout.dme pocket.nc"), 0);
    EXPECT_EQ(ReadText(folder.File("run.txt")),
              "qumbra: the macro log qumbra.log cannot be written (the disk is full).\n");
    EXPECT_TRUE(DoesFileExist(folder.File("out.dme").c_str()));
    std::remove(folder.File("qumbra.log").c_str());
    ASSERT_EQ(mkdir(folder.File("qumbra.log").c_str(), 0700), 0);
    EXPECT_EQ(Run("-X6 " + std::string(kBox) + " -Oout.dme missing.nc"), 2);
    // What failed follows the line about the log: it is said nowhere else.
    EXPECT_EQ(ReadText(folder.File("run.txt")),
              told + "qumbra: " + folder.File("missing.nc") + " - The NC data does not exist.\n" +
                  "qumbra: out.dme - The work is not saved: a step before the save was not done.\n");
}

}  // namespace
