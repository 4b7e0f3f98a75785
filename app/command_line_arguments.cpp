// The bodies of the command-line switches: file switches with their default extensions, the
// parenthesised number lists, the work-file, save and difference arguments, the work edits of -X, and
// the resolution of shortcut arguments.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "simulation/run_state.h"
#include "app/command_line_internal.h"
#include "app/work_save_commands.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "platform/ui/shell_services.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/token_readers.h"
#include "machine_setup/settings/work_settings.h"
#include "work_model/stl/stl_import_options.h"
#include "work_model/work_creation.h"

namespace {

const int kListTextSize = 512;  // the text between "(" and ")"

int EndsWithNoCase(const char* text, const char* suffix)
{
    return EndsWithTextNoCase(text, static_cast<int>(std::strlen(text)), suffix);
}

int IsWorkFileName(const char* name)
{
    return EndsWithNoCase(name, ".DME") || EndsWithNoCase(name, ".DMF") || EndsWithNoCase(name, ".DMEZ") ||
           EndsWithNoCase(name, ".DMFZ") || EndsWithNoCase(name, ".STL");
}

// Appends extension unless the name already ends with it. Returns 0 when the name then does not fit
// (refused with the extension).
int AppendDefaultExtension(char* name, int size, const char* extension)
{
    if (EndsWithNoCase(name, extension)) return 1;
    if (std::strlen(name) + std::strlen(extension) >= static_cast<size_t>(size)) {
        RefuseTooLongName((std::string(name) + extension).c_str());
        return 0;
    }
    std::strcat(name, extension);
    return 1;
}

// A switch's file name: blanks before it are skipped; quoted, or up to a blank (or a character of
// stops). Returns the position after it, or -1 when the name is missing, empty, unterminated or does
// not fit (refused).
int ReadSwitchName(const char* line, int position, const char* stops, char* name, int size, int* quoted)
{
    const int p = SkipBlanks(line, position);
    *quoted = line[p] == '"';
    int start = p;
    int length = 0;
    int after = 0;
    if (*quoted) {
        const char* close = std::strchr(line + p + 1, '"');
        if (close == nullptr) return -1;
        start = p + 1;
        length = static_cast<int>(close - (line + start));
        after = static_cast<int>(close - line) + 1;
    } else {
        while (line[p + length] != '\0' && !IsBlank(line[p + length]) &&
               std::strchr(stops, line[p + length]) == nullptr) {
            ++length;
        }
        after = p + length;
    }
    if (length == 0) return -1;
    if (length >= size) {
        RefuseTooLongName(std::string(line + start, static_cast<size_t>(length)).c_str());
        return -1;
    }
    std::memcpy(name, line + start, static_cast<size_t>(length));
    name[length] = '\0';
    return after;
}

// Numbers of "(a,b,...)" at position (blanks before "(" skipped), separated by commas, at most maxCount,
// each read whole (ReadWholeValueList: "nan", "abc" or "1O" is no number) and none missing ("(0,0,)"
// gives no third number of 0). *count gets how many were written. Returns the position after ")", or
// -1 without "(", ")" or a first number, or with a value that cannot be read or is missing, or text
// after the values.
int ReadNumberList(const char* line, int position, double* values, int maxCount, int* count)
{
    const int open = SkipBlanks(line, position);
    if (line[open] != '(') return -1;
    const char* close = std::strchr(line + open + 1, ')');
    if (close == nullptr) return -1;
    const int length = static_cast<int>(close - (line + open + 1));
    if (length >= kListTextSize) return -1;
    char text[kListTextSize];
    std::memcpy(text, line + open + 1, length);
    text[length] = '\0';
    int p = 0;
    const int written = ReadWholeValueList(&p, text, values, maxCount);
    if (written < 1) return -1;
    p = SkipBlanks(text, p);
    if (text[p] != '\0') return -1;
    if (std::count(text, text + length, ',') != written - 1) return -1;
    *count = written;
    return static_cast<int>(close - line) + 1;
}

// A number list that must hold exactly `needed` values.
int ReadFixedNumberList(const char* line, int position, double* values, int needed)
{
    int count = 0;
    const int after = ReadNumberList(line, position, values, needed, &count);
    return after >= 0 && count == needed ? after : -1;
}

// The number of an option at *p, read whole to the next ",", blank or line end ("S1-2" and "MX5x" are
// no numbers): 1 with *p behind it, else 0.
int ReadOptionNumber(const char* line, int* p, double* value)
{
    int end = *p;
    if (ReadWholeValue(&end, line, value) != WHOLE_VALUE_READ) return 0;
    if (line[end] != '\0' && line[end] != ',' && !IsBlank(line[end])) return 0;
    *p = end;
    return 1;
}

int StartsNumber(char c) { return c != '\0' && std::strchr("1234567890-.", c) != nullptr; }

// Sets the scale factors; 0 (nothing set) when one is 0 or no finite number: such a work would hold
// nothing (or no number), and the option is refused.
int SetScaleFactors(const double factors[3])
{
    for (int axis = 0; axis < 3; ++axis) {
        if (!std::isfinite(factors[axis]) || factors[axis] == 0.0) return 0;
    }
    for (int axis = 0; axis < 3; ++axis) {
        g_StlScaleFactors[axis] = factors[axis];
        g_StlScaleEnabled[axis] = factors[axis] != 1.0;
    }
    return 1;
}

// "S" option of a work argument at position (on the "S"): a factor, or a centre in parentheses and then
// a factor or three in parentheses. Returns the position after it, -1 when no factor is written ("S" or
// "S(x,y,z)" alone would take nothing, and the controller's scale is not read yet when the command line
// is).
int ParseScaleOption(const char* line, int position)
{
    int p = position + 1;
    double values[3] = {0.0, 0.0, 0.0};
    double f = 0.0;
    if (StartsNumber(line[p])) {
        g_StlScaleCentre[0] = g_StlScaleCentre[1] = g_StlScaleCentre[2] = 0.0;
        if (!ReadOptionNumber(line, &p, &f)) return -1;
        const double factors[3] = {f, f, f};
        return SetScaleFactors(factors) ? p : -1;
    }
    if (line[p] != '(') return -1;
    const int after = ReadFixedNumberList(line, p, values, 3);
    if (after < 0) return -1;
    for (int axis = 0; axis < 3; axis++) g_StlScaleCentre[axis] = values[axis];
    p = after;
    if (line[p] == '(') {
        const int afterFactors = ReadFixedNumberList(line, p, values, 3);
        if (afterFactors < 0 || !SetScaleFactors(values)) return -1;
        return afterFactors;
    }
    if (!StartsNumber(line[p]) || !ReadOptionNumber(line, &p, &f)) return -1;
    const double factors[3] = {f, f, f};
    return SetScaleFactors(factors) ? p : -1;
}

// "M", "MX<n>", "MY<n>", "MZ<n>" option at position (on the "M").
int ParseMirrorOrMachineOption(const char* line, int position, int kind)
{
    const int axisLetter = std::toupper(static_cast<unsigned char>(line[position + 1]));
    if (axisLetter == 'X' || axisLetter == 'Y' || axisLetter == 'Z') {
        const int axis = axisLetter - 'X';
        int p = position + 2;
        g_StlMirrorEnabled[axis] = 1;
        g_StlMirrorPlanes[axis] = 0.0;  // without a number: the plane through the origin
        if (StartsNumber(line[p]) && !ReadOptionNumber(line, &p, &g_StlMirrorPlanes[axis])) return -1;
        return p;
    }
    if (kind == 1)
        g_WorkPlacementOverride = 0;
    else
        g_BasicModelPlacementOverride = 0;
    return position + 1;
}

}  // namespace

