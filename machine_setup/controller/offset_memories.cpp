// The replacement rules, tool-offset memories, work offsets and reference points of the controller
// definition, and the readers of their "REPLACE", "MEMORY" and bare D/H/F lines. A number that lies
// outside its table passes the line over, so nothing is written outside the tables.
#include "machine_setup/controller/offset_memories.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/controller_line.h"
#include "machine_setup/settings/refused_values.h"
#include "machine_setup/settings/token_readers.h"
#include "platform/os/text.h"

ReplaceRuleTable g_ReplaceRules;
uint32_t g_ReplaceRulesGeneration = 0;
float g_ToolOffsetD[TOOL_OFFSET_COUNT];
float g_ToolOffsetD2[TOOL_OFFSET_COUNT];
unsigned char g_ToolOffsetDListed[TOOL_OFFSET_COUNT];
float g_ToolOffsetH[TOOL_OFFSET_COUNT];
float g_ToolOffsetH2[TOOL_OFFSET_COUNT];
float g_FeedTable[TOOL_OFFSET_COUNT] = {};
WorkOffsetEntry g_WorkOffsets[WORK_OFFSET_COUNT];
float g_ReferencePoints[REFERENCE_POINT_COUNT][5] = {};
int32_t g_ReferencePointGiven[REFERENCE_POINT_COUNT];

