// Start-up checks of what the command line and the settings name.
#include "app/startup_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/first_named.h"
#include "app/macro_log.h"
#include "app/request_outcome.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_models.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/refused_values.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/settings_sections.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/arbor_file.h"
#include "machine_setup/tools/tool_table.h"
#include "platform/os/files.h"
#include "platform/os/profile.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"

namespace {

struct CheckState {
    int problems;  // problems that stop the requests
};

// The definition file of each DefinitionFileKind and what is said when it cannot be read.
struct DefinitionFile {
    const char* path;
    const char* english;
    const char* japanese;
};
const DefinitionFile kDefinitionFiles[] = {
    {g_ToolTableFilePath, "The tool table cannot be read.", "工具設定ファイルが読めません"},
    {g_ControllerFilePath, "The controller file cannot be read.", "コントローラー定義ファイルが読めません"},
    {g_MachineFilePath, "The machine file cannot be read.", "機械定義ファイルが読めません"},
};

// 0 when the macro log could not take the record (it went to standard error instead).
int Report(const char* path, const char* english, const char* japanese)
{
    if (IsRunUnattended()) return WriteMacroLogMessage(path, english, japanese);
    ShowUiMessageBox(nullptr, path, g_EnglishUi ? english : japanese, MB_TOPMOST);
    return 1;
}

// A problem that stops the requests; as Report.
int Refuse(CheckState* state, const char* path, const char* english, const char* japanese)
{
    ++state->problems;
    return Report(path, english, japanese);
}

// A definition file that cannot be read: reported here only in unattended runs (the change watch names
// it in the window). Part models too: the machine reader showed their box in the window.
void RefuseMissing(CheckState* state, const char* path, const char* english, const char* japanese)
{
    ++state->problems;
    if (IsRunUnattended()) Report(path, english, japanese);
}

void RefuseMissingDefinition(CheckState* state, int kind)
{
    const DefinitionFile& file = kDefinitionFiles[kind];
    RefuseMissing(state, file.path, file.english, file.japanese);
}

int CanOpen(const char* path)
{
    FILE* file = DoesFileExist(path) ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) return 0;
    std::fclose(file);
    return 1;
}

// A defined tool with a shape to cut: a shape made from its dimensions needs a diameter above 0.
int IsUsableTool(const ToolRecord& tool)
{
    if (!tool.defined) return 0;
    return !GetToolTypeTraits(tool.type).fromDimensions || tool.diameter > 0.0f;
}

// The settings or the command line name the definition file of key (a default name is not a choice).
int IsNamed(int givenOnCommandLine, const char* key)
{
    if (givenOnCommandLine) return 1;
    char value[kPathSize];
    ReadIniValue("Table", key, "", value, sizeof value);
    return value[0] != '\0';
}

std::string UnreadLineList(const char* file, int english);
void ReportUnreadLines(const char* file);

// What the tool table that was read holds.
void CheckToolTableContent(CheckState* state)
{
    int usable = 0;
    for (int i = 1; i < g_ToolArrayCapacity && g_ToolTable != nullptr; ++i) usable += IsUsableTool(g_ToolTable[i]);
    // The reader's own words on what it refused follow the message.
    const char* detail = g_ToolTableMessage;
    const char* open = detail[0] != '\0' ? " (" : "";
    const char* close = detail[0] != '\0' ? ")" : "";
    char english[640], japanese[640];
    if (usable == 0) {
        std::snprintf(english, sizeof english, "The tool table defines no usable tool.%s%s%s", open, detail, close);
        std::snprintf(japanese, sizeof japanese, "工具設定ファイルに使える工具がありません%s%s%s", open, detail, close);
        Refuse(state, g_ToolTableFilePath, english, japanese);
    } else if (detail[0] != '\0') {
        // Some entries were refused: a program that calls one of those tools raises its alarm at the
        // end of the run.
        std::snprintf(english, sizeof english, "The tool table has entries that cannot be used.%s%s%s", open, detail,
                      close);
        std::snprintf(japanese, sizeof japanese, "工具設定ファイルに使えない定義があります%s%s%s", open, detail, close);
        Report(g_ToolTableFilePath, english, japanese);
    }
    if (usable > 0) ReportUnreadLines(g_ToolTableFilePath);
}

