// The program's file dialogs driven with the keys and the list on a real X display, as a user meets
// them. FileDialogKeysUnderXvfb starts this program again under xvfb-run with
// QUMBRA_FILE_DIALOG_KEYS_UNDER_XVFB=1; there the program runs in a folder of its own and xdotool:
// - in the work save dialog types a name, goes into the list with Shift+Tab, highlights a folder with
//   the arrow keys and presses Enter: the folder opens and the name is saved there;
// - in the NC dialog opens a folder and comes back with Enter on highlighted lines, and takes a
//   highlighted file with Enter whatever the name field holds; a picked name that begins with a blank
//   is taken as it is, by Enter in the list and by Enter in the name field;
// - saves a work as "out" beside "out.dme": the dialog asks before replacing that file and writes no
//   second one; the work load dialog with its group of all work kinds finds "solo.stl" for "solo";
// - opens a folder the program may not read: the list offers "../" and says the folder cannot be read,
//   and a name typed there is refused with that reason;
// - loads a work file with a negative node count: "Data Destroyed!" with the caption "Data error".
// With QUMBRA_WINDOW_PICTURES set to a folder, pictures of the dialogs are saved there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/interpreter_state.h"
#include "platform/ui/message_box.h"
#include "resources/menu_command_ids.h"
#include "simulation/run_state.h"
#include "tests/e2e/dialog_watch.h"
#include "tests/without_file_access_override.h"
#include "tests/xvfb_rerun.h"

namespace {

const char kInnerVariable[] = "QUMBRA_FILE_DIALOG_KEYS_UNDER_XVFB";

TEST(FileDialogKeysUnderXvfb, ListKeysNamesAndFoldersAsAUserMeetsThem)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "FileDialogKeysOnDisplay.*", 1);
}

// --- The inner run -----------------------------------------------------------------------------------

FltkFileDialogState DialogState(int* open)
{
    FltkFileDialogState state{};
    *open = 0;
    OnUiThread([&] { *open = DescribeFltkFileDialog(&state); });
    return state;
}

FltkFileDialogState DialogState()
{
    int open = 0;
    return DialogState(&open);
}