namespace {

// A second value (the wear) of a D or H line: its line, key and text, and the offset it went to. Kept
// until the whole file is read, since a "TOOL OFFSET MEMORY" line after it may make the memory type
// one that keeps one value per offset.
struct SecondValueLine {
    int line;
    char letter;
    int number;
    std::string key;
    std::string text;
};
std::vector<SecondValueLine> s_SecondValueLines;

// The key of a memory line: its text before the "=", "(" or value, without trailing blanks.
std::string MemoryLineKey(const char* line)
{
    int keyEnd = 0;
    while (line[keyEnd] != '\0' && line[keyEnd] != '=' && line[keyEnd] != '(' && line[keyEnd] != '\n') ++keyEnd;
    while (keyEnd > 0 && (line[keyEnd - 1] == ' ' || line[keyEnd - 1] == '\t')) --keyEnd;
    return std::string(line, (size_t)keyEnd);
}

// Offset number read at the cursor, truncated; -1 when it lies outside 0 to limit - 1.
int ReadTableNumber(int* cursor, const char* line, int limit)
{
    double value = 0.0;
    ReadNextNumber(cursor, line, &value);
    if (!(value > -1.0 && value < (double)limit)) return -1;
    int n = (int)value;  // truncation; -0.5 becomes 0
    return n >= 0 ? n : -1;
}

// A value of the line that cannot be read: the entry is left as it was and the value is named by the
// file, its line and the key (the line's text before its "=" or value).
void RefuseMemoryValue(const char* line)
{
    int valueStart = 0;
    while (line[valueStart] != '\0' && line[valueStart] != '=' && line[valueStart] != '(' && line[valueStart] != '\n')
        ++valueStart;
    if (line[valueStart] == '=') ++valueStart;
    while (line[valueStart] == ' ' || line[valueStart] == '\t') ++valueStart;
    int valueEnd = valueStart;
    while (line[valueEnd] != '\0' && line[valueEnd] != '\n' && line[valueEnd] != '\r') ++valueEnd;
    const std::string key = MemoryLineKey(line);
    const std::string value(line + valueStart, (size_t)(valueEnd - valueStart));
    NoteRefusedValue(g_ControllerFilePath, g_ControllerLineNumber, key.c_str(), value.c_str());
}

// D, H or F memory: number, then the first value two (three above 99) characters on, then for D and
// H a second value after a blank or tab that follows the first value. Both values are read whole: one
// that is no number, a comma after the first ("2,5" is no decimal number, nor radius 2 and wear 5), a
// second value of F, or text after them, refuses the line.
int ReadToolMemory(const char* line, int cursor, char letter)
{
    cursor = AdvanceCursor(line, cursor, 1);
    int n = ReadTableNumber(&cursor, line, TOOL_OFFSET_COUNT);
    if (n < 0) return 0;
    cursor = AdvanceCursor(line, cursor, n > 99 ? 3 : 2);
    SkipBlanksAndEquals(&cursor, line);
    double value = 0.0;
    if (ReadWholeValue(&cursor, line, &value) == WHOLE_VALUE_UNREADABLE) {
        RefuseMemoryValue(line);
        return 1;
    }
    const float first = ClampToFloat(value);
    double secondValue = 0.0;
    if (line[cursor] == ',') {
        RefuseMemoryValue(line);
        return 1;
    }
    while (line[cursor] == ' ' || line[cursor] == '\t') ++cursor;
    const int secondStart = cursor;
    if (letter != 'F' && ReadWholeValue(&cursor, line, &secondValue) == WHOLE_VALUE_UNREADABLE) {
        RefuseMemoryValue(line);
        return 1;
    }
    const int secondEnd = cursor;
    while (line[cursor] == ' ' || line[cursor] == '\t') ++cursor;
    if (line[cursor] != '\0' && line[cursor] != '\n' && line[cursor] != '\r') {
        RefuseMemoryValue(line);
        return 1;
    }
    const float second = ClampToFloat(secondValue);
    if (letter != 'F' && second != 0.0f) {
        s_SecondValueLines.push_back({g_ControllerLineNumber, letter, n, MemoryLineKey(line),
                                      std::string(line + secondStart, (size_t)(secondEnd - secondStart))});
    }
    if (letter == 'D') {
        g_ToolOffsetD[n] = first;
        g_ToolOffsetD2[n] = second;
        g_ToolOffsetDListed[n] = 1;
    } else if (letter == 'H') {
        g_ToolOffsetH[n] = first;
        g_ToolOffsetH2[n] = second;
    } else {
        g_FeedTable[n] = first;
    }
    return 1;
}

// Five doubles, "(x,y,z,a,b)" (the parentheses may be left out; values not written are 0), read whole:
// 0, with values unchanged and the line's value named, when one is no number, one is missing before one
// that is written, or more than five are written.
int ReadFiveNumbers(int cursor, const char* line, double values[5])
{
    SkipBlanksAndEquals(&cursor, line);
    double read[5];
    if (ReadWholeValueList(&cursor, line, read, 5) < 0) {
        RefuseMemoryValue(line);
        return 0;
    }
    for (int k = 0; k < 5; ++k) values[k] = read[k];
    return 1;
}

void ReadWorkOffsetValues(int cursor, const char* line, int entry)
{
    ReadFiveNumbers(cursor, line, g_WorkOffsets[entry].axis);
}

int ReadWkMemory(const char* line, int cursor)
{
    cursor = AdvanceCursor(line, cursor, 2);
    int n = ReadTableNumber(&cursor, line, WORK_OFFSET_COUNT);
    if (n < 0) return 0;
    cursor = AdvanceCursor(line, cursor, n > 99 ? 3 : 2);
    ReadWorkOffsetValues(cursor, line, n);
    return 1;
}

// "G5" and a digit 4 to 9: G54 is entry 1, G59 entry 6.
int ReadG5Memory(const char* line, int cursor)
{
    cursor = AdvanceCursor(line, cursor, 2);
    char digit = line[cursor];
    if (digit < '4' || digit > '9') return 0;
    int entry = digit - '0' - 3;
    cursor = AdvanceCursor(line, cursor, 2);
    ReadWorkOffsetValues(cursor, line, entry);
    return 1;
}

// "REF-PT" with an optional point digit 1 to 4 (no digit: point 1). Another digit would name a point
// the table does not have: the line is passed over.
int ReadReferencePoint(const char* line, int cursor)
{
    cursor = AdvanceCursor(line, cursor, 6);
    char c = line[cursor];
    int point = 0;
    if (c >= '1' && c <= '4') {
        point = c - '1';
        cursor = AdvanceCursor(line, cursor, 1);
    } else if (c >= '0' && c <= '9') {
        return 0;
    }
    double values[5];
    if (!ReadFiveNumbers(cursor, line, values)) return 1;
    for (int k = 0; k < 5; ++k) g_ReferencePoints[point][k] = (float)values[k];
    g_ReferencePointGiven[point] = 1;
    return 1;
}

// The memory forms at the cursor (the word after "MEMORY", or the letter of a bare offset line).
int ReadMemoryEntry(const char* line, int cursor)
{
    if (MatchesWordAt(line, cursor, "D")) return ReadToolMemory(line, cursor, 'D');
    if (MatchesWordAt(line, cursor, "H")) return ReadToolMemory(line, cursor, 'H');
    if (MatchesWordAt(line, cursor, "F")) return ReadToolMemory(line, cursor, 'F');
    if (MatchesWordAt(line, cursor, "EXOFS")) {
        ReadWorkOffsetValues(AdvanceCursor(line, cursor, 5), line, 0);
        return 1;
    }
    if (MatchesWordAt(line, cursor, "WK")) return ReadWkMemory(line, cursor);
    if (MatchesWordAt(line, cursor, "G5")) return ReadG5Memory(line, cursor);
    if (MatchesWordAt(line, cursor, "REF-PT")) return ReadReferencePoint(line, cursor);
    return 0;
}

// Copies length bytes into a new heap block (at least one byte, zero when length is 0).
char* CopyRuleText(const char* text, int length)
{
    char* block = (char*)std::malloc(length > 0 ? (size_t)length : 1);
    if (block == nullptr) return nullptr;
    if (length > 0) {
        std::memcpy(block, text, (size_t)length);
    } else {
        block[0] = '\0';
    }
    return block;
}

}  // namespace

