// The macro keywords and their handlers: a trimmed macro line sent to the frame as the menu command,
// key or window command a user would give. Values a line sets that the frame reads (pitches, checks,
// the basic model) are set on the UI thread.
#include "app/macro_keywords.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/difference_paint_command.h"
#include "app/frame_window.h"
#include "app/macro_arguments.h"
#include "app/macro_language.h"
#include "app/macro_log.h"
#include "app/macro_state.h"
#include "app/pitch_dialogs.h"
#include "app/request_outcome.h"
#include "app/run_control.h"
#include "app/startup_checks.h"
#include "app/work_load.h"
#include "app/work_save_commands.h"
#include "app/work_steps.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/token_readers.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/os/termination.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "resources/menu_command_ids.h"
#include "simulation/run_state.h"
#include "simulation/simulation_thread.h"
#include "work_model/work_creation.h"
#include "work_model/work_state.h"

namespace {

// 1 when text begins with the first count characters of word, compared without regard to case.
int StartsOverNoCase(const char* text, const char* word, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const unsigned char a = static_cast<unsigned char>(text[i]);
        const unsigned char b = static_cast<unsigned char>(word[i]);
        if (a == '\0' || std::toupper(a) != std::toupper(b)) return 0;
    }
    return 1;
}

// Goes on the moment the frame has wound the run down (none started: at once).
void WaitForRun() { WaitUntilRunWoundDown(); }

// The argument at column of line as the line writes it, without blanks and quotes around it.
std::string ArgumentAsWritten(const char* line, size_t column)
{
    std::string name = line + column + std::strspn(line + column, " \t\"");
    if (!name.empty() && name.back() == '"') name.pop_back();
    return name;
}

// A file argument that does not fit the path it is meant for: the step is not done, and the record
// names the argument as the line writes it.
void ReportLongArgument(const char* line, size_t column)
{
    ReportNameTooLong(g_MainWindow, ArgumentAsWritten(line, column).c_str());
}

// Copies the argument file of line (at column) into target (size bytes): 1, or 0 when it does not fit
// (reported).
int CopyArgument(const char* line, size_t column, const char* file, char* target, int size)
{
    if (CopyPath(file, target, size)) return 1;
    ReportLongArgument(line, column);
    return 0;
}

// The file argument at column of line into out (size bytes): 1 when there is one; 0 when there is none
// or it cannot be used (the line is refused: the macro stops after it); -1 when it does not fit out
// whole (reported; out unchanged).
int TakeArgument(const char* line, size_t column, char* out, int size, const char** after = nullptr)
{
    const int fault = ReadMacroFileArgument(line, column, out, size, after);
    if (fault == MACRO_ARGUMENT_TAKEN) return 1;
    if (fault != MACRO_ARGUMENT_TOO_LONG) {
        RefuseMacroArgument(line, fault);
        return 0;
    }
    ReportLongArgument(line, column);
    return -1;
}

// Runs f on the UI thread, which owns what it changes (directly when no event core runs).
template <class F>
void OnUiThread(F f)
{
    auto call = [](void* context) -> intptr_t {
        (*static_cast<F*>(context))();
        return 1;
    };
    if (RunOnUiThread(call, &f) == 0) f();
}

// Sends the frame a menu command as the line being carried out. A command the frame refuses while a run
// goes on (one the macro did not start and wait for) refuses the line: a step not done, the macro stops.
intptr_t Send(int command, intptr_t argument = 0)
{
    int refused = 0;
    OnUiThread([&] { refused = IsCommandRefusedDuringRun(command); });
    if (refused) {
        char line[MACRO_LINE_SIZE];
        CopyMacroLine(line, sizeof line);
        RefuseMacroLine(line, "Not available while cutting.", "切削中は実行できません");
        return 0;
    }
    return SendUiMessage(g_MainWindow, WM_COMMAND, static_cast<uintptr_t>(command), argument);
}

// The frame is minimised (or the command line asked for a minimised start before it showed).
int FrameMinimised()
{
    int iconic = 0;
    OnUiThread([&] { iconic = g_MainWindowIconic || (g_MainWindow != nullptr && IsUiWindowMinimised(g_MainWindow)); });
    return iconic;
}

// The status bar redrawn on the UI thread (it reads the run's values), unless the frame is minimised.
void RefreshStatusBar()
{
    OnUiThread([] {
        if (!g_MainWindowIconic && !(g_MainWindow != nullptr && IsUiWindowMinimised(g_MainWindow))) UpdateStatusBar();
    });
}