void CheckToolTable(CheckState* state)
{
    if (g_ToolTableStatus != -1) {
        CheckToolTableContent(state);
        // The tool -T<file>,n puts in the spindle: one the table does not define would cut nothing.
        const int tool = g_CmdToolNumber;
        if (tool > 0 && (g_ToolTable == nullptr || tool >= g_ToolArrayCapacity || !IsUsableTool(g_ToolTable[tool]))) {
            char english[96], japanese[96];
            std::snprintf(english, sizeof english, "Tool %d of -T is not in the tool table.", tool);
            std::snprintf(japanese, sizeof japanese, "-Tの工具%dは工具テーブルにありません", tool);
            Refuse(state, g_ToolTableFilePath, english, japanese);
        }
    } else if (IsNamed(g_CmdToolTableGiven, "TOOL_TABLE")) {
        RefuseMissingDefinition(state, DEFINITION_TOOL_TABLE);
    }
}

// The lines of a definition file that no keyword took, "(5) Hello world, (9) ..." and how many more.
std::string UnreadLineList(const char* file, int english)
{
    const std::vector<RefusedValueNote> lines = GetUnreadDefinitionLines(file);
    const size_t named = lines.size() < 4 ? lines.size() : 4;
    std::string list;
    for (size_t k = 0; k < named; ++k) {
        if (k > 0) list += ", ";
        list += "(" + std::to_string(lines[k].line) + ") " + lines[k].text.substr(0, 60);
    }
    if (lines.size() > named) {
        const std::string more = std::to_string(lines.size() - named);
        list += english ? " and " + more + " more" : " ほか" + more + "行";
    }
    return list;
}

// The lines of file that read as settings but are none, named in one record; the run counts as one
// with alarms.
void ReportUnreadLines(const char* file)
{
    const std::string lines = UnreadLineList(file, 1);
    if (lines.empty()) return;
    BeginRequests();
    NoteRequestOutcome(OUTCOME_ALARMS);
    EndRequests();
    Report(file, ("Lines that are no setting were passed over: " + lines + ".").c_str(),
           ("定義でない行を読み飛ばしました: " + UnreadLineList(file, 0)).c_str());
}

// A definition file with no setting at all (plain text, another kind of file) is refused with what it
// holds. Lines that read as settings but match no keyword (a misspelt key) are passed over and named:
// the run goes on with what the file set, and counts as one with alarms.
void CheckDefinitionContent(CheckState* state, const char* file, int keywordLines, const char* english,
                            const char* japanese)
{
    const std::string lines = UnreadLineList(file, 1), linesJapanese = UnreadLineList(file, 0);
    if (keywordLines == 0) {
        const std::string named = lines.empty() ? "." : " (not read: " + lines + ").";
        const std::string namedJapanese = linesJapanese.empty() ? "" : " (読めない行: " + linesJapanese + ")";
        Refuse(state, file, (english + named).c_str(), (japanese + namedJapanese).c_str());
    } else {
        ReportUnreadLines(file);
    }
}

void CheckControllerContent(CheckState* state)
{
    CheckDefinitionContent(state, g_ControllerFilePath, g_ControllerKeywordLines,
                           "The controller file holds no known setting",
                           "コントローラー定義ファイルに有効な定義がありません");
}

void CheckController(CheckState* state)
{
    if (!IsNamed(g_CmdControllerGiven, "CONTROLLER_TABLE")) return;
    if (g_ControllerFileStatus == -1) {
        RefuseMissingDefinition(state, DEFINITION_CONTROLLER);
    } else {
        CheckControllerContent(state);
    }
}

