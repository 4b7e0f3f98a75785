// The command-line parser: file arguments classified by their extension, the switches, and the
// consistency rules at the end. The switch bodies that read a work, save or difference argument live
// in command_line_arguments.cpp.
#include "app/command_line.h"
#include "simulation/run_state.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line_internal.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "platform/ui/shell_services.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/token_readers.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/interpreter_state.h"

int g_CmdMacroGiven = 0;
int g_CmdNcGiven = 0;
int g_CmdRunMode = CMD_RUN_NONE;
int g_CmdNoAutoStock = 0;
int g_CmdQuietResults = 0;
int g_CmdQuietInterference = 0;
int g_CmdBatchRun = 0;
int g_CmdReportMode = 0;
int g_CmdReportAfterCut = 0;
int g_CmdSaveWork = 0;
int g_CmdMoveWork = 0;
int g_CmdRotateWork = 0;
int g_CmdPaint = 0;
int g_CmdStripPen = 0;
int g_CmdNoMenu = 0;
int g_CmdProcessor = -1;
int g_AutomationPending = 0;
int g_MainWindowIconic = 0;
char g_WorkFilePath[kPathSize] = "";
char g_CmdNcName[kPathSize] = "";
int g_CmdRefusal = CMD_REFUSED_NONE;
char g_CmdMalformedArgument[CMD_LINE_SIZE] = "";
char g_MacroFilePath[kPathSize] = "";
char g_BasicModelTitle[64] = "";
double g_MoveWorkVector[3] = {0.0, 0.0, 0.0};
int g_RotateAxis = 0;
double g_RotateAngle = 90.0;  // what the rotation dialog first proposes
int g_RotateAngleMissing = 0;
int g_WorkPlacementOverride = -1;
int g_SavePlacementOverride = -1;
int g_PanelFontHeight = 0;

