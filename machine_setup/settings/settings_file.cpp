// The settings file: where it is, the program's folders, the path rules for definition files, and the
// reading of every key at start-up in its fixed order. The "DMEdata" and "Define" keys are applied by
// the work, colour and display settings; the other sections are read in settings_sections.cpp.
#include "machine_setup/settings/settings_file.h"

#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "platform/ui/shell_services.h"
#include "machine_setup/settings/colour_file.h"
#include "machine_setup/settings/colour_settings.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/refused_values.h"
#include "machine_setup/settings/settings_sections.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/profile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

char g_IniFilePath[kPathSize] = "";
char g_CurrentFolder[kPathSize] = "";
char g_ProgramFolder[kPathSize] = "";
char g_ProgramFilePath[kPathSize] = "";
char g_HelpIndexPath[kPathSize] = "";
char g_TtlFolder[kPathSize] = "";
char g_CtlFolder[kPathSize] = "";
char g_MtlFolder[kPathSize] = "";
char g_ToolTableFilePath[kPathSize] = "atc.ttl";
char g_ControllerFilePath[kPathSize] = "hanuc.ctl";
char g_MachineFilePath[kPathSize] = "oguma.mtl";
char g_NcFolder[kPathSize] = "";
char g_SettingsPathTooLong[kPathSize] = "";

// --- Paths ----------------------------------------------------------------------------------------

namespace {

int HoldsPathSeparator(const char* text) { return text != nullptr && std::strpbrk(text, "/\\") != nullptr; }

int CanOpenForReading(const char* path)
{
    if (path[0] == '\0' || !DoesFileExist(path)) {
        return 0;
    }
    FILE* file = OpenFile(path, "r");
    if (file == nullptr) {
        return 0;
    }
    std::fclose(file);
    return 1;
}

}  // namespace

void NoteSettingsPathTooLong(const char* what)
{
    if (g_SettingsPathTooLong[0] != '\0') return;
    const size_t length = std::min(std::strlen(what), sizeof g_SettingsPathTooLong - 1);  // shown, never read
    std::memcpy(g_SettingsPathTooLong, what, length);
    g_SettingsPathTooLong[length] = '\0';
}

void GetFullPathOfName(const char* name, char* out, int outSize)
{
    if (out == nullptr || outSize < 1) {
        return;
    }
    if (name == nullptr || IsAbsolutePath(name)) {
        CopyPath(name != nullptr ? name : "", out, outSize);
        return;
    }
    char folder[kPathSize];
    if (!GetCurrentFolder(folder, sizeof folder)) {
        CopyPath(g_CurrentFolder, folder, sizeof folder);
    }
    JoinPath(folder, name, out, outSize);
}

namespace {

// 1 when path (out: outSize bytes) opens for reading, or a file whose extension differs from its only in
// letter case does: path then becomes that file's path.
int OpensInAnyCase(char* path, int outSize)
{
    if (path[0] == '\0') return 0;
    if (CanOpenForReading(path)) return 1;
    std::string found;
    return FindFileWithExtensionInAnyCase(path, &found) && CanOpenForReading(found.c_str()) &&
           CopyPath(found.c_str(), path, outSize);
}

}  // namespace

int LocateDataFile(const char* folder, const char* name, char* out, int outSize)
{
    if (out == nullptr || outSize < 1) {
        return 0;
    }
    std::string nameText = name != nullptr ? name : "";  // out may be the name's own buffer
    if (HoldsPathSeparator(nameText.c_str())) {
        GetFullPathOfName(nameText.c_str(), out, outSize);
        if (out[0] != '\0') OpensInAnyCase(out, outSize);
        return out[0] != '\0' || nameText.empty();
    }
    std::string inFolder(static_cast<size_t>(outSize), '\0');
    std::string candidate(static_cast<size_t>(outSize), '\0');
    JoinPath(folder, nameText.c_str(), &inFolder[0], outSize);
    if (OpensInAnyCase(&inFolder[0], outSize)) return CopyPath(inFolder.c_str(), out, outSize);
    GetFullPathOfName(nameText.c_str(), &candidate[0], outSize);
    const std::string inCurrentFolder = candidate.c_str();
    if (OpensInAnyCase(&candidate[0], outSize)) return CopyPath(candidate.c_str(), out, outSize);
    JoinPath(g_ProgramFolder, nameText.c_str(), &candidate[0], outSize);
    if (OpensInAnyCase(&candidate[0], outSize)) return CopyPath(candidate.c_str(), out, outSize);
    // Found nowhere: the name as given in the folder it was looked for in first, which is what a
    // message about it names (never the program's folder, where nobody put it).
    const std::string missing =
        folder != nullptr && folder[0] != '\0' ? std::string(inFolder.c_str()) : inCurrentFolder;
    CopyPath(missing.c_str(), out, outSize);
    return out[0] != '\0' || nameText.empty();
}