void SetStlAxisFromSuffix(const char* suffix)
{
    const int letter = std::toupper(static_cast<unsigned char>(suffix[1]));
    const int code = letter == 'X' ? 1 : letter == 'Y' ? 2 : 3;
    g_StlWorkAxisCode = suffix[0] == '-' ? -code : code;
}

int ParseWorkFileArgument(const char* line, int* position, char* path, int kind)
{
    char name[kPathSize];
    int quoted = 0;
    int p = ReadSwitchName(line, *position, ",", name, sizeof name, &quoted);
    if (p < 0) return 0;
    if (quoted && (line[p] == '+' || line[p] == '-') && std::isalpha(static_cast<unsigned char>(line[p + 1]))) {
        SetStlAxisFromSuffix(line + p);
        p += 2;
    }
    const size_t length = std::strlen(name);
    if (!quoted && !IsWorkFileName(name) && EndsWithStlPlus(name, static_cast<int>(std::strlen(name)), 2)) {
        if (name[length - 2] == '+' || name[length - 2] == '-') SetStlAxisFromSuffix(name + length - 2);
        name[length - 2] = '\0';
    }
    if (!IsWorkFileName(name) && !AppendDefaultExtension(name, sizeof name, ".DME")) return 0;
    if (!TakeCommandLinePath(name, path, kPathSize)) return 0;
    // Each option once: the placement (W or M), the mirror of each axis, the scale.
    int placed = 0, scaled = 0, mirrored[3] = {0, 0, 0};
    while (line[p] == ',') {
        const int option = std::toupper(static_cast<unsigned char>(line[p + 1]));
        // The letter after M names a mirror's axis; a line that ends at the option has none.
        const int axis = option == '\0' ? -1 : std::toupper(static_cast<unsigned char>(line[p + 2])) - 'X';
        if (option == 'W' || (option == 'M' && (axis < 0 || axis > 2))) {
            if (placed++) return 0;
        } else if (option == 'M') {
            if (mirrored[axis]++) return 0;
        } else if (option == 'S' && scaled++) {
            return 0;
        }
        if (option == 'W') {
            if (kind == 1)
                g_WorkPlacementOverride = 1;
            else
                g_BasicModelPlacementOverride = 1;
            p += 2;
        } else if (option == 'M') {
            p = ParseMirrorOrMachineOption(line, p + 1, kind);
            if (p < 0) return 0;
        } else if (option == 'S') {
            p = ParseScaleOption(line, p + 1);
            if (p < 0) return 0;
        } else {
            return 0;  // no option of a work: the argument is refused
        }
    }
    *position = p > 0 ? p - 1 : 0;
    return 1;
}