// What earlier steps of the macro could not do. The steps that build on them are refused with a record
// rather than acting on something else under the names the macro gave (the run's outcome is then 2):
// - a LOAD_WORK that did not load (the work before it, or none, stays), or whose name did not fit: the
//   cuts, saves and difference paintings, until a LOAD_WORK loads;
// - a LOAD_TTL, LOAD_CTL or LOAD_MTL whose file cannot be used (or whose name did not fit): the cuts,
//   until that kind of file loads;
// - a cut refused so: the saves after it, until a LOAD_WORK loads or a cut is carried out.
// The names are kept as the lines wrote them (a name that did not fit too). Macro thread.
struct MacroFailures {
    char work[MACRO_LINE_SIZE];            // the work file a LOAD_WORK did not load; "" none
    char definitions[3][MACRO_LINE_SIZE];  // by DefinitionFileKind: the file not usable; "" none
    int cutRefused;                        // 1 after a refused cut
};
MacroFailures s_Failures;

int RefusedWithoutWork(const char* english, const char* japanese)
{
    if (s_Failures.work[0] == '\0') return 0;
    ReportFailedRequest(g_MainWindow, s_Failures.work, english, japanese);
    return 1;
}

// A cut refused for a work or a definition file that did not load; 1 when refused.
int RefusedCut()
{
    if (RefusedWithoutWork("The work was not loaded: the cutting is not carried out.",
                           "被切削材が読み込まれていないため切削しません")) {
        return 1;
    }
    for (const char* path : s_Failures.definitions) {
        if (path[0] == '\0') continue;
        ReportFailedRequest(g_MainWindow, path, "The definition file was not read: the cutting is not carried out.",
                            "定義ファイルが読み込まれていないため切削しません");
        return 1;
    }
    int unnamed = 0;
    OnUiThread([&] { unnamed = RefuseRunWithoutDefinitions(); });
    return unnamed;
}

// 1 when the last cut of the macro wrote its record and alarms to the macro log (a batch or minimised
// cut): the lines a stop after it leaves undone are told there too.
int s_CutToLog = 0;

// CUT(REAL), CUT(SKIP), CUT(RESULT): a run in the given command-line run mode, waited for. A minimised
// frame cuts as a quiet batch run (alarms into the macro log); the flags are put back as they were. In
// a batch run (-X5 with the macro) the alarms go to the macro log as well. A cut that could not start
// (no NC program, a definition file that did not load) or that ended on an alarm before its first move
// leaves no cut result: the saves after it are refused.
void Cut(int command, int runMode)
{
    s_Failures.cutRefused = RefusedCut();
    if (s_Failures.cutRefused) return;
    if (g_CmdBatchRun && runMode < 5) runMode = 5;
    int started = 0;
    s_CutToLog = runMode >= 5;
    if (FrameMinimised()) {
        s_CutToLog = 1;
        // The frame reads these flags while the run goes: they change on its thread only.
        int interference = 0, results = 0, silent = 0;
        OnUiThread([&] {
            interference = g_CmdQuietInterference;
            results = g_CmdQuietResults;
            silent = g_SilentMode;
            g_CmdQuietInterference = g_CmdQuietResults = g_SilentMode = 1;
        });
        g_CmdRunMode = 6;
        started = Send(RUN_COMMAND_RESULT) == 1;
        OnUiThread([&] {
            g_CmdQuietInterference = interference;
            g_CmdQuietResults = results;
            g_SilentMode = silent;
        });
    } else {
        g_CmdRunMode = runMode;
        started = Send(command) == 1;
    }
    WaitForRun();
    CloseMacroLog();  // ends the run's record
    s_Failures.cutRefused = !started || g_RunAlarmBeforeFirstMove;
    // Step snapshots the run could not save (its record names them) are saves not done.
    if (started && GetUnsavedSnapshotCount() > 0) NoteRequestOutcome(OUTCOME_FAILED);
}

// LOAD_TTL, LOAD_CTL, LOAD_MTL: the reload (its command reports a file it could not read back, and the
// macro reports it rather than the change watch), then the checks the start-up gives the same file. A
// file that cannot be used is a step not done, and the cuts wait for that kind of file to load.
void LoadDefinitionFile(int command, int kind, const char* path)
{
    const int missing = Send(command, 1) == 1;
    int usable = 0;
    OnUiThread([&] { usable = CheckLoadedDefinitionFile(kind, missing); });
    char* failed = s_Failures.definitions[kind];
    std::snprintf(failed, sizeof s_Failures.definitions[kind], "%s", usable ? "" : path);
}

int EndsWithNoCase(const char* text, const char* suffix)
{
    const size_t n = std::strlen(text), m = std::strlen(suffix);
    if (n < m) return 0;
    for (size_t i = 0; i < m; ++i) {
        const int a = std::toupper(static_cast<unsigned char>(text[n - m + i]));
        if (a != std::toupper(static_cast<unsigned char>(suffix[i]))) return 0;
    }
    return 1;
}

int EqualsNoCase(const char* text, const char* word)
{
    return std::strlen(text) == std::strlen(word) && EndsWithNoCase(text, word);
}