namespace {

// Kinds of file arguments, in the order their extensions are tested.
enum ArgumentKind { ARG_INI, ARG_CTC, ARG_TTL, ARG_CTL, ARG_MTL, ARG_MAC, ARG_WORK, ARG_LINK, ARG_NC };

int ClassifyArgument(const char* token, int length)
{
    if (EndsWithTextNoCase(token, length, ".INI")) return ARG_INI;
    if (EndsWithTextNoCase(token, length, ".CTC")) return ARG_CTC;
    if (EndsWithTextNoCase(token, length, ".TTL")) return ARG_TTL;
    if (EndsWithTextNoCase(token, length, ".CTL")) return ARG_CTL;
    if (EndsWithTextNoCase(token, length, ".MTL")) return ARG_MTL;
    if (EndsWithTextNoCase(token, length, ".MAC")) return ARG_MAC;
    if (EndsWithTextNoCase(token, length, ".DME") || EndsWithTextNoCase(token, length, ".DMF") ||
        EndsWithTextNoCase(token, length, ".DMEZ") || EndsWithTextNoCase(token, length, ".DMFZ") ||
        EndsWithTextNoCase(token, length, ".STL") || EndsWithStlPlus(token, length, 2) ||
        EndsWithStlPlus(token, length, 3))
        return ARG_WORK;
    if (EndsWithTextNoCase(token, length, ".lnk")) return ARG_LINK;
    return ARG_NC;
}

// A file that opens for reading (a folder does not count).
int CanOpenFile(const char* path)
{
    if (!DoesFileExist(path)) return 0;
    FILE* file = OpenFile(path, "r");
    if (file == nullptr) return 0;
    std::fclose(file);
    return 1;
}

// A second NC program or macro as written (the first of each): one run cuts one program and carries
// out one macro, so the line is refused rather than dropping one of them.
int s_NcProgramTaken = 0;  // 1 once an NC argument opened (g_NcFilePath holds it)
std::string s_SecondNcProgram;
std::string s_SecondMacro;
// The first work edit switch of the line and a second one, as written.
std::string s_WorkEditSwitch;
std::string s_SecondWorkEdit;

// What a line gives once, by a switch or a file argument of its kind: the first as written. A second
// (also the same again, or a switch beside a file argument of its kind) refuses the line: one of them
// would be dropped in silence.
enum GivenOnce {
    GIVEN_SETTINGS,     // -I, ".ini"
    GIVEN_COLOURS,      // -IC, ".ctc"
    GIVEN_TOOL_TABLE,   // -T, ".ttl"
    GIVEN_CONTROLLER,   // -C, ".ctl"
    GIVEN_MACHINE,      // -M, ".mtl"
    GIVEN_WORK,         // -D (box, cylinder or file), a work file argument
    GIVEN_BASIC_MODEL,  // -K
    GIVEN_START,        // -S
    GIVEN_PITCHES,      // -P
    GIVEN_PROCESSOR,    // -G
    GIVEN_FONT,         // -F
    GIVEN_WINDOW,       // -(
    GIVEN_RUN_MODE,     // -X with a digit
    GIVEN_REPORT,       // -V
    GIVEN_KIND_COUNT
};
std::string s_GivenOnce[GIVEN_KIND_COUNT];

void RefuseLine(int refusal, const char* argument);

// Notes the request of kind given as written: 1, or 0 when the line gave one before (refused).
int NoteGivenOnce(int kind, const std::string& written)
{
    if (s_GivenOnce[kind].empty()) {
        s_GivenOnce[kind] = written.empty() ? " " : written;
        return 1;
    }
    RefuseLine(CMD_REFUSED_GIVEN_TWICE, written.c_str());
    return 0;
}

// Sets a path and its given flag for a file argument of kind: 1, or -1 when the name does not fit or the
// line gave one of the kind before (refused).
int TakeOncePath(int kind, int* given, char* target, int targetSize, const char* name)
{
    if (!NoteGivenOnce(kind, name)) return -1;
    if (!TakeCommandLinePath(name, target, targetSize)) return -1;
    *given = 1;
    return 1;
}

// The name of a work argument: an unquoted ".STL" name with a two-character suffix loses it, and a
// "+"/"-" suffix sets the STL axis code. Returns 1, or -1 when the name does not fit or a work was given
// before (refused).
int TakeWorkArgument(const char* name)
{
    if (!NoteGivenOnce(GIVEN_WORK, name)) return -1;
    char path[kPathSize];
    if (!TakeCommandLinePath(name, path, sizeof path)) return -1;
    const int length = static_cast<int>(std::strlen(path));
    if (!EndsWithTextNoCase(path, length, ".STL") && EndsWithStlPlus(path, length, 2)) {
        SetStlAxisFromSuffix(path + length - 2);
        path[length - 2] = '\0';
    }
    std::strcpy(g_WorkFilePath, path);
    g_CmdWorkGiven = 1;
    return 1;
}

// One file argument of the given kind (name without quotes; extended: an NC name that took further
// words). Returns 1 when handled, 0 when it is an NC name that does not open (the caller may extend
// it), -1 when the name does not fit (refused; an extended NC name that outgrew its path is not
// refused: it did not open).
int TakeFileArgument(int kind, const char* name, int extended)
{
    switch (kind) {
    case ARG_INI: return TakeOncePath(GIVEN_SETTINGS, &g_CmdIniGiven, g_CmdIniFile, sizeof g_CmdIniFile, name);
    case ARG_CTC: return TakeOncePath(GIVEN_COLOURS, &g_CmdCtcGiven, g_CmdCtcFile, sizeof g_CmdCtcFile, name);
    case ARG_TTL:
        return TakeOncePath(GIVEN_TOOL_TABLE, &g_CmdToolTableGiven, g_ToolTableFilePath, sizeof g_ToolTableFilePath,
                            name);
    case ARG_CTL:
        return TakeOncePath(GIVEN_CONTROLLER, &g_CmdControllerGiven, g_ControllerFilePath, sizeof g_ControllerFilePath,
                            name);
    case ARG_MTL:
        return TakeOncePath(GIVEN_MACHINE, &g_CmdMachineGiven, g_MachineFilePath, sizeof g_MachineFilePath, name);
    case ARG_MAC:
        if (g_CmdMacroGiven) {
            if (s_SecondMacro.empty()) s_SecondMacro = name;
            return 1;
        }
        g_AutomationPending = 1;
        if (!TakeCommandLinePath(name, g_MacroFilePath, sizeof g_MacroFilePath)) return -1;
        g_CmdMacroGiven = 1;
        return 1;
    case ARG_WORK: return TakeWorkArgument(name);
    default: break;
    }
    g_CmdNcGiven = 1;
    if (std::strlen(name) >= sizeof g_NcFilePath) {
        if (extended) return 0;
        RefuseTooLongName(name);
        return -1;
    }
    if (!CanOpenFile(name)) return 0;
    if (s_NcProgramTaken) {
        if (s_SecondNcProgram.empty()) s_SecondNcProgram = name;
        return 1;
    }
    std::strcpy(g_NcFilePath, name);
    UseSlashSeparators(g_NcFilePath);
    s_NcProgramTaken = 1;
    return 1;
}

// An NC name that opened in none of its forms: the first such name is kept as written (it is named when
// the line is refused for it, or when no NC program opened at all).
void NoteMissingNcName(const char* name)
{
    if (g_CmdNcName[0] == '\0' && CopyPath(name, g_CmdNcName, sizeof g_CmdNcName)) UseSlashSeparators(g_CmdNcName);
}

// The closing quote of the quoted name whose opening quote is at open: inside the quotes two double
// quotes stand for one (a name that holds a double quote). *name gets the name; null when unclosed.
const char* FindClosingQuote(const char* open, std::string* name)
{
    name->clear();
    for (const char* p = open + 1; *p != '\0'; ++p) {
        if (*p != '"') {
            *name += *p;
        } else if (p[1] == '"') {
            *name += '"';
            ++p;
        } else {
            return p;
        }
    }
    return nullptr;
}

// A quoted file argument starting at the quote; returns the position after it (and its axis suffix), or
// -1 when it is unterminated or its name does not fit (refused).
int ParseQuotedArgument(const char* line, int position)
{
    std::string quoted;
    const char* close = FindClosingQuote(line + position, &quoted);
    if (close == nullptr) return -1;
    char name[CMD_ARGUMENT_SIZE];
    const int nameLength = static_cast<int>(quoted.size());
    if (nameLength >= CMD_ARGUMENT_SIZE) {
        RefuseTooLongName(quoted.c_str());
        return -1;
    }
    std::memcpy(name, quoted.c_str(), quoted.size() + 1);
    int end = static_cast<int>(close - line) + 1;
    std::string classified = quoted;
    if ((line[end] == '+' || line[end] == '-') && std::isalpha(static_cast<unsigned char>(line[end + 1]))) {
        SetStlAxisFromSuffix(line + end);
        classified.append(line + end, 2);
        end += 2;
    }
    // The kind is the name's, not the quotes' ("my job.mac" is a macro, "my work.dme" a work).
    int kind = ClassifyArgument(classified.c_str(), static_cast<int>(classified.size()));
    if (kind == ARG_WORK) {
        if (!NoteGivenOnce(GIVEN_WORK, quoted)) return end;
        if (!TakeCommandLinePath(name, g_WorkFilePath, sizeof g_WorkFilePath)) return -1;
        g_CmdWorkGiven = 1;
        return end;
    }
    const int refusedBefore = g_CmdRefusal;
    if (kind == ARG_LINK) kind = ResolveLinkKind(name, sizeof name);
    if (g_CmdRefusal != refusedBefore) return -1;  // the link's target does not fit
    const int taken = kind >= 0 ? TakeFileArgument(kind, name, 0) : 1;
    if (taken < 0) return -1;
    if (taken == 0) NoteMissingNcName(name);
    return end;
}

// A token starting with "/" is a switch unless it holds a further separator: then it is an absolute path.
int IsSwitchToken(const char* line, int position)
{
    if (line[position] == '-') return 1;
    if (line[position] != '/') return 0;
    for (int i = position + 1; line[i] != '\0' && line[i] != ' ' && line[i] != '\t'; ++i) {
        if (line[i] == '/' || line[i] == '\\') return 0;
    }
    return 1;
}

// An unquoted file argument: runs to the next blank; an NC name that does not open takes the next
// word too, until it opens, the line ends, a switch follows (a switch is never part of a name) or no
// longer name could be an NC path. A name that opened in none of these forms is noted as missing and
// the words after its first are read as arguments of their own. Returns the position after the
// argument, or -1 when the name does not fit (refused).
int ParseBareArgument(const char* line, int position)
{
    char token[CMD_ARGUMENT_SIZE];
    int length = 0;
    int end = position;
    int extended = 0;
    int firstWordEnd = -1;
    for (;;) {
        while (line[end] != '\0' && line[end] != ' ' && line[end] != '\t') {
            if (length + 1 >= CMD_ARGUMENT_SIZE) {
                const size_t written = static_cast<size_t>(SkipToBlank(line, end) - position);
                RefuseTooLongName(std::string(line + position, written).c_str());
                return -1;
            }
            token[length++] = line[end++];
        }
        token[length] = '\0';
        if (firstWordEnd < 0) firstWordEnd = end;
        int kind = ClassifyArgument(token, length);
        const int refusedBefore = g_CmdRefusal;
        if (kind == ARG_LINK) kind = ResolveLinkKind(token, sizeof token);
        if (g_CmdRefusal != refusedBefore) return -1;  // the link's target does not fit
        const int taken = kind < 0 ? 1 : TakeFileArgument(kind, token, extended);
        if (taken != 0) return taken > 0 ? end : -1;
        int next = end;
        while (line[next] == ' ' || line[next] == '\t') ++next;
        if (line[next] == '\0' || IsSwitchToken(line, next) || length + 1 >= static_cast<int>(sizeof g_NcFilePath)) {
            NoteMissingNcName(std::string(line + position, static_cast<size_t>(firstWordEnd - position)).c_str());
            return firstWordEnd;
        }
        token[length++] = line[end++];  // the blank joins the name
        extended = 1;
    }
}

void RefuseRunMode(const char* argument);

// -X followed by a digit: the run mode and its suffixes.
int ParseRunModeSwitch(const char* line, int position, ParseState* state)
{
    const int mode = line[position] - '0';
    int p = position + 1;
    if (mode < 1 || mode > 6) {
        RefuseRunMode(
            ("-X" + std::string(line + position, static_cast<size_t>(SkipToBlank(line, position) - position))).c_str());
        return -1;
    }
    g_CmdRunMode = mode;
    if (line[p] == '0') {
        g_CmdNoAutoStock = 1;
        ++p;
    }
    const int quiet = line[p] == 'n' || line[p] == 'N';
    if (quiet && (mode == CMD_RUN_SKIP || mode == CMD_RUN_RESULT)) g_CmdQuietResults = 1;
    if (quiet && mode == CMD_RUN_BATCH) g_CmdQuietInterference = 1;
    if (quiet && mode >= CMD_RUN_SKIP && mode <= CMD_RUN_BATCH) ++p;
    if (mode >= CMD_RUN_BATCH) g_CmdBatchRun = 1;
    if (mode == CMD_RUN_SILENT_BATCH) {
        g_MainWindowIconic = 1;
        g_SilentMode = 1;
        state->silentFromRun = 1;
    }
    return p;
}

}  // namespace