// --- Locating the settings file -------------------------------------------------------------------

void LocateIniFile(const char* currentFolder, const char* programFilePath)
{
    g_SettingsPathTooLong[0] = '\0';
    // Joining an empty name adds the separator the folder may lack.
    JoinPath(currentFolder != nullptr ? currentFolder : "", "", g_CurrentFolder, sizeof g_CurrentFolder);
    if (HoldsPathSeparator(g_CmdIniFile)) {
        CopyPath(g_CmdIniFile, g_IniFilePath, sizeof g_IniFilePath);
    } else if (JoinPath(g_CurrentFolder, g_CmdIniFile, g_IniFilePath, sizeof g_IniFilePath)[0] == '\0') {
        NoteSettingsPathTooLong(g_CmdIniFile);
    }

    CopyPath(programFilePath != nullptr ? programFilePath : "", g_ProgramFilePath, sizeof g_ProgramFilePath);
    int separator = FindLastPathSeparator(g_ProgramFilePath);
    if (separator + 1 > 2) {
        std::memcpy(g_ProgramFolder, g_ProgramFilePath, static_cast<size_t>(separator) + 1);
        g_ProgramFolder[separator + 1] = '\0';
    } else {
        CopyPath(g_CurrentFolder, g_ProgramFolder, sizeof g_ProgramFolder);
    }

    // A bare name missing from the current folder is looked for in the program folder (its extension in
    // any letter case); a named path is kept as given (the settings are then written there at exit), as
    // is a name the command line gave that is found nowhere: it is missing from the current folder.
    if (!HoldsPathSeparator(g_CmdIniFile) && !OpensInAnyCase(g_IniFilePath, sizeof g_IniFilePath)) {
        char inProgramFolder[kPathSize];
        JoinPath(g_ProgramFolder, g_CmdIniFile, inProgramFolder, sizeof inProgramFolder);
        if (OpensInAnyCase(inProgramFolder, sizeof inProgramFolder) || !g_CmdIniGiven) {
            CopyPath(inProgramFolder, g_IniFilePath, sizeof g_IniFilePath);
        }
    } else if (HoldsPathSeparator(g_CmdIniFile)) {
        OpensInAnyCase(g_IniFilePath, sizeof g_IniFilePath);
    }

    char help[kPathSize];
    JoinPath(g_CurrentFolder, "HELP/index.htm", help, sizeof help);
    if (!CanOpenForReading(help)) {
        JoinPath(g_ProgramFolder, "HELP/index.htm", help, sizeof help);
    }
    CopyPath(help, g_HelpIndexPath, sizeof g_HelpIndexPath);
}

void ReadIniSettings()
{
    char currentFolder[kPathSize];
    char programFilePath[kPathSize];
    GetCurrentFolder(currentFolder, sizeof currentFolder);
    GetProgramFilePath(programFilePath, sizeof programFilePath);
    LocateIniFile(currentFolder, programFilePath);
    ReadIniSettingsFile();
}

// --- Reading the keys -----------------------------------------------------------------------------