int ParseSaveFileArgument(const char* line, int* position, char* path)
{
    char name[kPathSize];
    int quoted = 0;
    int p = ReadSwitchName(line, *position, ",\"", name, sizeof name, &quoted);
    if (p < 0) return 0;
    if (EndsWithPathSeparator(name)) return 0;  // a folder ("sub/") names no file: no "sub/.DME"
    const int appended = !IsWorkFileName(name) && !IsDevicePath(name);  // a device is taken as given
    if (appended && !AppendDefaultExtension(name, sizeof name, ".DME")) return 0;
    const int stl = EndsWithNoCase(name, ".STL");
    int kind = stl ? 2 : 1;
    int placement = g_SavePlacementOverride;
    // Only the options "W", "M", "b" and "b2" may follow the name: any other text after a "," would be
    // the rest of a name the save would not honour ("-Ojob,v2.dme" is not job.DME). Each choice is made
    // once: ",W,M" or ",b,b2" would drop one of them.
    int placed = 0, binary = 0;
    while (line[p] == ',') {
        const int length = static_cast<int>(std::strcspn(line + p + 1, ", \t\""));
        const std::string option(line + p + 1, static_cast<size_t>(length));
        if (option == "W" || option == "w" || option == "M" || option == "m") {
            if (placed++) return 0;
            placement = option == "W" || option == "w" ? 1 : 0;
        } else if (option == "b" || option == "B" || option == "b2" || option == "B2") {
            if (binary++) return 0;
            if (stl) kind = option.size() == 2 ? 4 : 3;
        } else {
            return 0;
        }
        p += 1 + length;
    }
    if (!TakeCommandLinePath(name, path, kPathSize)) return 0;
    g_CmdSaveWork = kind;
    g_SavePlacementOverride = placement;
    g_WorkSaveExtensionAdded = appended;
    *position = p;
    return 1;
}

namespace {

// Digits with at most one point (at least one digit) from *p; 1 when read.
int SkipPlainNumber(const char* text, int* p)
{
    int digits = 0, points = 0;
    for (;; ++*p) {
        if (std::isdigit(static_cast<unsigned char>(text[*p]))) {
            ++digits;
        } else if (text[*p] == '.' && points == 0) {
            ++points;
        } else {
            return digits > 0;
        }
    }
}

}  // namespace