// The part models the machine definition names that could not be used: their checks would find
// nothing.
void CheckPartModels(CheckState* state)
{
    for (int k = 0; k < g_UnusableModelFileCount && k < MAX_UNUSABLE_MODEL_FILES; ++k) {
        // An STL the reader refused names its line (or that it encloses no volume).
        const char* english = g_UnusableModelFaults[k][0];
        const char* japanese = g_UnusableModelFaults[k][1];
        if (english[0] == '\0') {
            RefuseMissing(state, g_UnusableModelFiles[k], g_UnusableModelEnglish, g_UnusableModelJapanese);
        } else {
            RefuseMissing(state, g_UnusableModelFiles[k],
                          (std::string("The STL cannot be used: ") + english + ".").c_str(),
                          (std::string("STLが使えません: ") + japanese).c_str());
        }
    }
}

void CheckMachineContent(CheckState* state)
{
    CheckDefinitionContent(state, g_MachineFilePath, g_MachineKeywordLines, "The machine file holds no known setting",
                           "機械定義ファイルに有効な定義がありません");
}

void CheckMachine(CheckState* state)
{
    const int named = IsNamed(g_CmdMachineGiven, "MACHINE_TABLE");
    if (g_MachineFileStatus == -1) {
        if (named) RefuseMissingDefinition(state, DEFINITION_MACHINE);
        return;
    }
    if (named) CheckMachineContent(state);
    CheckPartModels(state);
}

// The definition files no one named at start-up (by DefinitionFileKind): the program's default names
// are of files no folder holds, and a run without the controller would cut with no work offset, one
// without the machine with no stroke check. A macro's load of that kind names one. UI thread.
int s_Unnamed[3] = {0, 0, 0};

void NoteUnnamedDefinitions()
{
    s_Unnamed[DEFINITION_TOOL_TABLE] = !IsNamed(g_CmdToolTableGiven, "TOOL_TABLE");
    s_Unnamed[DEFINITION_CONTROLLER] = !IsNamed(g_CmdControllerGiven, "CONTROLLER_TABLE");
    s_Unnamed[DEFINITION_MACHINE] = !IsNamed(g_CmdMachineGiven, "MACHINE_TABLE");
}

// Each definition a run needs that no one named, reported as not done; the count of them.
int RefuseUnnamed(CheckState* state)
{
    struct Unnamed {
        const char* key;
        const char* english;
        const char* japanese;
    };
    static const Unnamed kUnnamed[] = {
        {"TOOL_TABLE", "No tool table is named (-T, a .ttl argument or TOOL_TABLE of [Table]): a run needs one.",
         "工具設定ファイルが指定されていません(-T、.ttlの引数か[Table]のTOOL_TABLE): 切削に必要です"},
        {"CONTROLLER_TABLE",
         "No controller definition is named (-C, a .ctl argument or CONTROLLER_TABLE of [Table]): a run needs one.",
         "コントローラー定義ファイルが指定されていません(-C、.ctlの引数か[Table]のCONTROLLER_TABLE): 切削に必要です"},
        {"MACHINE_TABLE",
         "No machine definition is named (-M, a .mtl argument or MACHINE_TABLE of [Table]): a run needs one.",
         "機械定義ファイルが指定されていません(-M、.mtlの引数か[Table]のMACHINE_TABLE): 切削に必要です"},
    };
    int count = 0;
    for (int kind = 0; kind < 3; ++kind) {
        if (!s_Unnamed[kind]) continue;
        ++count;
        Refuse(state, kUnnamed[kind].key, kUnnamed[kind].english, kUnnamed[kind].japanese);
    }
    return count;
}

// A basic model the command line or the settings name: loaded only for the difference painting, but a
// file that does not open is refused now, before anything is done with it.
void CheckBasicModel(CheckState* state)
{
    if (!g_BasicModelGiven || g_BasicModelPath[0] == '\0' || CanOpen(g_BasicModelPath)) return;
    Refuse(state, g_BasicModelPath, "The basic model cannot be read.", "基準形状を読み込めません");
}

// A refused value, named by its line and key.
void RefuseValue(CheckState* state, const RefusedValueNote& note)
{
    char english[400], japanese[400];
    const char* key = note.key.c_str();
    const char* value = note.text.c_str();
    if (note.line > 0) {
        std::snprintf(english, sizeof english, "Line %d, %s: the value cannot be used: %.120s", note.line, key, value);
        std::snprintf(japanese, sizeof japanese, "%d行目 %s: 値が使えません: %.120s", note.line, key, value);
    } else {
        std::snprintf(english, sizeof english, "%s: the value cannot be used: %.120s", key, value);
        std::snprintf(japanese, sizeof japanese, "%s: 値が使えません: %.120s", key, value);
    }
    Refuse(state, note.file.c_str(), english, japanese);
}