// The save kind of a SAVE_WORK name (size bytes; after: the text behind the argument): 1 ".DME" (the
// extension appended when the name has none of the work kinds), 2 STL text, 3 ",b" binary, 4 ",b2" binary
// big-endian; 0 when the name with ".DME" does not fit, -1 when a work name carries another option. A
// ",b" or ",b2" written inside the name is cut from it.
int TakeSaveKind(char* name, int size, const char* after)
{
    // A work name with an option after a comma that is none of ",b" and ",b2" ("x.stl,z") is no name
    // to take as it stands: ".DME" would be added to it.
    if (const char* comma = std::strrchr(name, ',')) {
        const std::string before(name, static_cast<size_t>(comma - name));
        int work = 0;
        for (const char* extension : {".DME", ".DMF", ".DMEZ", ".DMFZ", ".STL"})
            work |= EndsWithNoCase(before.c_str(), extension);
        const int option =
            EndsWithNoCase(before.c_str(), ".STL") && (EqualsNoCase(comma, ",b") || EqualsNoCase(comma, ",b2"));
        if (work && !option) return -1;
    }
    const char* kept[] = {".DME", ".DMF", ".DMEZ", ".DMFZ", ".STL", ",b2", ",b"};
    int known = 0;
    for (const char* suffix : kept) known |= EndsWithNoCase(name, suffix);
    known |= IsDevicePath(name);  // a device is taken as given
    g_WorkSaveExtensionAdded = !known;
    if (!known) {
        if (std::strlen(name) + 4 >= static_cast<size_t>(size)) return 0;
        std::strcat(name, ".DME");
    }
    if (EndsWithNoCase(name, ".STL")) {
        if (after[0] == ',' && (after[1] == 'b' || after[1] == 'B')) return after[2] == '2' ? 4 : 3;
        return 2;
    }
    const struct {
        const char* suffix;
        int kind;
    } options[] = {{".STL,b2", 4}, {".STL,b", 3}};
    for (const auto& option : options) {
        if (!EndsWithNoCase(name, option.suffix)) continue;
        name[std::strlen(name) - std::strlen(option.suffix) + 4] = '\0';
        return option.kind;
    }
    return 1;
}

// The numbers a pitch line gives after its keyword (at column the line's end, a blank, a tab or the
// list's "(": the keyword is a whole word, so "SET_WORK_PITCH25" is no pitch line): blanks skipped, then
// count numbers (at least one) separated by ",", each read whole and none missing. Returns how many
// were written, or 0 when there is none, one cannot be read or is missing ("0.5,") or other text
// follows; that line is a step not done (reported).
int TakePitchNumbers(const char* line, size_t column, double* values, int count)
{
    int position = static_cast<int>(column);
    int written = ReadWholeValueList(&position, line, values, count);
    while (line[position] == ' ' || line[position] == '\t') ++position;
    // Every "," stands before a number: "SET_PITCH 0.5," gives no move pitch of 0.
    const long commas = written > 0 ? std::count(line + column, line + position, ',') : 0;
    if (written > 0 && line[position] == '\0' && commas == written - 1) return written;
    RefuseMacroLine(line, "The value cannot be used.", "値が使えません");
    return 0;
}

// 1 when the pitches a SET_..._PITCH line gives can be taken; else the line is a step not done, with
// the pitch dialog's warning (a move pitch of 0 stands for a line that gives none).
int AcceptPitches(const char* line, double workPitch, double movePitch)
{
    const char* english = nullptr;
    const char* japanese = nullptr;
    if (CheckPitches(workPitch, movePitch, &english, &japanese)) return 1;
    RefuseMacroLine(line, english, japanese);
    return 0;
}

// A pitch AcceptPitches took, set and no longer chosen automatically.
void SetFixedWorkPitch(double pitch)
{
    SetWorkPitch(pitch);
    g_AutoWorkPitch = 0;
}

// SELECT_BASIC_MODEL (UI thread): only with a work. Another file than the loaded model's drops that model,
// so that the next difference painting loads the new one.
void SelectBasicModel(const char* path)
{
    if (g_WorkDefined <= 0) return;
    if (std::strcmp(path, g_BasicModelPath) != 0 && g_BasicModel.nodeCountX > 0) DropBasicModel(g_MainWindow, 0);
    CopyPath(path, g_BasicModelPath, sizeof g_BasicModelPath);  // the macro's argument fits it whole
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    const char* title = slash > backslash ? slash + 1 : backslash != nullptr ? backslash + 1 : path;
    std::snprintf(g_BasicModelTitle, sizeof g_BasicModelTitle, "%s", title);
    UpdateStatusBar();
    if (g_BasicModelPath[0] != '\0' && g_MainMenu != nullptr)
        EnableUiMenuItem(g_MainMenu, IDM_DIFFERENCE_PAINTING, MF_BYCOMMAND | MF_ENABLED);
}

