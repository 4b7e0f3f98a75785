// File names typed into the program's file dialogs on a real X display. TypedFileNamesUnderXvfb starts
// this program again under xvfb-run with QUMBRA_TYPED_NAMES_UNDER_XVFB=1; there the program runs in a
// folder of its own, once in Japanese and once in English, and every file dialog of its menus (work save
// and load, NC program, tool table, controller and machine definitions, basic model and vice) is opened
// by its command and answered with keys xdotool types: a bare name, a relative path (down from the
// current folder, or "../" up from the dialog's folder) and an absolute path, each with and without a
// folder chosen before (each language run chooses the other way). The names hold blanks, and a name
// typed without its extension or with it in another case finds its file. Each time the command must
// take exactly the file meant. A folder typed and Enter opens that folder; a missing file is refused
// with a warning that names the path as it was read, and the dialog stays.
// With QUMBRA_FILE_DIALOG_PICTURES set to a folder, a picture of each dialog as typed is saved there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/interpreter_state.h"
#include "platform/ui/message_box.h"
#include "resources/menu_command_ids.h"
#include "simulation/run_state.h"
#include "tests/e2e/dialog_watch.h"
#include "tests/xvfb_rerun.h"
#include "tests/test_waits.h"

namespace {

const char kInnerVariable[] = "QUMBRA_TYPED_NAMES_UNDER_XVFB";

TEST(TypedFileNamesUnderXvfb, EveryFileDialogTakesTypedNamesInBothLanguages)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "TypedFileNamesOnDisplay.Japanese", 1);
    CheckTestsUnderXvfb(kInnerVariable, "TypedFileNamesOnDisplay.English", 1);
}

// --- The inner runs ----------------------------------------------------------------------------------

// One dialog answered with keys. The texts may hold "@" for the root folder of the run (absolute paths).
struct TypedCase {
    const char* what;
    int command;
    char* folder;  // the folder variable the dialog starts in
    int folderSize;
    int preselected;                     // 1: the folder variable names "dialog folder"; 0: empty (the current one)
    std::vector<std::string> steps;      // texts typed, each ended with Enter
    std::string expected;                // the file the command must take ("" when it must take none)
    std::function<std::string()> taken;  // what the command took (UI thread)
    std::string warningNames;            // a warning must name this path (the dialog stays open then)
};

std::string Replace(std::string text, const std::string& root)
{
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + root.size()))
        text.replace(at, 1, root);
    return text;
}

FltkFileDialogState DialogState(int* open)
{
    FltkFileDialogState state{};
    *open = 0;
    OnUiThread([&] { *open = DescribeFltkFileDialog(&state); });
    return state;
}

// Looks of WaitUntil (20 ms apart) within the hang guard.
constexpr int kHangGuardTries = static_cast<int>(test_waits::kHangGuardMs / 20);

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