// -X: a run mode or a work edit. Returns the position to go on from, -1 when it is refused.
int ParseXSwitch(const char* line, int position, ParseState* state)
{
    int p = position;
    while (line[p] == ' ' || line[p] == '\t') ++p;
    if (std::isdigit(static_cast<unsigned char>(line[p]))) return ParseRunModeSwitch(line, p, state);
    const int letter = std::toupper(static_cast<unsigned char>(line[p]));
    if (letter == 'M' || letter == 'R' || letter == 'P' || letter == 'D') {
        state->silentFromEdit = 1;
        // One work edit a line: a second would be dropped (the first edit alone is carried out).
        if (s_WorkEditSwitch.empty()) {
            s_WorkEditSwitch =
                std::string(line + position - 2, static_cast<size_t>(SkipToBlank(line, p) - position + 2));
        } else if (s_SecondWorkEdit.empty()) {
            s_SecondWorkEdit =
                std::string(line + position - 2, static_cast<size_t>(SkipToBlank(line, p) - position + 2));
        }
    }
    switch (letter) {
    case 'M': return ParseMoveEdit(line, p + 1);
    case 'R': return ParseRotateEdit(line, p + 1);
    case 'P': return ParsePaintEdit(line, p + 1);
    case 'D': return ParseDifferenceEdit(line, p + 1);
    default: return RefuseUnknownSwitch(line, position - 2);
    }
}