// DIFF: the difference painting against the selected basic model, with the argument from its sign at
// or after column.
void Difference(const char* line, size_t column)
{
    // The argument after a blank (the keyword is a whole word), read whole; none paints with the
    // settings as they are.
    const char* argument = line + column;
    argument += std::strspn(argument, " \t");
    if (*argument != '\0' && !IsWholeDifferenceArgument(argument)) {
        RefuseMacroLine(line, "The difference argument cannot be read.", "差分塗りの引数が読めません");
        return;
    }
    int named = 0;
    OnUiThread([&] { named = g_BasicModelPath[0] != '\0'; });
    if (!named) {
        RefuseMacroLine(line, "No basic model is selected (SELECT_BASIC_MODEL).",
                        "基本モデルが選択されていません(SELECT_BASIC_MODEL)");
        return;
    }
    if (RefusedWithoutWork("The work was not loaded: the difference is not painted.",
                           "被切削材が読み込まれていないため差分塗りを行いません")) {
        return;
    }
    if (*argument != '\0') OnUiThread([&] { ParseDifferenceArgument(argument); });
    g_DifferencePaintResult = 0;
    g_CmdDifference = 1;
    Send(IDM_DIFFERENCE_PAINTING);
    g_CmdDifference = 0;
    if (g_DifferencePaintResult != 1) {
        ReportFailedRequest(g_MainWindow, g_BasicModelPath, "The difference is not painted.",
                            "差分塗りを行いませんでした");
    }
}

// EXEC: the rest of the line after the blank at column is a command line (its path macros expanded),
// split into words as a command line is split (blanks and tabs, double quotes grouping words): the
// program and its arguments, run until it ends. A program that cannot be started, or that ends with an
// exit code other than 0 (it says it did not do what it was asked), is a step not done.
void RunMacroProgram(const char* line, size_t column)
{
    char first[kPathSize];
    const int fault = ReadMacroFileArgument(line, column, first, sizeof first);
    if (fault == MACRO_ARGUMENT_MISSING) {
        RefuseMacroLine(line, "No program is named.", "プログラムが指定されていません");
        return;
    }
    if (fault != MACRO_ARGUMENT_TAKEN && fault != MACRO_ARGUMENT_TOO_LONG) {
        RefuseMacroArgument(line, fault);
        return;
    }
    char commandLine[MACRO_LINE_SIZE];
    if (!ExpandPathMacros(line + column + 1, commandLine, sizeof commandLine)) {
        ReportLongArgument(line, column);
        return;
    }
    std::string program;
    int exitCode = 0;
    // A request to end the program ends the wait at once (the program is asked to end too).
    const int ran = RunCommandLineAndWait(commandLine, &program, &exitCode);
    if (ran == 0) {
        ReportFailedRequest(g_MainWindow, program.c_str(), "The program cannot be started.",
                            "プログラムを起動できません");
    } else if (ran > 0 && exitCode != 0) {
        char english[64], japanese[64];
        std::snprintf(english, sizeof english, "The program ended with exit code %d.", exitCode);
        std::snprintf(japanese, sizeof japanese, "プログラムが終了コード%dで終了しました", exitCode);
        ReportFailedRequest(g_MainWindow, program.c_str(), english, japanese);
    }
}

// The frame hands most keys on to the view by a post: a key a macro line sends takes effect (and a
// step it refuses counts) before the next line. The posted queue is first in, first out: once it was
// seen empty, the UI thread has taken what the key posted.
void WaitForPostedKey()
{
    for (;;) {
        int empty = 1;
        OnUiThread([&] { empty = CountQueuedUiMessages() == 0; });
        if (empty) return;
        SleepMs(1);
    }
}

// --- The keywords' handlers: each gets the line and the column after its keyword and returns 0 when
// the macro is to stop (EXIT), else 1. ------------------------------------------------------------

int RunComment(const char*, size_t) { return 1; }

int RunLoadWork(const char* line, size_t column)
{
    char file[kPathSize];
    const int taken = TakeArgument(line, column, file, sizeof file);
    if (taken < 0) {
        // The work as it was must not stand in for the file named: the steps on it are refused.
        std::snprintf(s_Failures.work, sizeof s_Failures.work, "%s", ArgumentAsWritten(line, column).c_str());
    } else if (taken > 0 && CopyArgument(line, column, file, g_WorkFilePath, sizeof g_WorkFilePath)) {
        g_CmdWorkGiven = 1;
        const int loaded = Send(IDM_LOAD_WORK) == 1;
        g_CmdWorkGiven = 0;
        // A refused load keeps the work before it: the steps meant for the new one must not act on it.
        std::snprintf(s_Failures.work, sizeof s_Failures.work, "%s", loaded ? "" : file);
        if (loaded) s_Failures.cutRefused = 0;
    }
    return 1;
}