int IsRadiusOffsetDefined(int n)
{
    if (n < 0 || n >= TOOL_OFFSET_COUNT) return 0;
    return g_ToolOffsetDListed[n] || g_ToolOffsetD[n] != 0.0f || g_ToolOffsetD2[n] != 0.0f;
}

void SetRadiusOffsetFromDiameter(int n, float diameter)
{
    if (n >= 0 && n < TOOL_OFFSET_COUNT) g_ToolOffsetD[n] = diameter * 0.5f;
}

void FreeReplaceRules()
{
    for (int k = 0; k < g_ReplaceRules.count && k < REPLACE_RULE_MAX; ++k) {
        std::free(g_ReplaceRules.fromText[k]);
        std::free(g_ReplaceRules.toText[k]);
        g_ReplaceRules.fromText[k] = nullptr;
        g_ReplaceRules.toText[k] = nullptr;
    }
    g_ReplaceRules.count = 0;
    ++g_ReplaceRulesGeneration;
}

void ClearOffsetMemories()
{
    std::memset(g_ToolOffsetD, 0, sizeof g_ToolOffsetD);
    std::memset(g_ToolOffsetD2, 0, sizeof g_ToolOffsetD2);
    std::memset(g_ToolOffsetDListed, 0, sizeof g_ToolOffsetDListed);
    std::memset(g_ToolOffsetH, 0, sizeof g_ToolOffsetH);
    std::memset(g_ToolOffsetH2, 0, sizeof g_ToolOffsetH2);
    std::memset(g_WorkOffsets, 0, sizeof g_WorkOffsets);
    std::memset(g_ReferencePointGiven, 0, sizeof g_ReferencePointGiven);
    s_SecondValueLines.clear();
}

void RefuseSecondValuesOfOneValueMemory()
{
    if (g_ToolOffsetMemoryType == TOOL_OFFSET_MEMORY_A) {
        for (const SecondValueLine& s : s_SecondValueLines) {
            const std::string key = s.key + " (memory type A: one value per offset)";
            NoteRefusedValue(g_ControllerFilePath, s.line, key.c_str(), s.text.c_str());
            if (s.letter == 'D') {
                g_ToolOffsetD2[s.number] = 0.0f;
            } else {
                g_ToolOffsetH2[s.number] = 0.0f;
            }
        }
    }
    s_SecondValueLines.clear();
}

int ReadReplaceRuleLine(const char* line)
{
    if (g_ReplaceRules.count >= REPLACE_RULE_MAX) return 0;
    int cursor = AdvanceCursor(line, 0, 7);
    int open = FindCharFrom(line, cursor, "\"'");
    if (open < 0) return 0;
    char quote[2] = {line[open], '\0'};
    int fromEnd = FindCharFrom(line, open + 1, quote);
    if (fromEnd < 0) return 0;
    int fromLength = fromEnd - open - 1;
    if (fromLength == 0) return 0;
    int toOpen = FindCharFrom(line, fromEnd + 1, quote);
    if (toOpen < 0) return 0;
    int toEnd = FindCharFrom(line, toOpen + 1, quote);
    if (toEnd < 0) return 0;
    int toLength = toEnd - toOpen - 1;

    char* fromText = CopyRuleText(line + open + 1, fromLength);
    char* toText = CopyRuleText(line + toOpen + 1, toLength);
    if (fromText == nullptr || toText == nullptr) {
        std::free(fromText);
        std::free(toText);
        return 0;
    }
    int n = g_ReplaceRules.count;
    g_ReplaceRules.fromText[n] = fromText;
    g_ReplaceRules.toText[n] = toText;
    g_ReplaceRules.fromLength[n] = fromLength;
    g_ReplaceRules.toLength[n] = toLength;
    g_ReplaceRules.count = n + 1;
    ++g_ReplaceRulesGeneration;
    return 1;
}

int ReadMemoryLine(const char* line)
{
    int cursor = AdvanceCursor(line, 0, 6);
    SkipBlanksAndEquals(&cursor, line);
    return ReadMemoryEntry(line, cursor);
}

int ReadBareOffsetLine(const char* line)
{
    if (!MatchesWordAt(line, 0, "D") && !MatchesWordAt(line, 0, "H") && !MatchesWordAt(line, 0, "F")) {
        return 0;
    }
    if (FindNumberStart(line, 1) != 1) return 0;
    ReadMemoryEntry(line, 0);
    return 1;
}