int IsDialogOpen()
{
    int open = 0;
    DialogState(&open);
    return open;
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void Picture(const std::string& name)
{
    const char* pictures = std::getenv("QUMBRA_WINDOW_PICTURES");
    if (pictures == nullptr) return;
    const FltkFileDialogState state = DialogState();
    SaveScreenPart(ScreenRect{state.x, state.y, state.width, state.height},
                   std::string(pictures) + "/file_dialog_" + name + ".png");
}

// Opens a file dialog by its command; 1 once it shows with the keyboard in its name field.
int OpenDialog(int command)
{
    PostCommand(command);
    return WaitUntil([] {
        int open = 0;
        const FltkFileDialogState state = DialogState(&open);
        return open && state.hasFocus;
    });
}

// Types text into the name field in place of what it holds.
void TypeName(const std::string& text)
{
    Xdotool("key --clearmodifiers ctrl+a");
    Xdotool("type --delay 5 -- " + Quoted(text));
    WaitUntil([&] { return DialogState().name == text; });
}

// Shift+Tab into the list (unless it has the keyboard), then Down, and Up, until line is highlighted;
// 1 when it is.
int HighlightInList(const std::string& line)
{
    if (!DialogState().listHasFocus) {
        Xdotool("key shift+Tab");
        WaitUntil([] { return DialogState().listHasFocus; });
    }
    for (const char* key : {"Down", "Up"}) {
        for (int i = 0; i < 40; ++i) {
            const std::string before = DialogState().highlighted;
            if (before == line) return 1;
            Xdotool(std::string("key ") + key);
            // At the end of the list the key changes nothing.
            if (!WaitUntil([&] { return DialogState().highlighted != before; }, 100)) break;
        }
    }
    return DialogState().highlighted == line;
}

// Cancels the open dialog and waits until it went.
void CancelDialog()
{
    if (!IsDialogOpen()) return;
    OnUiThread([] { AnswerFltkChooser(0, nullptr); });
    WaitUntil([] { return !IsDialogOpen(); });
}

std::string LastBoxText(std::string* caption)
{
    std::string text;
    OnUiThread([&] {
        ShownMessageBox box{};
        if (CountShownMessageBoxes() > 0 && GetShownMessageBox(CountShownMessageBoxes() - 1, &box) == 1) {
            text = box.text;
            if (caption != nullptr) *caption = box.caption;
        }
    });
    return text;
}

int CountBoxes()
{
    int count = 0;
    OnUiThread([&] { count = CountShownMessageBoxes(); });
    return count;
}

std::string Taken(const char* what)
{
    std::string taken;
    OnUiThread([&] {
        if (std::strcmp(what, "nc") == 0) taken = g_NcFilePath;
        if (std::strcmp(what, "save") == 0) taken = g_WorkSavePath;
        if (std::strcmp(what, "work") == 0) taken = g_WorkFilePath;
    });
    return taken;
}

// A saved work with its first node count made negative (the 32-bit counts follow the 12-byte header
// text and the twelve doubles of the placement).
void WriteNegativeNodeCount(const std::string& from, const std::string& to)
{
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(from.c_str(), &bytes), 1);
    ASSERT_GT(bytes.size(), 120u);
    const int32_t negative = -5;
    std::memcpy(&bytes[12 + 96], &negative, sizeof negative);
    FILE* f = std::fopen(to.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(FileDialogKeysOnDisplay, ListKeysNamesAndFolders)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (FileDialogKeysUnderXvfb starts it)";
    TempFolder folder;
    const std::string root = folder.path;
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    for (const char* name : {"demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"})
        ASSERT_EQ(std::system(("cp '" + demo + name + "' '" + root + "/'").c_str()), 0);
    std::string ini;
    ASSERT_EQ(ReadWholeFile((demo + "qumbra.ini").c_str(), &ini), 1);
    const size_t dme = ini.find("[DMEdata]\n");
    ASSERT_NE(dme, std::string::npos);
    ini.insert(dme + 10, "STL SELECT=OFF\n");
    folder.Write("qumbra.ini", ini);
    ASSERT_EQ(std::system(("mkdir -p '" + root + "/sub' '" + root + "/locked'").c_str()), 0);
    ASSERT_EQ(std::system(("cp '" + demo + "pocket.nc' '" + root + "/ lead.nc'").c_str()), 0);
    ASSERT_EQ(std::system(("cp '" + demo + "pocket.nc' '" + root + "/locked/x.nc'").c_str()), 0);
    WriteCubeStl(root + "/solo.stl");
    // The folder is made readable again before the test's folder is removed, whatever happens.
    struct ReadableAgain {
        std::string folder;
        ~ReadableAgain() { chmod(folder.c_str(), 0755); }
    } readableAgain{root + "/locked"};
    ASSERT_EQ(chmod((root + "/locked").c_str(), 0), 0);
    InFolder inside(root);
    std::vector<std::string> faults;
    auto fault = [&](const std::string& what) { faults.push_back(what); };
    int exitCode = 0;
    {
        WithoutFileAccessOverride asAUser;  // the program's thread is this one
        exitCode = RunProgramWatching([&] {
            // Save Work: a name typed, Shift+Tab, Down to "sub/", Enter opens it; Enter then saves there.
            if (!OpenDialog(IDM_SAVE_WORK)) return fault("the save dialog did not open");
            TypeName("w4");
            if (!HighlightInList("sub/")) fault("the arrow keys never highlighted sub/");
            Picture("save_sub_highlighted");
            Xdotool("key Return");
            if (!WaitUntil([&] { return DialogState().folder == root + "/sub"; }))
                fault("Enter on the highlighted sub/ did not open it (shows " + DialogState().folder + ")");
            if (DialogState().name != "w4") fault("the name field lost \"w4\": " + DialogState().name);
            Xdotool("key Return");
            if (!WaitUntil([&] { return !IsDialogOpen() && DoesFileExist((root + "/sub/w4.DME").c_str()); }))
                fault("w4 was not saved in sub/ (took " + Taken("save") + ")");
            if (DoesFileExist((root + "/w4.DME").c_str())) fault("w4.DME was written in the folder shown first");
            CancelDialog();

            // NC data: Enter on a highlighted folder opens it and on "../" comes back, whatever the
            // field holds; Enter on the highlighted " lead.nc" takes that file, its blank kept.
            if (!OpenDialog(IDM_SELECT_NC_DATA)) return fault("the NC dialog did not open");
            TypeName("nothing");
            if (!HighlightInList("sub/")) fault("the arrow keys never highlighted sub/ in the NC dialog");
            Xdotool("key Return");
            if (!WaitUntil([&] { return DialogState().folder == root + "/sub"; }))
                fault("Enter on sub/ in the NC dialog did not open it");
            if (!IsDialogOpen()) fault("Enter on a folder ended the NC dialog");
            if (!HighlightInList("../")) fault("no ../ to highlight in sub/");
            Xdotool("key Return");
            if (!WaitUntil([&] { return DialogState().folder == root; })) fault("Enter on ../ did not go up");
            if (!HighlightInList(" lead.nc")) fault("the arrow keys never highlighted \" lead.nc\"");
            Picture("nc_lead_highlighted");
            Xdotool("key Return");
            if (!WaitUntil([&] { return !IsDialogOpen() && Taken("nc") == root + "/ lead.nc"; }))
                fault("Enter on \" lead.nc\" took \"" + Taken("nc") + "\"");
            CancelDialog();
            OnUiThread([] { g_NcFilePath[0] = '\0'; });

            // The same name picked, then Tab to the name field and Enter (the OK of the field).
            if (!OpenDialog(IDM_SELECT_NC_DATA)) return fault("the NC dialog did not open again");
            if (!HighlightInList(" lead.nc")) fault("\" lead.nc\" not highlighted the second time");
            if (DialogState().name != " lead.nc") fault("the pick put \"" + DialogState().name + "\" in the field");
            Xdotool("key Tab");
            Xdotool("key Return");
            if (!WaitUntil([&] { return !IsDialogOpen() && Taken("nc") == root + "/ lead.nc"; }))
                fault("the picked \" lead.nc\" with Enter in the field took \"" + Taken("nc") + "\"");
            CancelDialog();

            // "out" beside "out.dme": the question comes, No keeps the dialog, Yes replaces out.dme.
            if (!OpenDialog(IDM_SAVE_WORK)) return fault("the save dialog did not open for out");
            TypeName(root + "/out.dme");
            Xdotool("key Return");
            WaitUntil([&] { return !IsDialogOpen() && DoesFileExist((root + "/out.dme").c_str()); });
            struct stat before {};
            stat((root + "/out.dme").c_str(), &before);
            const int boxes = CountBoxes();
            OnUiThread([] { PresetMessageBoxAnswer(IDNO); });
            if (!OpenDialog(IDM_SAVE_WORK)) return fault("the save dialog did not open for out again");
            TypeName("out");
            Xdotool("key Return");
            std::string caption;
            if (!WaitUntil([&] { return CountBoxes() > boxes; }))
                fault("typing out beside out.dme asked nothing");
            else if (LastBoxText(&caption).find("already exists") == std::string::npos &&
                     LastBoxText(&caption).find("既に存在") == std::string::npos)
                fault("the box after out was: " + LastBoxText(&caption));
            if (!IsDialogOpen()) fault("No to the question ended the save dialog");
            OnUiThread([] { PresetMessageBoxAnswer(IDYES); });
            Xdotool("key Return");
            if (!WaitUntil([&] { return !IsDialogOpen() && Taken("save") == root + "/out.dme"; }))
                fault("Yes saved \"" + Taken("save") + "\", not out.dme");
            if (DoesFileExist((root + "/out.DME").c_str())) fault("a second file out.DME was written");
            CancelDialog();

            // The load dialog shows the group of all work kinds: "solo" finds solo.stl.
            if (!OpenDialog(IDM_LOAD_WORK)) return fault("the load dialog did not open");
            TypeName("solo");
            Xdotool("key Return");
            if (!WaitUntil([&] { return !IsDialogOpen() && Taken("work") == root + "/solo.stl"; }))
                fault("solo loaded \"" + Taken("work") + "\", not solo.stl");
            CancelDialog();

            // A folder the program may not read: "../" stays, the list says why it is empty, and a
            // name typed there is refused with that reason.
            if (!OpenDialog(IDM_SELECT_NC_DATA)) return fault("the NC dialog did not open for locked");
            TypeName("locked");
            Xdotool("key Return");
            if (!WaitUntil([&] { return DialogState().folder == root + "/locked"; })) fault("locked did not open");
            FltkFileDialogState locked = DialogState();
            if (locked.listCount != 1 || locked.firstLine != "../")
                fault("the unreadable folder lists " + std::to_string(locked.listCount) + " lines, first \"" +
                      locked.firstLine + "\"");
            if (locked.listNote.empty()) fault("the unreadable folder's list says nothing");
            Picture("unreadable_folder");
            const int boxesBefore = CountBoxes();
            OnUiThread([] { PresetMessageBoxAnswer(IDOK); });
            TypeName("x.nc");
            Xdotool("key Return");
            if (!WaitUntil([&] { return CountBoxes() > boxesBefore; })) {
                fault("x.nc in the unreadable folder gave no box");
            } else {
                const std::string text = LastBoxText(&caption);
                if (text.find("cannot be read") == std::string::npos &&
                    text.find("読み取れません") == std::string::npos)
                    fault("x.nc in the unreadable folder said: " + text);
                if (text.find(root + "/locked") == std::string::npos) fault("the box does not name the folder");
            }
            if (!IsDialogOpen()) fault("the dialog closed on the unreadable folder");
            CancelDialog();

            // A work file with a negative node count.
            WriteNegativeNodeCount(root + "/out.dme", root + "/negative.dme");
            const int boxesBeforeLoad = CountBoxes();
            OnUiThread([] { PresetMessageBoxAnswer(IDOK); });
            if (!OpenDialog(IDM_LOAD_WORK)) return fault("the load dialog did not open for negative.dme");
            TypeName("negative.dme");
            Xdotool("key Return");
            if (!WaitUntil([&] { return !IsDialogOpen() && CountBoxes() > boxesBeforeLoad; })) {
                fault("negative.dme gave no box");
            } else {
                const std::string text = LastBoxText(&caption);
                if (caption != "Data error" || text.rfind("Data Destroyed!", 0) != 0)
                    fault("negative.dme said \"" + text + "\" / \"" + caption + "\"");
            }
            OnUiThread([] { ClearMessageBoxPresets(); });
        });
    }
    EXPECT_EQ(exitCode, 0);
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

}  // namespace