int RunSaveWork(const char* line, size_t column)
{
    char file[kPathSize];
    const char* after = nullptr;
    if (TakeArgument(line, column, file, sizeof file, &after) <= 0) return 1;
    const int kind = TakeSaveKind(file, sizeof file, after);
    if (kind < 0) {
        RefuseMacroLine(line, "The save option cannot be used (,b or ,b2 after an STL name).",
                        "保存のオプションが使えません(STLの名前の後の,bか,b2)");
        return 1;
    }
    if (kind == 0) {
        ReportLongArgument(line, column);
        return 1;
    }
    if (!CopyArgument(line, column, file, g_WorkSavePath, sizeof g_WorkSavePath)) return 1;
    if (RefusedWithoutWork("The work was not loaded: it is not saved.",
                           "被切削材が読み込まれていないため保存しません")) {
        return 1;
    }
    if (s_Failures.cutRefused) {
        ReportFailedRequest(g_MainWindow, g_WorkSavePath, "The cutting was not carried out: the work is not saved.",
                            "切削を行わなかったため被切削材を保存しません");
        return 1;
    }
    Send(IDM_SAVE_WORK, kind);
    return 1;
}

int RunSelectNcData(const char* line, size_t column)
{
    char file[kPathSize];
    const int taken = TakeArgument(line, column, file, sizeof file);
    // A name that does not fit (or none) selects nothing: no later cut runs the program selected before.
    if (taken <= 0) OnUiThread([] { g_NcFilePath[0] = '\0'; });
    if (taken > 0 && CopyArgument(line, column, file, g_NcFilePath, sizeof g_NcFilePath)) {
        // Without a work the program makes its stock as a command-line run does (unless -X<n>0 asked
        // for none): a cut on no work would find nothing.
        int makeStock = 0;
        OnUiThread([&] { makeStock = g_WorkDefined <= 0 && !g_CmdNoAutoStock; });
        g_CmdNcGiven = 1;
        Send(makeStock ? IDM_SELECT_NC_DATA_AND_DEFINE_STOCK : IDM_SELECT_NC_DATA);
        g_CmdNcGiven = 0;
    }
    return 1;
}

int RunSelectBasicModel(const char* line, size_t column)
{
    char file[kPathSize];
    // A name that does not fit selects no model: no later difference paints against the one before.
    const int taken = TakeArgument(line, column, file, sizeof file);
    if (taken != 0) OnUiThread([&] { SelectBasicModel(taken > 0 ? file : ""); });
    return 1;
}

// LOAD_TTL, LOAD_CTL, LOAD_MTL: the file of the definition of kind (DefinitionFileKind) at column.
int RunLoadDefinition(const char* line, size_t column, int kind)
{
    struct FileCommand {
        char* path;
        int size;
        int command;
    };
    const FileCommand definitions[] = {
        {g_ToolTableFilePath, sizeof g_ToolTableFilePath, IDM_TOOL_TABLE_FILE},    // DEFINITION_TOOL_TABLE
        {g_ControllerFilePath, sizeof g_ControllerFilePath, IDM_CONTROLLER_FILE},  // DEFINITION_CONTROLLER
        {g_MachineFilePath, sizeof g_MachineFilePath, IDM_MACHINE_FILE},           // DEFINITION_MACHINE
    };
    const FileCommand& d = definitions[kind];
    char file[kPathSize];
    const int taken = TakeArgument(line, column, file, sizeof file);
    if (taken < 0) {
        // A name that does not fit loads nothing: the cuts wait for that kind of file to load.
        std::snprintf(s_Failures.definitions[kind], sizeof s_Failures.definitions[kind], "%s",
                      ArgumentAsWritten(line, column).c_str());
    } else if (taken > 0 && CopyArgument(line, column, file, d.path, d.size)) {
        g_FileNamePreset = 1;
        LoadDefinitionFile(d.command, kind, d.path);
    }
    return 1;
}

int RunLoadToolTable(const char* line, size_t column) { return RunLoadDefinition(line, column, DEFINITION_TOOL_TABLE); }

int RunLoadController(const char* line, size_t column)
{
    return RunLoadDefinition(line, column, DEFINITION_CONTROLLER);
}

int RunLoadMachine(const char* line, size_t column) { return RunLoadDefinition(line, column, DEFINITION_MACHINE); }

int RunVerifySilent(const char*, size_t)
{
    g_CmdReportMode = FrameMinimised() ? 6 : 5;
    Send(IDM_VERIFICATION_REPORT, 1);
    g_CmdReportMode = 0;
    return 1;
}

int RunVerify(const char*, size_t)
{
    const int minimised = FrameMinimised();
    g_CmdReportMode = minimised ? 6 : 1;
    Send(IDM_VERIFICATION_REPORT, minimised ? 1 : 0);
    g_CmdReportMode = 0;
    return 1;
}

// On the UI thread: the letters after the keyword and the blanks before them; a letter outside the
// table, or none, refuses the line and leaves every check as it was.
int RunSetInterferenceCheck(const char* line, size_t column)
{
    if (!ParseInterferenceCheckLetters(std::strlen(line) >= column ? line + column : "")) {
        RefuseMacroLine(line, "The check letters cannot be used.", "干渉チェックの文字が使えません");
    }
    return 1;
}

int RunSetMachineCheck(const char*, size_t) { return 1; }