int IsWholeDifferenceArgument(const char* text)
{
    int p = 0;
    if (text[p] == '+' || text[p] == '-') ++p;
    if (!SkipPlainNumber(text, &p)) return 0;
    if (std::strchr("HhNn", text[p]) == nullptr || text[p] == '\0') return 0;
    ++p;
    if (text[p] == 'P' || text[p] == 'p') {
        ++p;
    } else if (std::isdigit(static_cast<unsigned char>(text[p]))) {
        while (std::isdigit(static_cast<unsigned char>(text[p]))) ++p;  // the pen number, read whole
    }
    if (text[p] == 'K' || text[p] == 'k') ++p;
    if (text[p] == ',') {
        ++p;
        if (text[p] == '+' || text[p] == '-') ++p;
        if (!SkipPlainNumber(text, &p)) return 0;
    }
    while (IsBlank(text[p])) ++p;
    return text[p] == '\0';
}

int ParseDifferenceArgument(const char* text)
{
    int p = 0;
    if (text[p] == '+') g_DifferenceArea = 1;
    if (text[p] == '-') g_DifferenceArea = -1;
    if (text[p] == '+' || text[p] == '-') ++p;
    g_DifferenceMargin = ConvertNumberText(text + p);
    while (text[p] != '\0' && std::strchr("1234567890.", text[p]) != nullptr) ++p;
    while (text[p] != '\0' && !IsBlank(text[p]) && std::strchr("HhNn", text[p]) == nullptr) ++p;
    if (text[p] != 'H' && text[p] != 'h' && text[p] != 'N' && text[p] != 'n') return 0;
    ++p;
    g_DifferenceOffset = 0.0;
    // "P", or no pen: the paint colour; digits: the pen, read whole (whether it exists is the painting's
    // to say: "H20" is pen 20, not 2).
    g_DifferenceUsesPen = std::isdigit(static_cast<unsigned char>(text[p])) ? 1 : 0;
    if (text[p] == 'P' || text[p] == 'p') {
        ++p;
    } else if (g_DifferenceUsesPen) {
        long pen = 0;
        while (std::isdigit(static_cast<unsigned char>(text[p]))) {
            if (pen < 1000) pen = pen * 10 + (text[p] - '0');
            ++p;
        }
        g_DifferencePen = static_cast<int>(pen);
    }
    if (text[p] == 'K' || text[p] == 'k') {
        g_DifferenceKeepSameColour = 0;
        ++p;
    }
    if (text[p] == ',') {
        g_DifferenceOffset = ConvertNumberText(text + p + 1);
        while (text[p] != '\0' && !IsBlank(text[p])) ++p;
    }
    while (IsBlank(text[p])) ++p;
    return text[p] != '\0';
}

std::string ResolveShellLink(const char* path)
{
    const std::string target = ReadLinkTarget(path);
    if (target.empty() || target[0] == '/') return target;
    // A relative link target is relative to the link's own folder.
    return JoinPath(std::string(path, static_cast<size_t>(FindLastPathSeparator(path) + 1)), target);
}

// --- Switch bodies -----------------------------------------------------------------------------------

int ParseFileSwitch(const char* line, int position, const char* extension, char* path, int pathSize, int* given)
{
    char name[kPathSize];
    int quoted = 0;
    const int after = ReadSwitchName(line, position, "", name, sizeof name, &quoted);
    if (after < 0) return -1;
    if (!AppendDefaultExtension(name, sizeof name, extension) || !TakeCommandLinePath(name, path, pathSize)) return -1;
    *given = 1;
    return after;
}

int ParseIniSwitch(const char* line, int position)
{
    if ((line[position] == 'C' || line[position] == 'c') && IsBlank(line[position + 1])) {
        return ParseFileSwitch(line, position + 1, ".CTC", g_CmdCtcFile, sizeof g_CmdCtcFile, &g_CmdCtcGiven);
    }
    return ParseFileSwitch(line, position, ".INI", g_CmdIniFile, sizeof g_CmdIniFile, &g_CmdIniGiven);
}