void RunCase(const TypedCase& c, const std::string& root, int english, std::vector<std::string>* faults)
{
    const std::string label = std::string(english ? "en " : "ja ") + c.what;
    const std::string preset = c.preselected ? root + "/dialog folder" : "";
    OnUiThread([&] { std::snprintf(c.folder, static_cast<size_t>(c.folderSize), "%s", preset.c_str()); });
    std::string before;
    OnUiThread([&] { before = c.taken(); });
    ClearMessageBoxPresets();
    ClearShownMessageBoxes();
    PresetMessageBoxAnswer(IDOK);  // a warning the dialog shows is answered at once
    PostCommand(c.command);
    int open = 0;
    FltkFileDialogState state;
    if (!WaitUntil(
            [&] {
                state = DialogState(&open);
                return open && state.hasFocus;
            },
            kHangGuardTries)) {
        faults->push_back(label + ": the dialog did not open with the keyboard in its name field");
        return;
    }
    const std::string start = c.preselected ? root + "/dialog folder" : root;
    if (state.folder != start) faults->push_back(label + ": the dialog starts in " + state.folder + ", not " + start);
    for (size_t k = 0; k < c.steps.size(); ++k) {
        const std::string text = Replace(c.steps[k], root);
        EXPECT_EQ(Xdotool("key --clearmodifiers ctrl+a"), 0);
        EXPECT_EQ(Xdotool("type --delay 5 -- " + Quoted(text)), 0);
        if (!WaitUntil([&] { return DialogState(&open).name == text; }, kHangGuardTries))
            faults->push_back(label + ": the name field holds \"" + DialogState(&open).name + "\", typed \"" + text +
                              "\"");
        const char* pictures = std::getenv("QUMBRA_FILE_DIALOG_PICTURES");
        if (pictures != nullptr) {
            state = DialogState(&open);
            SaveScreenPart(ScreenRect{state.x, state.y, state.width, state.height},
                           std::string(pictures) + "/" + (english ? "en_" : "ja_") + std::to_string(c.command) + "_" +
                               std::to_string(k) + ".png");
        }
        const std::string folderBefore = DialogState(&open).folder;
        EXPECT_EQ(Xdotool("key Return"), 0);
        // A step before the last names a folder: the dialog opens it and empties the field.
        if (k + 1 < c.steps.size() && !WaitUntil(
                                          [&] {
                                              const FltkFileDialogState now = DialogState(&open);
                                              return open && now.folder != folderBefore && now.name.empty();
                                          },
                                          kHangGuardTries)) {
            faults->push_back(label + ": \"" + text + "\" did not open its folder (shows " + DialogState(&open).folder +
                              ")");
        }
    }
    if (!c.warningNames.empty()) {
        ShownMessageBox box;
        const std::string path = Replace(c.warningNames, root);
        if (!WaitUntil([&] { return CountShownMessageBoxes() > 0; }, kHangGuardTries) ||
            GetShownMessageBox(CountShownMessageBoxes() - 1, &box) != 1 ||
            std::strstr(box.text, path.c_str()) == nullptr)
            faults->push_back(label + ": no warning names " + path);
        DialogState(&open);
        if (open) {
            OnUiThread([] { AnswerFltkChooser(0, nullptr); });
        } else {
            faults->push_back(label + ": the dialog closed on a missing file");
        }
    }
    const std::string expected = c.expected.empty() ? before : Replace(c.expected, root);
    std::string taken;
    if (!WaitUntil(
            [&] {
                DialogState(&open);
                OnUiThread([&] { taken = c.taken(); });
                return !open && taken == expected;
            },
            kHangGuardTries)) {
        faults->push_back(label + ": took \"" + taken + "\", not \"" + expected + "\"" +
                          (open ? " (the dialog is still open in " + DialogState(&open).folder + ")" : ""));
        if (open) OnUiThread([] { AnswerFltkChooser(0, nullptr); });
        WaitUntil([&] { return DialogState(&open), !open; }, kHangGuardTries);
    }
    ClearMessageBoxPresets();
}

// The files of each kind: "<kind> one" in the current folder and in "dialog folder", "<kind> two" in
// "other place".
void MakeFiles(const std::string& root)
{
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    ASSERT_EQ(std::system(("mkdir -p '" + root + "/dialog folder' '" + root + "/other place'").c_str()), 0);
    struct Kind {
        const char* source;
        const char* name;
        const char* extension;
    } kinds[] = {{"demo.ttl", "t", ".ttl"},
                 {"fanuc_demo.ctl", "c", ".ctl"},
                 {"vmc3.mtl", "m", ".mtl"},
                 {"pocket.nc", "p", ".nc"}};
    for (const Kind& k : kinds) {
        for (const char* place : {"", "/dialog folder"}) {
            ASSERT_EQ(std::system(
                          ("cp '" + demo + k.source + "' '" + root + place + "/" + k.name + " one" + k.extension + "'")
                              .c_str()),
                      0);
        }
        ASSERT_EQ(std::system(
                      ("cp '" + demo + k.source + "' '" + root + "/other place/" + k.name + " two" + k.extension + "'")
                          .c_str()),
                  0);
    }
    for (const char* file : {"/cube one.stl", "/dialog folder/cube one.stl", "/other place/cube two.stl"})
        WriteCubeStl(root + file);
}