int RunSetWorkPitch(const char* line, size_t column)
{
    double pitch = 0.0;
    if (TakePitchNumbers(line, column, &pitch, 1) && AcceptPitches(line, pitch, 0.0)) {
        OnUiThread([&] { SetFixedWorkPitch(pitch); });
    }
    return 1;
}

int RunSetMovePitch(const char* line, size_t column)
{
    double pitch = 0.0;
    if (TakePitchNumbers(line, column, &pitch, 1) && AcceptPitches(line, 1.0, pitch)) {
        OnUiThread([&] {
            g_MovePitch = pitch;
            g_AutoMovePitch = 0;
        });
    }
    return 1;
}

int RunSetPitch(const char* line, size_t column)
{
    double pitches[2] = {0.0, 0.0};
    const int written = TakePitchNumbers(line, column, pitches, 2);
    if (written == 0) return 1;
    const double pitch = pitches[0], move = pitches[1];
    const int withMove = written == 2;
    if (!AcceptPitches(line, pitch, withMove ? move : 0.0)) return 1;
    OnUiThread([&] {
        SetFixedWorkPitch(pitch);
        if (withMove) g_MovePitch = move;
        g_AutoMovePitch = withMove ? 0 : 1;
    });
    return 1;
}

int RunCutReal(const char*, size_t)
{
    Cut(RUN_COMMAND_REAL, 2);
    return 1;
}

int RunCutSkip(const char*, size_t)
{
    Cut(RUN_COMMAND_SKIP, 3);
    return 1;
}

// The line is the keyword alone or with the word SILENT after it (its keyword says so): SILENT makes
// the cut a batch run.
int RunCutResult(const char* line, size_t column)
{
    Cut(RUN_COMMAND_RESULT, line[column] != '\0' ? 5 : 4);
    return 1;
}

int RunDifference(const char* line, size_t column)
{
    Difference(line, column);
    return 1;
}

// F5 starts the cut a CUT(RESULT) starts, when an NC program is selected: the macro waits for it and
// builds on it as on that line's run. M and Z are refused, as is a line that names no key; any other
// key is pressed.
int RunKey(const char* line, size_t)
{
    int toView = 0;
    const int key = MacroKeyCode(line, &toView);
    if (key < 0) {
        RefuseMacroLine(line, "The key cannot be used (one character, or F1 to F9).",
                        "キーが使えません(1文字かF1からF9)");
        return 1;
    }
    if (key == 0) {
        // The view's M and Z wait for clicks of the mouse, which a macro cannot give.
        RefuseMacroLine(line, "The keys M and Z wait for the mouse in the view: a macro does not press them.",
                        "MキーとZキーはビューでマウスを待つため、マクロからは押せません");
        return 1;
    }
    // F5 cuts as CUT(RESULT) does: without a program it is a cut not done, and the saves after it are
    // refused.
    if (key == VK_F5 && toView) {
        Cut(RUN_COMMAND_RESULT, 4);
        return 1;
    }
    SendUiMessage(toView ? g_ViewWindow : g_MainWindow, WM_KEYDOWN, static_cast<uintptr_t>(key), 0);
    WaitForPostedKey();
    return 1;
}

int RunUndo(const char*, size_t)
{
    SendUiMessage(g_MainWindow, WM_KEYDOWN, 'C', 0);
    WaitForPostedKey();  // the work is stepped back before the next line (a picture of it, a cut)
    return 1;
}