// -V, -V5, -V6, -VA; any other text after the letter is no report switch.
int ParseReportSwitch(const char* line, int position)
{
    const int next = std::toupper(static_cast<unsigned char>(line[position]));
    const int end = SkipToBlank(line, position);
    if (end - position > 1 || (end - position == 1 && next != '5' && next != '6' && next != 'A')) {
        return RefuseUnknownSwitch(line, position - 2);
    }
    g_CmdReportMode = 1;
    if (next == '5' || next == '6') g_CmdReportMode = next - '0';
    if (next == 'A') g_CmdReportAfterCut = 1;
    return end;
}

namespace {

// The kind of request the switch whose letter is at position gives once (GivenOnce), or -1 for a switch
// whose repetition has a check of its own (-O, a work edit) or that takes no value (-N).
int GivenOnceKindOf(const char* line, int position)
{
    switch (std::toupper(static_cast<unsigned char>(line[position]))) {
    case 'I':
        return (line[position + 1] == 'C' || line[position + 1] == 'c') && IsBlank(line[position + 2]) ? GIVEN_COLOURS
                                                                                                       : GIVEN_SETTINGS;
    case 'T': return GIVEN_TOOL_TABLE;
    case 'C': return GIVEN_CONTROLLER;
    case 'M': return GIVEN_MACHINE;
    case 'D': return GIVEN_WORK;
    case 'K': return GIVEN_BASIC_MODEL;
    case 'S': return GIVEN_START;
    case 'P': return GIVEN_PITCHES;
    case 'G': return GIVEN_PROCESSOR;
    case 'F': return GIVEN_FONT;
    case '(': return GIVEN_WINDOW;
    case 'V': return GIVEN_REPORT;
    case 'X':
        return std::isdigit(static_cast<unsigned char>(line[SkipBlanks(line, position + 1)])) ? GIVEN_RUN_MODE : -1;
    default: return -1;
    }
}

// One switch; position is on its letter. Returns the position to go on from, -1 when it is refused. A
// letter that is no switch refuses the line, naming it.
int ParseSwitch(const char* line, int position, ParseState* state)
{
    const SwitchBody body = FindSwitchBody(line[position]);
    return body != nullptr ? body(line, position + 1, state) : RefuseUnknownSwitch(line, position - 1);
}

// A switch read whole from start (its "-" or "/") to end: a switch of a request the line gave before
// refuses the line, naming the second as written.
void NoteSwitchGiven(const char* line, int start, int end)
{
    const int kind = GivenOnceKindOf(line, start + 1);
    if (kind < 0) return;
    std::string written(line + start, static_cast<size_t>(end - start));
    written.erase(written.find_last_not_of(" \t") + 1);
    NoteGivenOnce(kind, written);
}

void DropSilentState(int wanted)
{
    if (!wanted) return;
    g_SilentMode = 0;
    g_MainWindowIconic = 0;
}

void ClearWorkEdits() { g_CmdMoveWork = g_CmdRotateWork = g_CmdPaint = g_CmdStripPen = g_CmdDifference = 0; }

// Keeps why the line's requests are refused and the argument to name (the first refusal stands; an
// argument longer than the whole line can be is shown cut, it is never read).
void RefuseLine(int refusal, const char* argument)
{
    if (g_CmdRefusal != CMD_REFUSED_NONE) return;
    g_CmdRefusal = refusal;
    std::snprintf(g_CmdMalformedArgument, sizeof g_CmdMalformedArgument, "%s", argument);
}

// The position after the argument that starts at start: its next blank, a blank inside double quotes
// not counted (an unclosed quote ends at the next blank).
int SkipArgument(const char* line, int start)
{
    int p = start;
    while (line[p] != '\0' && line[p] != ' ' && line[p] != '\t') {
        if (line[p] == '"') {
            std::string name;
            const char* close = FindClosingQuote(line + p, &name);
            if (close == nullptr) return SkipToBlank(line, p);
            p = static_cast<int>(close - line);
        }
        ++p;
    }
    return p;
}

// The program arguments of the line JoinCommandLineArguments joined last: the position after each in
// the joined text. ParseCommandLine reads that line so that no program argument is ever read as two.
std::string s_JoinedLine;
std::vector<int> s_ArgumentEnds;

// The end of the program argument that holds position (the line's end after the last one).
int ArgumentEndAt(const std::vector<int>& ends, int position, int lineLength)
{
    for (int end : ends) {
        if (end >= position) return end;
    }
    return lineLength;
}

// The malformed argument at start as written, up to the next blank.
void RecordMalformedArgument(const char* line, int start)
{
    const size_t written = static_cast<size_t>(SkipToBlank(line, start) - start);
    RefuseLine(CMD_REFUSED_MALFORMED, std::string(line + start, written).c_str());
}

// A cutting run needs an NC program to cut (a macro brings its own runs) and cannot go with a work
// edit, which takes the place of the run: the line is refused rather than saving an uncut work.
void RefuseRunWithoutProgram()
{
    if (g_CmdRunMode < CMD_RUN_REAL || g_CmdMacroGiven) return;
    const int anyEdit = g_CmdMoveWork || g_CmdRotateWork || g_CmdPaint || g_CmdStripPen || g_CmdDifference;
    if (!anyEdit && g_CmdNcGiven) return;
    const std::string runSwitch = "-X" + std::to_string(g_CmdRunMode);
    RefuseLine(anyEdit ? CMD_REFUSED_EDIT_AND_RUN : CMD_REFUSED_NOTHING_TO_RUN, runSwitch.c_str());
}

// A save (-O) is carried out after a cutting run, after a macro, or on a work file given alone (a
// conversion); in any other case nothing would be saved, or the uncut stock: the line is refused.
void RefuseSaveWithoutCut()
{
    if (g_CmdSaveWork <= 0 || g_CmdMacroGiven) return;
    if (g_CmdMoveWork || g_CmdRotateWork || g_CmdPaint || g_CmdStripPen || g_CmdDifference) return;
    if (g_CmdRunMode == CMD_RUN_SELECT) {
        RefuseLine(CMD_REFUSED_SAVE_WITHOUT_CUT, "-X1");
    } else if (g_CmdRunMode == CMD_RUN_NONE && (g_CmdNcGiven || !g_CmdWorkGiven)) {
        RefuseLine(CMD_REFUSED_SAVE_WITHOUT_CUT, g_WorkSavePath);
    }
}

// A refused line: nothing of it is carried out (a batch run asked for stays unattended, so that it
// reports the refusal and ends).
void DropRequestsOfRefusedLine()
{
    g_CmdWorkGiven = g_CmdNcGiven = g_CmdMacroGiven = 0;
    g_CmdRunMode = CMD_RUN_NONE;
    g_CmdSaveWork = g_CmdReportMode = g_CmdReportAfterCut = 0;
    ClearWorkEdits();
    g_AutomationPending = 0;
}

// The consistency rules applied once the whole line is read.
void FinishCommandLine(const ParseState* state)
{
    RefuseRunWithoutProgram();
    // An NC program named beside the one that opened but not found itself: the run would cut another
    // program than the user named.
    if (g_CmdNcName[0] != '\0' && g_NcFilePath[0] != '\0') RefuseLine(CMD_REFUSED_NC_MISSING, g_CmdNcName);
    if (!s_SecondNcProgram.empty()) RefuseLine(CMD_REFUSED_SECOND_PROGRAM, s_SecondNcProgram.c_str());
    if (!s_SecondMacro.empty()) RefuseLine(CMD_REFUSED_SECOND_MACRO, s_SecondMacro.c_str());
    if (!s_SecondWorkEdit.empty()) RefuseLine(CMD_REFUSED_SECOND_EDIT, s_SecondWorkEdit.c_str());
    if (g_RotateAngleMissing) RefuseLine(CMD_REFUSED_MALFORMED, "-XR");
    RefuseSaveWithoutCut();
    if (g_CmdRefusal != CMD_REFUSED_NONE) {
        DropRequestsOfRefusedLine();
        return;
    }
    if (!g_CmdNcGiven && g_CmdRunMode != CMD_RUN_NONE) {
        g_CmdRunMode = CMD_RUN_NONE;
        // A macro brings its own runs: a batch run asked for with it (-X5, -X6) stays one, silent with
        // -X6, so that nobody is waited for and the program ends with the macro.
        if (!g_CmdMacroGiven) {
            g_CmdBatchRun = 0;
            DropSilentState(state->silentFromRun);
        }
    }
    const int anyEdit = g_CmdMoveWork || g_CmdRotateWork || g_CmdPaint || g_CmdStripPen || g_CmdDifference;
    const int editSurvives = anyEdit && g_CmdWorkGiven && g_CmdSaveWork;
    if (anyEdit) {
        g_CmdRunMode = CMD_RUN_NONE;
        g_CmdBatchRun = 0;
        g_CmdNcGiven = 0;
        if (!editSurvives) {
            ClearWorkEdits();
            DropSilentState(state->silentFromEdit || state->silentFromRun);
        }
    }
    // Beside a macro the save waits for the macro's end (refused lines never get here).
    if (!editSurvives && !g_CmdMacroGiven) {
        if (g_CmdRunMode == CMD_RUN_SELECT) {
            g_CmdSaveWork = 0;
        } else if (g_CmdRunMode == CMD_RUN_NONE && g_CmdSaveWork) {
            if (g_CmdWorkGiven + g_CmdNcGiven == 1) {
                g_MainWindowIconic = 1;
                g_SilentMode = 1;
            } else {
                g_CmdSaveWork = 0;
            }
        }
    }
    if (g_CmdRunMode != CMD_RUN_NONE) {
        if (g_CmdReportMode == 5 || g_CmdReportMode == 6) g_CmdReportMode = 1;
    } else if (g_CmdReportMode == 6) {
        g_MainWindowIconic = 1;
        g_SilentMode = 1;
    }
    if (g_CmdWorkGiven || g_CmdNcGiven || g_CmdMacroGiven || editSurvives) g_AutomationPending = 1;
}

// Characters at the end of name that an STL work name carries as its axis suffix ("+Z"), else 0.
size_t StlAxisSuffixLength(const std::string& name)
{
    const size_t n = name.size();
    if (n < 6 || (name[n - 2] != '+' && name[n - 2] != '-')) return 0;
    if (!std::isalpha(static_cast<unsigned char>(name[n - 1]))) return 0;
    return EndsWithTextNoCase(name.c_str(), static_cast<int>(n - 2), ".STL") ? 2 : 0;
}

// name in double quotes, an STL axis suffix left behind the closing quote; a double quote the name
// holds is written twice, which the parser reads as one.
std::string QuoteName(const std::string& name)
{
    const size_t suffix = StlAxisSuffixLength(name);
    std::string quoted = "\"";
    for (size_t k = 0; k < name.size() - suffix; ++k) {
        quoted += name[k];
        if (name[k] == '"') quoted += '"';
    }
    return quoted + "\"" + name.substr(name.size() - suffix);
}

// The letter of a file switch ("I", "C" for -IC, "T", "M", "O", "K", "D") whose name starts at
// *nameStart of argument, or 0 when argument is no file switch.
int FindFileSwitchName(const std::string& argument, size_t* nameStart)
{
    if (argument.size() < 2 || !IsSwitchToken(argument.c_str(), 0)) return 0;
    const int letter = std::toupper(static_cast<unsigned char>(argument[1]));
    if (std::strchr("ITCMOKD", letter) == nullptr) return 0;
    *nameStart = 2;
    if (letter == 'I' && argument.size() > 2 && std::toupper(static_cast<unsigned char>(argument[2])) == 'C' &&
        (argument.size() == 3 || argument[3] == ' ' || argument[3] == '\t')) {
        *nameStart = 3;
        return 'C';
    }
    return letter;
}

// A file name of switch letter as the parser reads it: in double quotes, the options after the first
// "," of -T, -O, -K and -D left outside; a number list and a cylinder stay as written.
std::string QuoteSwitchName(int letter, const std::string& name)
{
    if (name.empty() || name[0] == '(') return name;
    if (letter == 'D' && name.size() > 1 && std::strchr("XYZxyz", name[0]) != nullptr && name[1] == '(') return name;
    size_t end = name.size();
    if (std::strchr("TOKD", letter) != nullptr) end = std::min(end, name.find(','));
    return QuoteName(name.substr(0, end)) + name.substr(end);
}

// One program argument as the parser reads it: an argument holding a blank is one argument whatever its
// first character. A file name (an argument that is no switch) is the name it holds: put in double
// quotes when it holds a blank or a double quote. A switch loses the blanks and tabs after it (what a
// script leaves behind: "-O$name "); a file switch keeps its letters (and the blanks after them)
// outside, and the name may also be the next argument (previousLetter: the letter of a file switch
// that stood alone before it, else 0); a switch without a file name and a switch that holds a double
// quote itself (its own quoting, -O"job,v2.dme") stay as written. *letter gets the letter of a file
// switch standing alone, for the next argument.
std::string QuoteCommandLineArgument(const std::string& text, int previousLetter, int* letter)
{
    *letter = 0;
    size_t nameStart = 0;
    const int switchLetter = FindFileSwitchName(text, &nameStart);
    if (switchLetter != 0 && text.find_first_not_of(" \t", nameStart) == std::string::npos) {
        *letter = switchLetter;
        return text;
    }
    if (previousLetter == 0 && !IsSwitchToken(text.c_str(), 0)) {
        return text.find_first_of(" \t\"") == std::string::npos ? text : QuoteName(text);
    }
    const std::string trimmed = text.substr(0, text.find_last_not_of(" \t") + 1);
    if (trimmed.find_first_of(" \t") == std::string::npos || trimmed.find('"') != std::string::npos) return trimmed;
    if (previousLetter != 0) return QuoteSwitchName(previousLetter, trimmed);
    if (switchLetter == 0) return trimmed;
    nameStart = trimmed.find_first_not_of(" \t", nameStart);
    return trimmed.substr(0, nameStart) + QuoteSwitchName(switchLetter, trimmed.substr(nameStart));
}

}  // namespace