std::vector<TypedCase> Cases(int english)
{
    // Which forms start with a folder chosen before: the other ones in the other language.
    auto pre = [english](int form) { return (form + english) % 2 == 0 ? 1 : 0; };
    // The three forms of a file "<stem> one" / "<stem> two" with extension: a bare name, a relative path
    // (down from the current folder, or up from the dialog's), an absolute path. typedExtension is what
    // is typed after the stem.
    struct Form {
        std::string typed;
        std::string file;
    };
    auto forms = [&](const std::string& stem, const std::string& typedExtension, const std::string& extension) {
        std::vector<Form> f;
        f.push_back({stem + " one" + typedExtension, (pre(0) ? "@/dialog folder/" : "@/") + stem + " one" + extension});
        f.push_back({(pre(1) ? "../other place/" : "other place/") + stem + " two" + typedExtension,
                     "@/other place/" + stem + " two" + extension});
        f.push_back({"@/other place/" + stem + " two" + typedExtension, "@/other place/" + stem + " two" + extension});
        return f;
    };
    std::vector<TypedCase> cases;
    auto add = [&](const char* what, int command, char* folder, int size, const std::vector<Form>& f,
                   std::function<std::string()> taken) {
        for (int k = 0; k < 3; ++k) {
            cases.push_back({what,
                             command,
                             folder,
                             size,
                             pre(k),
                             {f[static_cast<size_t>(k)].typed},
                             f[static_cast<size_t>(k)].file,
                             taken,
                             ""});
        }
    };
    const std::string wExt = ".DME";
    // The saves write the works the loads then read: with the group's extension added to the name.
    std::vector<Form> saves = forms("w", "", wExt);
    // A work saved in the current folder by the bare name: the absolute form writes "w three".
    saves[2] = {"@/dialog folder/w three", "@/dialog folder/w three.DME"};
    add("work save", IDM_SAVE_WORK, g_DmeFolder, sizeof g_DmeFolder, saves, [] {
        // The name the command took, once its file is written.
        std::FILE* written = std::fopen(g_WorkSavePath, "rb");
        if (written == nullptr) return std::string("(not written) ") + g_WorkSavePath;
        std::fclose(written);
        return std::string(g_WorkSavePath);
    });
    std::vector<Form> loads = forms("w", ".dme", wExt);  // the extension typed in another case
    loads[2] = {"@/dialog folder/w three", "@/dialog folder/w three.DME"};
    add("work load", IDM_LOAD_WORK, g_DmeFolder, sizeof g_DmeFolder, loads, [] { return std::string(g_WorkFilePath); });
    add("NC program", IDM_SELECT_NC_DATA, g_NcFolder, sizeof g_NcFolder, forms("p", "", ".nc"),
        [] { return std::string(g_NcFilePath); });
    add("tool table", IDM_TOOL_TABLE_FILE, g_TtlFolder, sizeof g_TtlFolder, forms("t", ".ttl", ".ttl"),
        [] { return std::string(g_ToolTableFilePath); });
    add("controller", IDM_CONTROLLER_FILE, g_CtlFolder, sizeof g_CtlFolder, forms("c", ".CTL", ".ctl"),
        [] { return std::string(g_ControllerFilePath); });
    add("machine", IDM_MACHINE_FILE, g_MtlFolder, sizeof g_MtlFolder, forms("m", "", ".mtl"),
        [] { return std::string(g_MachineFilePath); });
    add("basic model", IDM_BASIC_MODEL, g_DmeFolder, sizeof g_DmeFolder, forms("cube", ".stl", ".stl"),
        [] { return std::string(g_BasicModelPath); });
    add("vice", IDM_LOAD_VICE_MODEL, g_DmeFolder, sizeof g_DmeFolder, forms("cube", "", ".stl"),
        [] { return std::string(g_ViceModelFiles[0]); });
    // A folder typed and Enter opens it; the name typed then is read there.
    cases.push_back({"NC program in a typed folder",
                     IDM_SELECT_NC_DATA,
                     g_NcFolder,
                     sizeof g_NcFolder,
                     0,
                     {"other place", "p two"},
                     "@/other place/p two.nc",
                     [] { return std::string(g_NcFilePath); },
                     ""});
    // A missing file: the warning names the path as read, the dialog stays, Cancel leaves all.
    cases.push_back({"missing NC program",
                     IDM_SELECT_NC_DATA,
                     g_NcFolder,
                     sizeof g_NcFolder,
                     1,
                     {"../other place/p three"},
                     "",
                     [] { return std::string(g_NcFilePath); },
                     "@/other place/p three"});
    return cases;
}

void TypeIntoEveryFileDialog(int english)
{
    TempFolder folder;
    const std::string root = folder.path;
    const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
    for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"})
        ASSERT_EQ(std::system(("cp '" + demo + name + "' '" + root + "/'").c_str()), 0);
    if (english) {
        ASSERT_EQ(std::system(
                      ("cp '" + std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes' '" + root + "/'").c_str()),
                  0);
    }
    MakeFiles(root);
    InFolder inside(root);
    std::vector<std::string> faults;
    const int exitCode = RunProgramWatching([&] {
        for (const TypedCase& c : Cases(english)) {
            RunCase(c, root, english, &faults);
            // A fault that repeats in every dialog is told by the first few.
            if (faults.size() >= 4) {
                faults.push_back("the remaining dialogs were not tried");
                break;
            }
        }
    });
    EXPECT_EQ(exitCode, 0);
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

TEST(TypedFileNamesOnDisplay, Japanese)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (TypedFileNamesUnderXvfb starts it)";
    TypeIntoEveryFileDialog(0);
}

TEST(TypedFileNamesOnDisplay, English)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (TypedFileNamesUnderXvfb starts it)";
    TypeIntoEveryFileDialog(1);
}

}  // namespace