// The values of the settings and the controller definition that were refused (file null: of every
// file). The first few of each file are named, the others counted in one message.
void CheckRefusedValues(CheckState* state, const char* file)
{
    const std::vector<RefusedValueNote> notes = GetRefusedValues(file);
    std::vector<std::string> files;
    for (const RefusedValueNote& note : notes) {
        if (std::find(files.begin(), files.end(), note.file) == files.end()) files.push_back(note.file);
    }
    for (const std::string& path : files) {
        FirstNamedRestCounted refused;
        for (const RefusedValueNote& note : notes) {
            if (note.file == path && refused.Take()) RefuseValue(state, note);
        }
        if (refused.Rest() == 0) continue;
        char english[96], japanese[96];
        std::snprintf(english, sizeof english, "%d more values cannot be used.", refused.Rest());
        std::snprintf(japanese, sizeof japanese, "ほかに%d個の値が使えません", refused.Rest());
        Refuse(state, path.c_str(), english, japanese);
    }
}

// Why the command line's requests were refused, naming the argument. An unattended run also says it
// on standard error, where the user who typed the line looks.
void CheckCommandLineRefusal(CheckState* state)
{
    struct Refusal {
        int refusal;
        const char* english;
        const char* japanese;
    };
    static const Refusal kRefusals[] = {
        {CMD_REFUSED_MALFORMED, "The argument is malformed.", "引数が不正です"},
        {CMD_REFUSED_NAME_TOO_LONG, "The file name is too long.", "ファイル名が長すぎます"},
        {CMD_REFUSED_NOTHING_TO_RUN, "There is no NC program to cut.", "切削するNCデータがありません"},
        {CMD_REFUSED_EDIT_AND_RUN, "A work edit and a cutting run cannot be asked for together.",
         "被切削材の編集と切削は同時に指定できません"},
        {CMD_REFUSED_NC_MISSING, "The NC data does not exist.", "NCデータが存在しません"},
        {CMD_REFUSED_SECOND_SAVE, "The save file is given twice.", "保存先が2回指定されています"},
        {CMD_REFUSED_SECOND_PROGRAM, "A second NC program is given: a run cuts one.",
         "NCデータが2つ指定されています(1回の実行で切削するのは1つです)"},
        {CMD_REFUSED_SAVE_WITHOUT_CUT, "The work is saved after a cutting run (-X2 to -X6): none is asked for.",
         "被切削材は切削(-X2から-X6)の後に保存します。切削が指定されていません"},
        {CMD_REFUSED_RUN_MODE, "There is no such run mode (-X1 to -X6).", "その実行モードはありません(-X1から-X6)"},
        {CMD_REFUSED_UNKNOWN_SWITCH, "The switch is not known (qumbra --help lists the switches).",
         "このスイッチはありません(qumbra --help で一覧を表示します)"},
        {CMD_REFUSED_SECOND_EDIT, "A second work edit is given: a line carries out one.",
         "被切削材の編集が2つ指定されています(1行で実行するのは1つです)"},
        {CMD_REFUSED_SECOND_MACRO, "A second macro is given: a run carries out one.",
         "マクロが2つ指定されています(1回の実行で実行するのは1つです)"},
        {CMD_REFUSED_GIVEN_TWICE, "This is given a second time: a line gives it once.",
         "2回目の指定です(1行に1回だけ指定します)"},
    };
    for (const Refusal& r : kRefusals) {
        if (r.refusal != g_CmdRefusal) continue;
        // A missing NC program is named in the folder it was looked for in (the current one).
        char named[kPathSize] = "";
        if (r.refusal == CMD_REFUSED_NC_MISSING) GetFullPathOfName(g_CmdMalformedArgument, named, sizeof named);
        const char* argument = named[0] != '\0' ? named : g_CmdMalformedArgument;
        // Standard error gets the line once: the record went there already when the log could not take it.
        if (Refuse(state, argument, r.english, r.japanese) && IsRunUnattended()) {
            std::fprintf(stderr, "qumbra: %s - %s\n", argument, g_EnglishUi ? r.english : r.japanese);
        }
    }
}

}  // namespace