// Shared with command_line_arguments.cpp.
int EndsWithTextNoCase(const char* text, int length, const char* suffix)
{
    const int n = static_cast<int>(std::strlen(suffix));
    if (length < n) return 0;
    for (int i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(text[length - n + i])) !=
            std::toupper(static_cast<unsigned char>(suffix[i])))
            return 0;
    }
    return 1;
}

// ".STL" followed by exactly `extra` characters at the end of the token.
int EndsWithStlPlus(const char* token, int length, int extra)
{
    return length >= 4 + extra && EndsWithTextNoCase(token, length - extra, ".STL");
}

int SkipToBlank(const char* line, int position)
{
    while (line[position] != '\0' && line[position] != ' ' && line[position] != '\t') ++position;
    return position;
}

void RefuseTooLongName(const char* name) { RefuseLine(CMD_REFUSED_NAME_TOO_LONG, name); }

void RefuseSecondSaveFile(const char* argument) { RefuseLine(CMD_REFUSED_SECOND_SAVE, argument); }

int ReadWholeCount(const char* line, int position, int* value)
{
    int p = position;
    int number = 0;
    while (std::isdigit(static_cast<unsigned char>(line[p])) && p - position < 9)
        number = number * 10 + (line[p++] - '0');
    if (p == position || (line[p] != '\0' && line[p] != ' ' && line[p] != '\t')) return -1;
    *value = number;
    return p;
}