namespace {

// 1 when the command line already gave the value of a work-settings key.
int IsWorkKeySkipped(int condition)
{
    switch (condition) {
    case KEY_UNLESS_CMD_WORK: return g_CmdWorkGiven;
    case KEY_UNLESS_CMD_BOX: return g_CmdWorkGiven && g_CmdWorkKind == CMD_WORK_BOX;
    case KEY_UNLESS_CMD_BOX_FROM_ORIGIN: return g_CmdWorkGiven && g_CmdWorkKind == CMD_WORK_BOX_FROM_ORIGIN;
    case KEY_UNLESS_CMD_CYLINDER: return g_CmdWorkGiven && g_CmdWorkKind == CMD_WORK_CYLINDER;
    case KEY_UNLESS_CMD_START_POSITION: return g_CmdStartPositionGiven;
    case KEY_WHILE_WORK_PITCH_ZERO:  // a pitch that is not above 0 counts as not given
        return g_WorkPitch > 0.0;
    case KEY_WHILE_MOVE_PITCH_ZERO: return g_MovePitch > 0.0;
    default: return 0;
    }
}

void ReadWorkKey(const WorkSettingsKey& entry)
{
    if (IsWorkKeySkipped(entry.condition)) {
        return;
    }
    char value[SETTINGS_VALUE_SIZE];
    const char* defaultText = entry.defaultValue != nullptr ? entry.defaultValue : g_CurrentFolder;
    ReadIniValue(entry.section, entry.key, defaultText, value, sizeof value);
    if (entry.readValue(value) < 0) {
        // A value that is no number, or lies outside its range, is named by its line and key.
        NoteRefusedValue(g_IniFilePath, FindProfileKeyLine(entry.section, entry.key, g_IniFilePath), entry.key, value);
    }
}

// The work-settings keys from first to last (both included) in table order.
void ReadWorkKeyRange(const char* first, const char* last)
{
    const WorkSettingsKey* begin = FindWorkSettingsKey(first);
    const WorkSettingsKey* end = FindWorkSettingsKey(last);
    if (begin == nullptr || end == nullptr) {
        return;
    }
    for (const WorkSettingsKey* entry = begin; entry <= end; ++entry) {
        ReadWorkKey(*entry);
    }
}

int IsDisplayKeySkipped(int condition)
{
    if (condition == DISPLAY_KEY_UNLESS_CMD_OFFSET) {
        return g_CmdOffsetRequest;
    }
    return condition == DISPLAY_KEY_UNLESS_CMD_DIFFERENCE ? g_CmdDifference : 0;
}

void ReadDisplayKeys(const DisplaySettingsKey* keys, int count)
{
    for (int i = 0; i < count; ++i) {
        if (IsDisplayKeySkipped(keys[i].condition)) {
            continue;
        }
        char value[SETTINGS_VALUE_SIZE];
        ReadIniValue("Define", keys[i].key, keys[i].defaultValue, value, sizeof value);
        keys[i].readValue(value);
    }
}

// "DMEdata": every key, then the basic model: the settings' name resolved against the work-file folder,
// the command line's (-K) from the current folder, as its other names are.
void ReadDmeDataSection()
{
    ReadWorkKeyRange("Target_DMEdir", "CYLINDER");
    char basicModel[SETTINGS_VALUE_SIZE];
    char basicDme[SETTINGS_VALUE_SIZE];
    ReadIniValue("DMEdata", "BASIC MODEL", "", basicModel, sizeof basicModel);
    ReadIniValue("DMEdata", "BASIC DME", "", basicDme, sizeof basicDme);
    const int fromCommandLine = g_BasicModelPath[0] != '\0';
    if (!ReadBasicModelValues(basicModel, basicDme)) return;
    const std::string name = g_BasicModelPath;
    if (fromCommandLine) {
        GetFullPathOfName(name.c_str(), g_BasicModelPath, sizeof g_BasicModelPath);
    } else {
        LocateDataFile(g_DmeFolder, name.c_str(), g_BasicModelPath, sizeof g_BasicModelPath);
    }
    // A full path that does not fit is "": never another file's name.
    if (g_BasicModelPath[0] == '\0') NoteSettingsPathTooLong(fromCommandLine ? name.c_str() : "BASIC MODEL");
}

// "Define", first part: display keys, colours, work and pitch keys, checks, further keys with "UNDO".
void ReadDefineFirstPart()
{
    ReadDisplayKeys(g_DisplayKeysFirst, g_DisplayKeysFirstCount);
    ReadIniColourSettings();
    ReadWorkKeyRange("WORK MARGIN(X)", "HERA(WIDTH)");
    ReadDisplayKeys(g_CheckKeys, g_CheckKeysCount);
    UpdateCheckStopFlag();
    ReadDisplayKeys(g_DisplayKeysBeforeUndo, g_DisplayKeysBeforeUndoCount);
    ReadWorkKeyRange("UNDO", "UNDO");
    ReadDisplayKeys(g_DisplayKeysAfterUndo, g_DisplayKeysAfterUndoCount);
}

// One definition file: the command-line path when given, else the key's value; resolved in folder.
void ReadDefinitionFilePath(const char* key, const char* defaultName, int givenOnCommandLine, const char* folder,
                            char* path, int pathSize)
{
    char name[SETTINGS_NAME_SIZE];
    if (givenOnCommandLine) {
        CopyPath(path, name, sizeof name);
    } else {
        ReadIniPath("Table", key, defaultName, name, sizeof name);
    }
    // The name resolved must fit too: the command line's name is then named, else the key.
    if (!LocateDataFile(folder, name, path, pathSize)) NoteSettingsPathTooLong(givenOnCommandLine ? name : key);
}

void ReadDefinitionFilePaths()
{
    ReadDefinitionFilePath("TOOL_TABLE", "atc.ttl", g_CmdToolTableGiven, g_TtlFolder, g_ToolTableFilePath,
                           sizeof g_ToolTableFilePath);
    ReadDefinitionFilePath("CONTROLLER_TABLE", "hanuc.ctl", g_CmdControllerGiven, g_CtlFolder, g_ControllerFilePath,
                           sizeof g_ControllerFilePath);
    ReadDefinitionFilePath("MACHINE_TABLE", "oguma.mtl", g_CmdMachineGiven, g_MtlFolder, g_MachineFilePath,
                           sizeof g_MachineFilePath);
}

// "Define", second part: view angles, zoom step, tools and placement keys.
void ReadDefineSecondPart()
{
    ReadDisplayKeys(g_ViewKeys, 2);
    UpdateViewRotationCosSin();
    ReadDisplayKeys(g_ViewKeys + 2, g_ViewKeysCount - 2);
    ReadWorkKeyRange("MAX MAGAZINE", "STL MATRIX");
}

// A colour file named on the command line replaces the colours it names.
void ReadCommandLineColourFile()
{
    if (!g_CmdCtcGiven) {
        return;
    }
    char path[kPathSize];
    if (HoldsPathSeparator(g_CmdCtcFile)) {
        CopyPath(g_CmdCtcFile, path, sizeof path);
    } else {
        JoinPath(g_CurrentFolder, g_CmdCtcFile, path, sizeof path);
    }
    if (ReadColourFile(path) == 1) {
        RestoreColourSettings();
    }
    g_CmdCtcGiven = 0;
}

}  // namespace