int ParseToolTableSwitch(const char* line, int position)
{
    char name[kPathSize];
    int quoted = 0;
    const int after = ReadSwitchName(line, position, ",", name, sizeof name, &quoted);
    if (after < 0) return -1;
    if (!AppendDefaultExtension(name, sizeof name, ".TTL") ||
        !TakeCommandLinePath(name, g_ToolTableFilePath, sizeof g_ToolTableFilePath)) {
        return -1;
    }
    g_CmdToolTableGiven = 1;
    if (line[after] != ',') return after;
    // The tool in the spindle: a whole number from 1, to the argument's end ("2x" is no tool 2).
    int tool = 0;
    const int end = ReadWholeCount(line, after + 1, &tool);
    if (end < 0 || tool < 1) return -1;
    g_CmdToolNumber = tool;
    return end;
}

// -O: one file to save. A second -O would leave the first unsaved without a word: the line is refused.
int ParseSaveSwitch(const char* line, int position)
{
    const int earlier = g_CmdSaveWork;
    int p = position;
    if (!ParseSaveFileArgument(line, &p, g_WorkSavePath)) return -1;
    if (earlier > 0) {
        // The switch as written, from its "-" (or "/") and letter.
        RefuseSecondSaveFile(std::string(line + position - 2, static_cast<size_t>(p - position + 2)).c_str());
        return -1;
    }
    return p;
}

int ParseBasicModelSwitch(const char* line, int position)
{
    int p = position;
    if (!ParseWorkFileArgument(line, &p, g_BasicModelPath, 2)) return -1;
    GetFileNamePart(g_BasicModelPath, 1, g_BasicModelTitle, sizeof g_BasicModelTitle);
    return p + 1;
}

// -D(box), -DX/-DY/-DZ(cylinder) or -D<work argument>.
int ParseWorkSwitch(const char* line, int position)
{
    const int p = SkipBlanks(line, position);
    const int axisLetter = std::toupper(static_cast<unsigned char>(line[p]));
    double values[6];
    if ((axisLetter == 'X' || axisLetter == 'Y' || axisLetter == 'Z') && line[p + 1] == '(') {
        const int after = ReadFixedNumberList(line, p + 1, values, 6);
        if (after < 0) return -1;
        for (int i = 0; i < 6; ++i) g_CylinderValues[i] = values[i];
        g_CylinderAxis = axisLetter - 'X';
        g_CmdWorkKind = CMD_WORK_CYLINDER;
        g_WorkFilePath[0] = '\0';
        g_CmdWorkGiven = 1;
        return after;
    }
    if (line[p] == '(') {
        const int after = ReadFixedNumberList(line, p, values, 6);
        if (after < 0) return -1;
        for (int i = 0; i < 3; ++i) {
            g_InitialSizeMaxCorner[i] = values[i];
            g_InitialSizeMinCorner[i] = values[3 + i];
        }
        g_CmdWorkKind = CMD_WORK_BOX;
        g_WorkFilePath[0] = '\0';
        g_CmdWorkGiven = 1;
        return after;
    } else {
        int q = position;
        if (!ParseWorkFileArgument(line, &q, g_WorkFilePath, 1)) return -1;
        g_CmdWorkKind = CMD_WORK_FILE;
        g_CmdWorkGiven = 1;
        return q + 1;
    }
}

int ParseStartPositionSwitch(const char* line, int position)
{
    int p = position;
    if (line[p] == 'M' || line[p] == 'm') {
        g_CmdStartPositionMachine = 1;
        ++p;
    }
    double values[5];
    int count = 0;
    const int after = ReadNumberList(line, p, values, 5, &count);
    if (after < 0 || count < 3) return -1;
    for (int i = 0; i < count; ++i) g_ControlPoint.axis[i] = values[i];
    g_CmdStartPositionGiven = 1;
    return after;
}

int ParsePitchSwitch(const char* line, int position)
{
    double values[2];
    const int after = ReadFixedNumberList(line, position, values, 2);
    // A work pitch of 0 or less makes no work, a move pitch below 0 or the smallest one above 0 no run:
    // the switch is malformed.
    if (after < 0 || !IsMovePitchAcceptable(values[1]) || !SetWorkPitch(values[0])) return -1;
    g_MovePitch = values[1];
    return after;
}