int RefuseUnknownSwitch(const char* line, int start)
{
    const int end = SkipToBlank(line, start);
    RefuseLine(CMD_REFUSED_UNKNOWN_SWITCH, std::string(line + start, static_cast<size_t>(end - start)).c_str());
    return end;
}

namespace {

void RefuseRunMode(const char* argument) { RefuseLine(CMD_REFUSED_RUN_MODE, argument); }

}  // namespace

int TakeCommandLinePath(const char* name, char* target, int targetSize)
{
    if (std::strlen(name) >= static_cast<size_t>(targetSize)) {
        RefuseTooLongName(name);
        return 0;
    }
    if (!CopyPath(name, target, targetSize)) return 0;
    UseSlashSeparators(target);
    return 1;
}

int ResolveLinkKind(char* name, int size)
{
    const std::string target = ResolveShellLink(name);
    if (target.empty() || !TakeCommandLinePath(target.c_str(), name, size)) return -1;
    const int kind = ClassifyArgument(name, static_cast<int>(std::strlen(name)));
    return kind == ARG_LINK ? -1 : kind;  // a link to a link is not followed again
}

void ParseCommandLine(const char* commandLine)
{
    if (commandLine == nullptr) return;
    // The program's own arguments, when the line is the one joined from them.
    const std::vector<int>* ends = s_JoinedLine == commandLine ? &s_ArgumentEnds : nullptr;
    const int lineLength = static_cast<int>(std::strlen(commandLine));
    ParseState state = {0, 0};
    int position = 0;
    for (;;) {
        while (commandLine[position] == ' ' || commandLine[position] == '\t') ++position;
        if (commandLine[position] == '\0') break;
        const int start = position;
        if (IsSwitchToken(commandLine, position)) {
            position = ParseSwitch(commandLine, position + 1, &state);
            // Unless a name was refused; the program's own arguments name what was typed (below).
            if (position < 0 && ends == nullptr) RecordMalformedArgument(commandLine, start);
        } else if (commandLine[position] == '"') {
            position = ParseQuotedArgument(commandLine, position);
            if (position < 0) RecordMalformedArgument(commandLine, start);
        } else {
            position = ParseBareArgument(commandLine, position);
        }
        if (ends != nullptr) {
            // One program argument is one argument, whatever it holds: text of it left after what was read
            // ("-X6 -Ox.dme" or "-O\"a.dme\" b" given as one) is never read as an argument of its own.
            int end = ArgumentEndAt(*ends, position < 0 ? start : position, lineLength);
            if (position < 0 && IsSwitchToken(commandLine, start)) {
                // A file switch standing alone took its name from the next argument: the refusal names
                // both as typed, and the name is not read again as an argument of its own.
                size_t nameStart = 0;
                const std::string written(commandLine + start, static_cast<size_t>(end - start));
                if (FindFileSwitchName(written, &nameStart) != 0 &&
                    written.find_first_not_of(" \t", nameStart) == std::string::npos && end < lineLength) {
                    end = ArgumentEndAt(*ends, end + 1, lineLength);
                }
                RefuseLine(CMD_REFUSED_MALFORMED,
                           std::string(commandLine + start, static_cast<size_t>(end - start)).c_str());
            } else if (position >= 0 && position != end) {
                RefuseLine(CMD_REFUSED_MALFORMED,
                           std::string(commandLine + start, static_cast<size_t>(end - start)).c_str());
            } else if (position >= 0 && IsSwitchToken(commandLine, start)) {
                NoteSwitchGiven(commandLine, start, position);
            }
            position = end;
            continue;
        }
        if (position >= 0 && IsSwitchToken(commandLine, start)) NoteSwitchGiven(commandLine, start, position);
        // A refused argument does not end the parse: every switch after it is still read, so that a
        // batch run (-X5, -X6) is known as one and reports the refusal rather than waiting for a user.
        if (position < 0) position = SkipArgument(commandLine, start);
    }
    FinishCommandLine(&state);
}

