// Names as batch runs get them, end to end through the real program with the English message file: one
// program argument is one argument whatever it holds (blanks, double quotes, a switch's text), so that a
// name can never steer the run; a blank a script left behind a switch is no part of the name; a name
// holding a line feed keeps its record on one line; and what cannot be done is said with its reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/batch_run_support.h"

namespace {

using namespace batch_run_support;

class BatchNames : public BatchCases {};

TEST_F(BatchNames, OneArgumentIsOneArgumentWhateverItHolds)
{
    const std::string box = kBox;
    const std::string pocket = ReadText(kDemoFolder + "pocket.nc");
    RunCases({
        // A file name that reads like a name and a switch: no switch is read in it; as a name it is a
        // work by its extension, a second one beside the -D work.
        {"a name and a switch in one argument",
         {},
         "-X6 " + box + " '\"pocket.nc\" -Ovictim.dme'",
         2,
         {"：\"pocket.nc\" -Ovictim.dme - This is given a second time: a line gives it once.\n"}},
        {"an NC name and a switch in one argument",
         {},
         "-X6 " + box + " '\"pocket.nc\" -Ovictim.dme.nc'",
         2,
         {"：" + folder.File("\"pocket.nc\" -Ovictim.dme.nc") + " - The NC data does not exist.\n"}},
        {"an existing name with double quotes and blanks",
         {{"\"Part A\" rev 2.nc", pocket}},
         "-X6 " + box + " -Oout.dme '\"Part A\" rev 2.nc'",
         0,
         {},
         1},
        {"a switch and another in one argument",
         {},
         "-X6 " + box + " '-X6 -Ovictim.dme' pocket.nc",
         2,
         {"：-X6 -Ovictim.dme - The argument is malformed.\n"}},
        {"a quoted save name and another switch in one argument",
         {},
         "-X6 " + box + " '-O\"out.dme\" -Ovictim.dme' pocket.nc",
         2,
         {"：-O\"out.dme\" -Ovictim.dme - The argument is malformed.\n"}},
        {"a switch glued to another",
         {},
         "-X6-Ovictim.dme " + box + " pocket.nc",
         2,
         {"：-X6-Ovictim.dme - The argument is malformed.\n"}},
        // The blank a script leaves behind a switch's name: the file is out.dme, not "out.dme .DME".
        {"a blank after the save name", {}, "-X6 " + box + " '-Oout.dme ' pocket.nc", 0, {}, 1},
        // A macro named with a blank is a macro, not an NC program.
        {"a macro with a blank in its name",
         {{"my job.mac", "SELECT_NCDATA pocket.nc\nCUT(RESULT) SILENT\nSAVE_WORK out.dme\nEXIT\n"}},
         box + " 'my job.mac'",
         0,
         {},
         1},
        // A line feed in a name would split its record: each record stays one line of the log.
        {"a line feed in the NC name",
         {{"new\nline.nc", pocket}},
         "-X6 " + box + " -Oout.dme 'new\nline.nc'",
         0,
         {},
         1},
        {"a line feed in a missing NC name",
         {},
         "-X6 " + box + " -Oout.dme 'gone\nname.nc'",
         2,
         {"gone?name.nc - The NC data does not exist.\n"}},
        // A silent run draws no view: the image cannot be taken, and the record says so.
        {"an image in a silent run",
         {{"image.mac", "SELECT_NCDATA pocket.nc\nSAVE_IMAGE picture\nEXIT\n"}},
         "-X6 " + box + " image.mac",
         2,
         {"：picture - The image cannot be saved: a silent run has no view.\n"}},
    });
}

// A backslash in a name is read as a folder separator (as files written for another system name them), and
// every record names the file as the program took it, with "/": the user sees which file was read or
// written, and no record names a file the program did not touch.
TEST_F(BatchNames, ABackslashIsAFolderSeparatorAndRecordsNameThePathAsTaken)
{
    const std::string box = kBox;
    const std::string pocket = ReadText(kDemoFolder + "pocket.nc");
    RunCases({
        {"a save into a folder",
         {{"a/note.txt", ""}},
         "-X6 " + box + " '-Oa\\b.dme' pocket.nc",
         0,
         {},
         0,
         "-Iqumbra.ini",
         {"\\"}},
        {"a program in a folder",
         {{"c/d.nc", pocket}},
         "-X6 " + box + " -Oout.dme 'c\\d.nc'",
         0,
         {"：" + folder.File("c/d.nc") + "\n"},
         1},
        {"a missing program in a folder",
         {},
         "-X6 " + box + " -Oout.dme 'c\\e.nc'",
         2,
         {"：" + folder.File("c/e.nc") + " - The NC data does not exist.\n"}},
        {"a missing work of a macro",
         {{"job.mac", "LOAD_WORK c\\w.dme\nEXIT\n"}},
         "-X6 job.mac",
         2,
         {"：" + folder.File("c/w.dme") + " - The Work data does not exist.\n"}},
        {"a missing tool table of the settings",
         {{"case.ini", DemoSettingsWith("Table", "TOOL_TABLE", "c\\none.ttl")}},
         "-X6 " + box + " -Oout.dme pocket.nc",
         2,
         {"：" + folder.File("c/none.ttl") + " - The tool table cannot be read.\n"},
         0,
         "-Icase.ini"},
    });
    // The work went into the folder (the folder's own names, compared above, hold no "a\\b.dme").
    EXPECT_NE(ReadText(folder.File("a/b.dme")), "");
}

}  // namespace