void ReadIniSettingsFile()
{
    ForgetRefusedValues(g_IniFilePath);
    g_Perspective = 1;
    g_EditorSelectOpen = 0;
    g_CloseEditorAtEnd = 0;
    g_NcRowState = 0;
    LayOutStatusPanelCells();
    g_StlMatrixText[0] = '\0';

    ReadIniPath("Table", "Target_TTLdir", g_CurrentFolder, g_TtlFolder, sizeof g_TtlFolder);
    ReadIniPath("Table", "Target_CTLdir", g_CurrentFolder, g_CtlFolder, sizeof g_CtlFolder);
    ReadIniPath("Table", "Target_MTLdir", g_CurrentFolder, g_MtlFolder, sizeof g_MtlFolder);
    ReadDmeDataSection();
    ReadIniPath("NCdata", "Target_NCdir", g_CurrentFolder, g_NcFolder, sizeof g_NcFolder);
    ReadOutputDataSection();
    ReadDefineFirstPart();
    ReadDefinitionFilePaths();
    ReadExecEditorSection();
    ReadExecSelfSection();
    ReadDefineSecondPart();
    ReadVideoSection();
    ReadMouseSection();
    ReadSaveSection();
    ReadCommandLineColourFile();
    if (g_SilentMode != 0) {
        g_ShowToolPanel = 0;
        g_ToolDisplayMode = PART_DISPLAY_OFF;
        g_ShowLinearToolPath = 0;
        g_ShowToolPath = 0;
    }
}