int JoinCommandLineArguments(int argc, char** argv, char* out, int outSize)
{
    if (outSize < 1) return 0;
    std::string line;
    std::vector<int> ends;
    int letter = 0;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += QuoteCommandLineArgument(argv[i], letter, &letter);
        ends.push_back(static_cast<int>(line.size()));
    }
    if (line.size() >= static_cast<size_t>(outSize)) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, line.c_str(), line.size() + 1);
    s_JoinedLine = line;
    s_ArgumentEnds = ends;
    return 1;
}

void ResetCommandLineRequests()
{
    ResetCommandLineValues();
    g_CmdMacroGiven = g_CmdNcGiven = 0;
    g_CmdRunMode = CMD_RUN_NONE;
    g_CmdNoAutoStock = g_CmdQuietResults = g_CmdQuietInterference = g_CmdBatchRun = 0;
    g_CmdReportMode = g_CmdReportAfterCut = g_CmdSaveWork = 0;
    ClearWorkEdits();
    g_CmdNoMenu = 0;
    g_CmdProcessor = -1;
    g_MainWindowIconic = 0;
    g_AutomationPending = 0;
    g_WorkFilePath[0] = g_WorkSavePath[0] = g_MacroFilePath[0] = g_BasicModelTitle[0] = '\0';
    g_CmdNcName[0] = g_CmdMalformedArgument[0] = '\0';
    g_CmdRefusal = CMD_REFUSED_NONE;
    s_NcProgramTaken = 0;
    s_SecondNcProgram.clear();
    s_SecondMacro.clear();
    s_WorkEditSwitch.clear();
    s_SecondWorkEdit.clear();
    for (std::string& given : s_GivenOnce) given.clear();
    g_MoveWorkVector[0] = g_MoveWorkVector[1] = g_MoveWorkVector[2] = 0.0;
    g_RotateAxis = 0;
    g_RotateAngle = 90.0;
    g_RotateAngleMissing = 0;
    g_WorkPlacementOverride = g_SavePlacementOverride = g_BasicModelPlacementOverride = -1;
    g_PanelFontHeight = 0;
    g_CmdToolNumber = 0;
}