int RunMinimizeWindow(const char*, size_t)
{
    SendUiMessage(g_MainWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return 1;
}

int RunMaximizeWindow(const char*, size_t)
{
    SendUiMessage(g_MainWindow, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    return 1;
}

int RunRestoreWindow(const char*, size_t)
{
    SendUiMessage(g_MainWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
    return 1;
}

int RunSleep(const char* line, size_t column)
{
    unsigned ms = 0;
    if (!ReadSleepMilliseconds(line, column, &ms)) {
        RefuseMacroLine(line, "The value cannot be used.", "値が使えません");
        return 1;
    }
    // A request to end the program (SIGTERM, ...) ends the sleep at once.
    if (ms > 0) WaitForTerminationSignal(ms);
    return 1;
}

int RunSaveImage(const char* line, size_t column)
{
    char file[kPathSize];
    if (TakeArgument(line, column, file, sizeof file) > 0 &&
        CopyArgument(line, column, file, g_WorkBaseName, sizeof g_WorkBaseName)) {
        g_FileNamePreset = 1;
        Send(IDM_SAVE_VIEW_IMAGE);
    }
    return 1;
}

int RunExec(const char* line, size_t column)
{
    RunMacroProgram(line, column);
    return 1;
}

int RunExit(const char*, size_t)
{
    WaitForRun();  // a run going on (started in the window) ends as it would, not by the program's end
    RefreshStatusBar();
    PostUiMessage(g_MainWindow, WM_AUTOMATION_FINISHED, 0, 0);
    return 0;
}

// The thread a keyword's handler runs on.
enum MacroKeywordThread {
    MACRO_THREAD,  // the macro thread: it sends the frame its commands and waits for them
    UI_THREAD      // the UI thread: the handler only sets values the frame owns
};

// What may follow a keyword's text on its line: the keyword is a whole word, so that a line whose start
// only spells a keyword ("EXITING", "UNDOALL", "VERIFYX") is no command.
enum MacroKeywordFollower {
    FOLLOWED_BY_NOTHING,   // the line's end: the keyword takes no argument ("UNDO 3" is no command)
    FOLLOWED_BY_ARGUMENT,  // the line's end, or a blank or tab before the argument its handler reads
    FOLLOWED_BY_LIST,      // as FOLLOWED_BY_ARGUMENT, or the "(" of a number list right after the keyword
    FOLLOWED_BY_SILENT,    // the line's end, or blanks and the word SILENT (either case) to the line's end
    FOLLOWED_BY_ANYTHING   // any text (a comment)
};

// A macro keyword: a line that begins with its text (compared without regard to case), followed by what
// the keyword declares, is carried out by its handler on its thread.
struct MacroKeyword {
    const char* text;
    int (*run)(const char* line, size_t column);
    int thread;   // MacroKeywordThread
    int follows;  // MacroKeywordFollower
};

// The keywords in the order they are tried: a keyword stands before any keyword it begins with.
constexpr MacroKeyword kMacroKeywords[] = {
    {"#", RunComment, MACRO_THREAD, FOLLOWED_BY_ANYTHING},
    {"LOAD_WORK", RunLoadWork, MACRO_THREAD, FOLLOWED_BY_ARGUMENT},
    {"SAVE_WORK", RunSaveWork, MACRO_THREAD, FOLLOWED_BY_ARGUMENT},
    {"SELECT_NCDATA", RunSelectNcData, MACRO_THREAD, FOLLOWED_BY_ARGUMENT},
    {"SELECT_BASIC_MODEL", RunSelectBasicModel, MACRO_THREAD, FOLLOWED_BY_ARGUMENT},
    {"LOAD_TTL", RunLoadToolTable, MACRO_THREAD, FOLLOWED_BY_ARGUMENT},
    {"LOAD_CTL", RunLoadController, MACRO_THREAD, FOLLOWED_BY_ARGUMENT},
    {"LOAD_MTL", RunLoadMachine, MACRO_THREAD, FOLLOWED_BY_ARGUMENT},
    {"VERIFY SILENT", RunVerifySilent, MACRO_THREAD, FOLLOWED_BY_NOTHING},
    {"VERIFY", RunVerify, MACRO_THREAD, FOLLOWED_BY_NOTHING},
    {"SET_INTERFERENCE_CHECK", RunSetInterferenceCheck, UI_THREAD, FOLLOWED_BY_ARGUMENT},
    {"SET_MACHINE_CHECK", RunSetMachineCheck, MACRO_THREAD, FOLLOWED_BY_NOTHING},
    {"SET_WORK_PITCH", RunSetWorkPitch, MACRO_THREAD, FOLLOWED_BY_LIST},
    {"SET_MOVE_PITCH", RunSetMovePitch, MACRO_THREAD, FOLLOWED_BY_LIST},
    {"SET_PITCH", RunSetPitch, MACRO_THREAD, FOLLOWED_BY_LIST},
    {"CUT(REAL)", RunCutReal, MACRO_THREAD, FOLLOWED_BY_NOTHING},
    {"CUT(SKIP)", RunCutSkip, MACRO_THREAD, FOLLOWED_BY_NOTHING},
    {"CUT(RESULT)", RunCutResult, MACRO_THREAD, FOLLOWED_BY_SILENT},
    {"DIFF", RunDifference, MACRO_THREAD, FOLLOWED_BY_ARGUMENT},
    {"KEY", RunKey, MACRO_THREAD, FOLLOWED_BY_ARGUMENT},
    {"UNDO", RunUndo, MACRO_THREAD, FOLLOWED_BY_NOTHING},
    {"MINIMIZE_WINDOW", RunMinimizeWindow, MACRO_THREAD, FOLLOWED_BY_NOTHING},
    {"MAXIMIZE_WINDOW", RunMaximizeWindow, MACRO_THREAD, FOLLOWED_BY_NOTHING},
    {"RESTORE_WINDOW", RunRestoreWindow, MACRO_THREAD, FOLLOWED_BY_NOTHING},
    {"SLEEP", RunSleep, MACRO_THREAD, FOLLOWED_BY_ARGUMENT},
    {"SAVE_IMAGE", RunSaveImage, MACRO_THREAD, FOLLOWED_BY_ARGUMENT},
    {"EXEC", RunExec, MACRO_THREAD, FOLLOWED_BY_ARGUMENT},
    {"EXIT", RunExit, MACRO_THREAD, FOLLOWED_BY_NOTHING},
};

constexpr char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// 1 when a line that begins with keyword later would be tried for keyword earlier first: earlier's text
// begins later's.
constexpr bool IsHiddenBy(const MacroKeyword& later, const MacroKeyword& earlier)
{
    for (size_t i = 0; earlier.text[i] != '\0'; ++i) {
        if (later.text[i] == '\0' || UpperCase(later.text[i]) != UpperCase(earlier.text[i])) return false;
    }
    return true;
}

constexpr bool EveryKeywordCanBeReached()
{
    const size_t count = sizeof kMacroKeywords / sizeof kMacroKeywords[0];
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (IsHiddenBy(kMacroKeywords[i], kMacroKeywords[j])) return false;
        }
    }
    return true;
}
static_assert(EveryKeywordCanBeReached(), "a macro keyword stands after a keyword it begins with");

int IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// 1 when rest (the line after a keyword's text) is what the keyword declares may follow it.
int IsFollowerOf(const MacroKeyword& k, const char* rest)
{
    switch (k.follows) {
    case FOLLOWED_BY_NOTHING: return rest[0] == '\0';
    case FOLLOWED_BY_ARGUMENT: return rest[0] == '\0' || IsBlankOrTab(rest[0]);
    case FOLLOWED_BY_LIST: return rest[0] == '\0' || IsBlankOrTab(rest[0]) || rest[0] == '(';
    case FOLLOWED_BY_SILENT: {
        if (rest[0] == '\0') return 1;
        if (!IsBlankOrTab(rest[0])) return 0;
        const char* word = rest + std::strspn(rest, " \t");
        return StartsOverNoCase(word, "SILENT", 6) && word[6 + std::strspn(word + 6, " \t")] == '\0';
    }
    default: return 1;
    }
}

// The keyword whose text begins line (null when none does); *whole 1 when what follows it is what it
// declares, so that the line is that keyword's command.
const MacroKeyword* MatchMacroKeyword(const char* line, int* whole)
{
    const MacroKeyword* first = nullptr;
    *whole = 0;
    for (const MacroKeyword& k : kMacroKeywords) {
        const size_t length = std::strlen(k.text);
        if (!StartsOverNoCase(line, k.text, length)) continue;
        if (IsFollowerOf(k, line + length)) {
            *whole = 1;
            return &k;
        }
        if (first == nullptr) first = &k;
    }
    return first;
}

// The keyword line is the command of, or null.
const MacroKeyword* FindMacroKeyword(const char* line)
{
    int whole = 0;
    const MacroKeyword* keyword = MatchMacroKeyword(line, &whole);
    return whole ? keyword : nullptr;
}

}  // namespace