int ParseWindowRectSwitch(const char* line, int position)
{
    double values[4];
    const int after = ReadFixedNumberList(line, position, values, 4);
    if (after < 0) return -1;
    int rect[4];
    for (int i = 0; i < 4; ++i) {
        rect[i] = values[i] > INT_MAX ? INT_MAX : values[i] < INT_MIN ? INT_MIN : static_cast<int>(values[i]);
    }
    g_WindowX = rect[0];
    g_WindowY = rect[1];
    g_WindowWidth = rect[2];
    g_WindowHeight = rect[3];
    g_CmdWindowRectGiven = 1;
    return after;
}

int ParseMoveEdit(const char* line, int position)
{
    double values[3];
    const int after = ReadFixedNumberList(line, position, values, 3);
    if (after < 0) return -1;
    // A shift beyond any machine's travel (a kilometre) would leave coordinates no file can hold.
    const double kLongestShift = 1e6;
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(values[i]) <= kLongestShift)) return -1;
    }
    for (int i = 0; i < 3; ++i) g_MoveWorkVector[i] = values[i];
    g_CmdMoveWork = 1;
    g_SilentMode = 1;
    return after;
}

int ParseRotateEdit(const char* line, int position)
{
    int p = position;
    const int axisLetter = std::toupper(static_cast<unsigned char>(line[p]));
    if (axisLetter == 'X' || axisLetter == 'Y' || axisLetter == 'Z') {
        g_RotateAxis = axisLetter - 'X';
        ++p;
    }
    g_CmdRotateWork = 1;
    g_SilentMode = 1;
    // The angle is one number read whole to the argument's end ("1O", "abc" are refused). A switch that
    // ends at its axis gives none: the line is refused once it is read whole (FinishCommandLine).
    if (line[p] == '\0' || line[p] == ' ' || line[p] == '\t') {
        g_RotateAngleMissing = 1;
        return p;
    }
    int end = p;
    double angle = 0.0;
    if (ReadWholeValue(&end, line, &angle) != WHOLE_VALUE_READ || SkipToBlank(line, end) != end) return -1;
    g_RotateAngle = angle;
    return end;
}

int ParsePaintEdit(const char* line, int position)
{
    const char* text = line + position;
    const int first = std::toupper(static_cast<unsigned char>(text[0]));
    if (first == 'P') {
        g_CmdPaint = 1;
    } else if (first == 'C') {
        g_CmdPaint = 2;
    } else if (first == 'A') {
        g_CmdStripPen = 16;
    } else if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        // A pen number read whole, then "C"; whether the pen exists is the strip command's to say.
        int pen = 0;
        int p = position;
        while (std::isdigit(static_cast<unsigned char>(line[p])) && pen < 1000) pen = pen * 10 + (line[p++] - '0');
        if (std::toupper(static_cast<unsigned char>(line[p])) != 'C' || SkipToBlank(line, p + 1) != p + 1) return -1;
        if (pen < 1) return -1;
        g_CmdStripPen = pen;
    } else {
        return -1;
    }
    // "P", "C" and "AC" stand alone.
    const int length = first == 'A' ? 2 : 1;
    if (std::isalpha(static_cast<unsigned char>(text[0])) &&
        (SkipToBlank(line, position) != position + length ||
         (first == 'A' && std::toupper(static_cast<unsigned char>(text[1])) != 'C'))) {
        return -1;
    }
    g_MainWindowIconic = 1;
    g_SilentMode = 1;
    return SkipToBlank(line, position);
}

int ParseDifferenceEdit(const char* line, int position)
{
    char text[kListTextSize];
    const int end = SkipToBlank(line, position);
    if (end - position >= kListTextSize) return -1;
    std::memcpy(text, line + position, end - position);
    text[end - position] = '\0';
    if (!IsWholeDifferenceArgument(text)) return -1;
    ParseDifferenceArgument(text);
    g_CmdDifference = 1;
    g_MainWindowIconic = 1;
    g_SilentMode = 1;
    return end;
}