int CheckStartupInputs()
{
    const int requested = g_AutomationPending || g_CmdRefusal != CMD_REFUSED_NONE;
    if (requested) BeginRequests();
    CheckState state = {0};
    CheckCommandLineRefusal(&state);
    if (g_SettingsPathTooLong[0] != '\0') {
        Refuse(&state, g_SettingsPathTooLong, "The path is too long.", "パスが長すぎます");
    }
    // A settings file named for a window session alone may be new: it is written at exit.
    if (g_CmdIniGiven && !DoesFileExist(g_IniFilePath) && (requested || IsRunUnattended())) {
        Refuse(&state, g_IniFilePath, "The settings file cannot be read.", "設定ファイルが読めません");
    } else if ((requested || IsRunUnattended()) && g_IniFilePath[0] != '\0' && DoesFileExist(g_IniFilePath) &&
               CountProfileSections(g_IniFilePath) == 0) {
        // An empty, binary or UTF-16 file, or an NC program given as -I: every key would take its default
        // and the run would fail later for another reason.
        Refuse(&state, g_IniFilePath, "The settings file holds no settings section ([Table], [Define], ...).",
               "設定ファイルに設定のセクションがありません([Table]、[Define]など)");
    }
    CheckToolTable(&state);
    CheckController(&state);
    CheckMachine(&state);
    NoteUnnamedDefinitions();
    // A cutting run of the command line needs all three (a macro's cut asks when it comes).
    if (g_CmdRunMode >= CMD_RUN_REAL && g_CmdNcGiven) RefuseUnnamed(&state);
    CheckBasicModel(&state);
    CheckRefusedValues(&state, nullptr);
    if (state.problems > 0) NoteRequestOutcome(OUTCOME_FAILED);
    if (requested) EndRequests();
    return state.problems == 0;
}

int CheckRefusedValuesOf(const char* file)
{
    CheckState state = {0};
    CheckRefusedValues(&state, file);
    return state.problems == 0;
}

int RefuseRunWithoutDefinitions()
{
    CheckState state = {0};
    if (RefuseUnnamed(&state) == 0) return 0;
    NoteRequestOutcome(OUTCOME_FAILED);
    return 1;
}

int CheckLoadedDefinitionFile(int kind, int missing)
{
    CheckState state = {0};
    s_Unnamed[kind] = 0;  // the macro named one, usable or not
    if (missing) {
        // The macro owns this one (the change watch does not name it): said in the window too.
        const DefinitionFile& file = kDefinitionFiles[kind];
        Refuse(&state, file.path, file.english, file.japanese);
    } else if (kind == DEFINITION_TOOL_TABLE) {
        CheckToolTableContent(&state);
    } else if (kind == DEFINITION_CONTROLLER) {
        CheckControllerContent(&state);
    } else {
        CheckMachineContent(&state);
    }
    if (kind != DEFINITION_TOOL_TABLE && g_MachineFileStatus != -1) CheckPartModels(&state);
    // The controller and machine loads read the controller definition again, and the machine load the
    // machine definition; a tool table names its holder file.
    if (kind != DEFINITION_TOOL_TABLE && g_ControllerFileStatus != -1) CheckRefusedValues(&state, g_ControllerFilePath);
    if (kind == DEFINITION_MACHINE && g_MachineFileStatus != -1) CheckRefusedValues(&state, g_MachineFilePath);
    if (kind == DEFINITION_TOOL_TABLE && g_ToolTableStatus != -1) {
        CheckRefusedValues(&state, g_ToolTableFilePath);
        if (g_ArborFilePath[0] != '\0') CheckRefusedValues(&state, g_ArborFilePath);
    }
    if (state.problems > 0) NoteRequestOutcome(OUTCOME_FAILED);
    return state.problems == 0;
}