int CarryOutMacroLine(const char* line)
{
    const MacroKeyword* keyword = FindMacroKeyword(line);
    if (keyword == nullptr) return 1;
    const size_t column = std::strlen(keyword->text);
    if (keyword->thread == MACRO_THREAD) return keyword->run(line, column);
    int result = 1;
    OnUiThread([&] { result = keyword->run(line, column); });
    return result;
}

const char* GetMacroKeyword(int index)
{
    const int count = static_cast<int>(sizeof kMacroKeywords / sizeof kMacroKeywords[0]);
    return index >= 0 && index < count ? kMacroKeywords[index].text : nullptr;
}

int IsMacroCommandLine(const char* line) { return FindMacroKeyword(line) != nullptr || IsContinueLine(line); }

int IsContinueLine(const char* line)
{
    return std::strlen(line) == std::strlen("CONTINUE") && StartsOverNoCase(line, "CONTINUE", std::strlen(line));
}

int ExplainNoMacroCommand(const char* line, std::string* english, std::string* japanese)
{
    int whole = 0;
    const MacroKeyword* k = MatchMacroKeyword(line, &whole);
    const int continued = StartsOverNoCase(line, "CONTINUE", std::strlen("CONTINUE")) && !IsContinueLine(line);
    if ((k == nullptr || whole) && !continued) return 0;
    const std::string text = continued ? "CONTINUE" : k->text;
    const int follows = continued ? FOLLOWED_BY_NOTHING : k->follows;
    if (follows == FOLLOWED_BY_NOTHING) {
        *english = text + " takes nothing after it";
        *japanese = text + "の後には何も書けません";
    } else if (follows == FOLLOWED_BY_SILENT) {
        *english = text + " takes nothing after it but SILENT";
        *japanese = text + "の後に書けるのはSILENTだけです";
    } else if (follows == FOLLOWED_BY_LIST) {
        *english = "a blank, a tab or \"(\" stands between " + text + " and its value";
        *japanese = text + "と値の間には空白、タブか「(」が必要です";
    } else {
        *english = "a blank or tab stands between " + text + " and its argument";
        *japanese = text + "と引数の間には空白かタブが必要です";
    }
    return 1;
}

void BeginMacroSteps()
{
    s_Failures = MacroFailures{};
    s_CutToLog = 0;
}

int DidMacroCutWriteToLog() { return s_CutToLog; }

intptr_t SendMacroCommand(int command) { return Send(command); }

void RefreshMacroStatusBar() { RefreshStatusBar(); }
