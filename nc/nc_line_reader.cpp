// The NC line reader: one line at a time from the main program, a sub-program level or the reader
// plug-in, with the replacement rules, the character check, optional block skip, the line-end
// normalisation and the sequence search.
#include "nc/nc_line_reader.h"

#include <cstdlib>
#include <cstring>

#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/editor_plugin_services.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "nc/nc_alarm_record.h"
#include "nc/nc_alarms.h"
#include "nc/reader_plugin.h"
#include "nc/subprogram_calls.h"
#include "nc/subprograms.h"
#include "nc/compensation_state.h"
#include "platform/ui/progress.h"

char g_NcLineBuffer[NC_LINE_BUFFER_SIZE] = {};
int g_NcLineLength = 0;
FILE* g_NcFile = nullptr;

namespace {

constexpr int LINE_TEXT_MAX = NC_LINE_BUFFER_SIZE - 1;  // characters a line may hold (line feed included)

inline unsigned char FoldCase(unsigned char c) { return (c >= 'A' && c <= 'Z') ? (unsigned char)(c + ('a' - 'A')) : c; }

// 1 when text at line matches the rule text over its length, without regard to ASCII case.
int MatchesIgnoringCase(const char* line, int available, const char* text, int length)
{
    if (length > available) return 0;
    for (int k = 0; k < length; ++k) {
        if (FoldCase((unsigned char)line[k]) != FoldCase((unsigned char)text[k])) return 0;
    }
    return 1;
}

// The main program's file and each sub-program file level, with what has been read of them.
NcFileLines s_MainLines = {};
NcFileLines s_LevelLines[MAX_CALL_LEVELS] = {};

void StartFileLines(NcFileLines* source, FILE* file)
{
    source->file = file;
    source->consumed = 0;
    source->sizeAtStart = -1;
    source->lineBytes = source->pendingEnds = 0;
    source->started = source->leadLooked = source->textSeen = 0;
    source->blockStart = source->blockEnd = 0;
}

// The size of the file source begins to read, and where its reading begins (-1 when it cannot be
// told: a stream without positions).
void MeasureFileAtStart(NcFileLines* source, FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return;
    const long size = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0) return;
    source->consumed = here;
    source->sizeAtStart = size;
}

// An NC alarm of the reading, unless the pass has one already.
void RaiseNcInputAlarm(int code) { RAISE_NC_ALARM(code, 0); }

int IsBlankText(const char* text, int length)
{
    for (int k = 0; k < length; ++k) {
        if (text[k] != ' ' && text[k] != '\t') return 0;
    }
    return 1;
}

// Counts a line of any level in the block counter, unless the cutter compensation reads ahead.
void CountBlockLine()
{
    if (g_Compensation.state == 0) ++g_BlockLineNumber;
}

// Leaves the sub-program file level on top: the depth goes down and its file is closed.
void LeaveSubprogramFileLevel(int level)
{
    if (RefuseUnfoundLocalSubprogram(level)) {
        // The level is left with the alarm below.
    } else if (RepeatSubprogramLevel(level)) {
        return;  // it runs again from its start
    }
    if (g_CallLevels[level].file != nullptr) std::fclose(g_CallLevels[level].file);
    g_CallLevels[level].file = nullptr;
    ForgetSubprogramFileLines(level);
    --g_SubprogramDepth;
    if (g_SubprogramDepth == 0) HideSubProgress();
    SetLevelStartLine(CurrentLineCounter());
}

// A jump whose label the level (-1: the main program) does not hold after it: the alarm, named at the
// jump's line (the level is not left, so the alarm names its place); 1 when it was raised.
int RefuseUnfoundJumpTarget(int level)
{
    if (!g_JumpSearchPending) return 0;
    g_JumpSearchPending = 0;
    g_SequenceSearchNumber = -1;
    if (level < 0) {
        g_NcLineNumber = g_JumpLine;
    } else {
        g_SubprogramLineCount[level] = g_JumpLine;
    }
    RaiseNcInputAlarm(NC_ALARM_JUMP_TARGET_NOT_FOUND);
    return 1;
}

// One line of an in-memory sub-program level; 0 when the level has no text left (it is then left).
int ReadMemoryLevelLine(int level)
{
    const int index = g_SubprogramIndex[level];
    if (g_ProgramText == nullptr || g_MemorySubprogramOffsets == nullptr || index < 0 ||
        index >= MEMORY_SUBPROGRAM_SLOTS ||
        (g_MemorySubprogramLengths != nullptr && g_SubprogramOffset[level] >= g_MemorySubprogramLengths[index])) {
        if (RefuseUnfoundJumpTarget(level)) return 0;
        if (RepeatSubprogramLevel(level)) return 0;  // it runs again from its start
        g_SubprogramInMemory[level] = 0;
        --g_SubprogramDepth;
        if (g_SubprogramDepth == 0) HideSubProgress();
        SetLevelStartLine(CurrentLineCounter());
        return 0;
    }
    const int64_t start = g_SubprogramOffset[level];
    const char* text = g_ProgramText + g_MemorySubprogramOffsets[index] + start;
    // The sub-program's text ends at its indexed length, also when its last line was skipped.
    const int64_t rest = g_MemorySubprogramLengths != nullptr ? g_MemorySubprogramLengths[index] - start : INT32_MAX;
    int64_t n64 = 0;
    while (n64 < rest && text[n64] != '\0') ++n64;
    const int tooLong = n64 > NC_LINE_TEXT_MAX;
    const int n = tooLong ? 0 : (int)n64;
    std::memcpy(g_NcLineBuffer, text, (size_t)n);
    g_NcLineBuffer[n] = '\n';
    g_NcLineBuffer[n + 1] = '\0';
    g_NcLineLength = n + 1;
    g_LevelLineNumber = ++g_SubprogramLineCount[level];
    CountBlockLine();
    if (LoadRunFlag(g_RunMode) > RUN_IDLE && g_EditorOpen && g_EditorFollowsRun) {
        if (start == 0) {
            EditorJumpToLine(g_EditorKind, g_LevelLineNumber, 0);
        } else {
            EditorFollowRunLine(g_EditorKind, g_LevelLineNumber);
        }
    }
    // The text's NUL ends the line (the last line of the text may end without one).
    g_SubprogramOffset[level] += n64 < rest ? n64 + 1 : n64;
    if (g_SubprogramDepth == 1) AddSubProgress(g_NcLineLength);
    if (tooLong) {
        // No part of a line that does not fit the buffer runs.
        RaiseNcInputAlarm(NC_ALARM_LINE_TOO_LONG);
        return 0;
    }
    return 1;
}

// A file line that could not be delivered: the alarm of its kind (the line has been counted).
void RefuseFileLine(int result)
{
    RaiseNcInputAlarm(result == NC_FILE_NOT_TEXT ? NC_ALARM_NOT_TEXT : NC_ALARM_LINE_TOO_LONG);
}

// One raw line of the main program; 0 when there is none this time.
int ReadMainProgramLine()
{
    const int result = ReadNcFileLine(&s_MainLines, g_NcFile, g_NcLineBuffer);
    if (result == NC_FILE_END || result == NC_FILE_SHORTENED) {
        // The input ends: a file cut short while it was read, or a program that held nothing, is not
        // taken for a whole program.
        if (result == NC_FILE_SHORTENED) {
            RaiseNcInputAlarm(NC_ALARM_FILE_SHORTENED);
        } else if (RefuseUnfoundJumpTarget(-1)) {
            // the jump's alarm
        } else if (g_NcFile != nullptr && !s_MainLines.textSeen) {
            RaiseNcInputAlarm(NC_ALARM_EMPTY_PROGRAM);
        }
        EndNcInput();
        return 0;
    }
    ++g_NcLineNumber;
    CountBlockLine();
    if (LoadRunFlag(g_RunMode) > RUN_IDLE && g_EditorOpen) EditorFollowRunLine(g_EditorKind, g_NcLineNumber);
    g_NcLineLength = s_MainLines.lineBytes;
    AddProgress(s_MainLines.lineBytes);
    if (result != NC_FILE_LINE) {
        RefuseFileLine(result);
        return 0;
    }
    return 1;
}

// One raw line from the source of the current level; 0 when there is none this time.
int ReadRawLine()
{
    if (g_SubprogramDepth <= 0) return ReadMainProgramLine();
    const int level = g_SubprogramDepth > MAX_CALL_LEVELS ? MAX_CALL_LEVELS - 1 : g_SubprogramDepth - 1;
    if (g_SubprogramInMemory[level]) return ReadMemoryLevelLine(level);
    NcFileLines* source = &s_LevelLines[level];
    const int result = ReadNcFileLine(source, g_CallLevels[level].file, g_NcLineBuffer);
    if (result == NC_FILE_END && RefuseUnfoundJumpTarget(level)) return 0;
    if (result == NC_FILE_END || result == NC_FILE_SHORTENED) {
        LeaveSubprogramFileLevel(level);
        if (result == NC_FILE_SHORTENED) RaiseNcInputAlarm(NC_ALARM_FILE_SHORTENED);
        return 0;
    }
    ++g_SubprogramLineCount[level];
    CountBlockLine();
    g_NcLineLength = source->lineBytes;
    if (g_SubprogramDepth == 1) AddSubProgress(source->lineBytes);
    if (result != NC_FILE_LINE) {
        RefuseFileLine(result);
        return 0;
    }
    return 1;
}

// The next path record of the reader plug-in.
int ReadPluginRecord()
{
    const int status = CallReaderPluginPathNext();
    if (ReaderPluginHasTotalBlock()) AddProgress(1);
    if (g_ReaderPath.blockNumber != 0) {
        g_NcLineNumber = g_ReaderPath.blockNumber;
        if (g_Compensation.state == 0) g_BlockLineNumber = g_ReaderPath.blockNumber;
    } else {
        ++g_NcLineNumber;
        CountBlockLine();
    }
    if (status != 0) return 1;
    EndNcInput();
    return 0;
}

// A CR LF end becomes one line feed; a line without a line end gets one.
void NormaliseLineEnd()
{
    int length = (int)std::strlen(g_NcLineBuffer);
    if (length >= 2 && g_NcLineBuffer[length - 2] == '\r' && g_NcLineBuffer[length - 1] == '\n') {
        g_NcLineBuffer[length - 2] = '\n';
        g_NcLineBuffer[length - 1] = '\0';
        return;
    }
    if (length > 0 && g_NcLineBuffer[length - 1] == '\n') return;
    if (length >= LINE_TEXT_MAX) length = LINE_TEXT_MAX - 1;  // keep room for the line feed
    g_NcLineBuffer[length] = '\n';
    g_NcLineBuffer[length + 1] = '\0';
}

// Index of the rules by their folded first character: head[c] is the first rule starting
// with c, next[r] the following one, both in file order; -1 ends a list.
struct RuleIndex {
    int head[256];
    int next[REPLACE_RULE_MAX];
};

void BuildRuleIndex(RuleIndex* index, int count)
{
    for (int c = 0; c < 256; ++c) index->head[c] = -1;
    for (int r = count - 1; r >= 0; --r) {
        if (g_ReplaceRules.fromLength[r] <= 0 || g_ReplaceRules.fromText[r] == nullptr) continue;
        const unsigned char first = FoldCase((unsigned char)g_ReplaceRules.fromText[r][0]);
        index->next[r] = index->head[first];
        index->head[first] = r;
    }
}

int RuleCount()
{
    int count = g_ReplaceRules.count;
    if (count < 0) count = 0;
    if (count > REPLACE_RULE_MAX) count = REPLACE_RULE_MAX;
    return count;
}

}  // namespace

void EndNcInput()
{
    g_IncrementalMode = 0;
    g_NcRunState = NC_RUN_INPUT_ENDED;
    if (g_LookaheadCount == 0) {
        g_NcRunState = NC_RUN_FINISHED;
        if (g_DialectHeidenhain) CheckRotaryTurnOver360(0);
    }
}

namespace {

// 1 when the file of source ended before the size it had when its reading began.
int WasNcFileShortened(const NcFileLines* source)
{
    return source->sizeAtStart >= 0 && source->consumed < source->sizeAtStart;
}

// 1 when the block of source holds a byte to read (it is refilled from the file when it is used up).
int HasBufferedByte(NcFileLines* source)
{
    if (source->blockStart < source->blockEnd) return 1;
    source->blockStart = 0;
    source->blockEnd = (int)std::fread(source->block, 1, sizeof source->block, source->file);
    return source->blockEnd > 0;
}

// The next byte of source without taking it; EOF at the end of the file.
int PeekByte(NcFileLines* source)
{
    return HasBufferedByte(source) ? (unsigned char)source->block[source->blockStart] : EOF;
}

// The first bytes of the file: a UTF-8 byte-order mark is passed over (its bytes count for the first
// line); 1 when they are a UTF-16 one (also passed over: the file is no text).
int TakeByteOrderMark(NcFileLines* source)
{
    source->leadLooked = 1;
    if (!HasBufferedByte(source)) return 0;
    // The block was filled from the file's start: a mark stands whole in it when the file holds one.
    const unsigned char* b = (const unsigned char*)source->block + source->blockStart;
    const int available = source->blockEnd - source->blockStart;
    int mark = 0;
    int utf16 = 0;
    if (available >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        mark = 3;
    } else if (available >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        mark = 2;
        utf16 = 1;
    }
    source->blockStart += mark;
    source->lineBytes += mark;
    return utf16;
}

}  // namespace

int ReadNcFileLine(NcFileLines* source, FILE* file, char* buffer)
{
    if (source->file != file) StartFileLines(source, file);
    source->lineBytes = 0;
    buffer[0] = '\0';
    if (file == nullptr) return NC_FILE_END;
    if (source->pendingEnds > 0) {
        --source->pendingEnds;
        buffer[0] = '\n';
        buffer[1] = '\0';
        return NC_FILE_LINE;
    }
    if (!source->started) {
        source->started = 1;
        MeasureFileAtStart(source, file);
    }
    int notText = !source->leadLooked && source->consumed == 0 && TakeByteOrderMark(source);
    int n = 0;
    int tooLong = 0;
    int ended = 0;  // the file's end came
    int any = source->lineBytes > 0;
    for (;;) {
        if (!HasBufferedByte(source)) {
            ended = 1;
            break;
        }
        // The text up to the next line feed or carriage return in the block (a NUL is no text).
        const char* text = source->block + source->blockStart;
        const int available = source->blockEnd - source->blockStart;
        const char* feed = (const char*)std::memchr(text, '\n', (size_t)available);
        int k = feed != nullptr ? (int)(feed - text) : available;
        const char* ret = (const char*)std::memchr(text, '\r', (size_t)k);
        if (ret != nullptr) k = (int)(ret - text);
        if (std::memchr(text, '\0', (size_t)k) != nullptr) notText = 1;
        const int room = NC_LINE_TEXT_MAX - n;
        const int copied = k < room ? k : room;
        std::memcpy(buffer + n, text, (size_t)copied);
        n += copied;
        if (k > room) tooLong = 1;  // the rest of the line is read and dropped with it
        source->blockStart += k;
        source->lineBytes += k;
        if (k > 0) any = 1;
        if (k == available) continue;  // the line goes on in the next block
        any = 1;
        const char end = text[k];
        ++source->blockStart;
        ++source->lineBytes;
        if (end == '\r') {
            // Carriage returns up to a line feed end the line once (CR LF, also CR CR LF); carriage
            // returns that no line feed follows end one line each.
            int returns = 1;
            while (PeekByte(source) == '\r') {
                ++returns;
                ++source->blockStart;
                ++source->lineBytes;
            }
            if (PeekByte(source) == '\n') {
                ++source->blockStart;
                ++source->lineBytes;
            } else {
                source->pendingEnds = returns - 1;
            }
        }
        break;
    }
    source->consumed += source->lineBytes;
    // A file that ends before its size at the start was cut while it was read: a line its end cut
    // short is not delivered.
    if (ended && WasNcFileShortened(source)) return NC_FILE_SHORTENED;
    if (!any) return NC_FILE_END;
    buffer[n] = '\n';
    buffer[n + 1] = '\0';
    if (notText) return NC_FILE_NOT_TEXT;
    if (tooLong) return NC_FILE_LINE_TOO_LONG;
    if (!source->textSeen && !IsBlankText(buffer, n)) source->textSeen = 1;
    return NC_FILE_LINE;
}

// A source whose file is none starts afresh with the next file it is given.
void ResetNcFileLines()
{
    s_MainLines.file = nullptr;
    for (NcFileLines& level : s_LevelLines) level.file = nullptr;
}

void ForgetSubprogramFileLines(int level)
{
    if (level >= 0 && level < MAX_CALL_LEVELS) s_LevelLines[level].file = nullptr;
}

void ApplyReplaceRules(int* length, char* line)
{
    const int count = RuleCount();
    if (count == 0 || line == nullptr) return;
    // The index depends only on the rule table: rebuild it when the table has changed.
    static thread_local RuleIndex index;
    static thread_local uint32_t indexGeneration = 0;
    static thread_local int indexCount = -1;
    if (indexCount != count || indexGeneration != g_ReplaceRulesGeneration) {
        BuildRuleIndex(&index, count);
        indexCount = count;
        indexGeneration = g_ReplaceRulesGeneration;
    }
    const int n = (int)std::strlen(line);
    int matchRule[NC_REPLACE_MATCH_MAX];
    int matchPos[NC_REPLACE_MATCH_MAX];
    int matches = 0;
    for (int pos = 0; pos <= n && matches < NC_REPLACE_MATCH_MAX;) {
        int found = -1;
        for (int r = index.head[FoldCase((unsigned char)line[pos])]; r >= 0; r = index.next[r]) {
            if (MatchesIgnoringCase(line + pos, n - pos, g_ReplaceRules.fromText[r], g_ReplaceRules.fromLength[r])) {
                found = r;
                break;
            }
        }
        if (found < 0) {
            ++pos;
            continue;
        }
        matchRule[matches] = found;
        matchPos[matches++] = pos;
        pos += g_ReplaceRules.fromLength[found] + 1;
    }
    if (matches == 0) return;
    char out[NC_LINE_BUFFER_SIZE];
    int outLength = 0;
    int source = 0;
    int change = 0;
    for (int m = 0; m < matches; ++m) {
        const int r = matchRule[m];
        const int from = g_ReplaceRules.fromLength[r];
        const int to = g_ReplaceRules.toLength[r] > 0 ? g_ReplaceRules.toLength[r] : 0;
        const int keep = matchPos[m] - source;
        std::memcpy(out + outLength, line + source, (size_t)keep);
        outLength += keep;
        source = matchPos[m] + from;
        // A replacement that would make the line longer than the buffer allows is not made.
        const int restAfter = n - source;
        if (outLength + to + restAfter > LINE_TEXT_MAX) {
            std::memcpy(out + outLength, line + matchPos[m], (size_t)from);
            outLength += from;
            continue;
        }
        if (to > 0) std::memcpy(out + outLength, g_ReplaceRules.toText[r], (size_t)to);
        outLength += to;
        change += to - from;
    }
    std::memcpy(out + outLength, line + source, (size_t)(n - source));
    outLength += n - source;
    out[outLength] = '\0';
    std::memcpy(line, out, (size_t)outLength + 1);
    if (length) *length += change;
}

void ApplyReplaceRulesType2(int* length, char* line)
{
    const int count = RuleCount();
    if (count == 0 || line == nullptr) return;
    int n = (int)std::strlen(line);
    // Folded characters present in the line (a superset after replacements), to skip hopeless rules.
    unsigned char present[256] = {};
    for (int k = 0; k < n; ++k) present[FoldCase((unsigned char)line[k])] = 1;
    for (int r = 0; r < count; ++r) {
        const int from = g_ReplaceRules.fromLength[r];
        const char* fromText = g_ReplaceRules.fromText[r];
        if (from <= 0 || fromText == nullptr || !present[FoldCase((unsigned char)fromText[0])]) continue;
        int pos = 0;
        while (pos <= n && !MatchesIgnoringCase(line + pos, n - pos, fromText, from)) ++pos;
        if (pos > n) continue;
        const int to = g_ReplaceRules.toLength[r] > 0 ? g_ReplaceRules.toLength[r] : 0;
        if (n - from + to > LINE_TEXT_MAX) continue;  // would not fit the buffer
        std::memmove(line + pos + to, line + pos + from, (size_t)(n - pos - from) + 1);
        if (to > 0) std::memcpy(line + pos, g_ReplaceRules.toText[r], (size_t)to);
        for (int k = 0; k < to; ++k) present[FoldCase((unsigned char)line[pos + k])] = 1;
        n += to - from;
        if (length) *length += to - from;
    }
}

int CheckNcLineSyntax(const char* line, int* column)
{
    int length = (int)std::strlen(line);
    for (int k = 0; k < 2 && length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'); ++k) --length;
    const int setLength = (g_CheckChars != nullptr && g_CheckCharsLength > 0) ? g_CheckCharsLength : 0;
    int points = 0;
    int inComment = 0;
    for (int k = 0; k < length; ++k) {
        const char c = line[k];
        if (inComment) {
            if (c != ')') continue;
            inComment = 0;
        }
        if (setLength > 0 && !(c >= '0' && c <= '9') && std::memchr(g_CheckChars, c, (size_t)setLength) == nullptr) {
            REPLACE_NC_ALARM(NC_ALARM_BAD_CHARACTER, k + 1);
            g_NcAlarmChar = c;
            if (column) *column = k + 1;
            return 1;
        }
        if (c == '(') {
            inComment = 1;
        } else if (c == '.') {
            if (++points >= 2) {
                REPLACE_NC_ALARM(NC_ALARM_DOUBLE_POINT, k + 1);
                if (column) *column = k + 1;
                return 1;
            }
        } else if ((c >= 'A' && c <= 'Z') || c == '#') {
            points = 0;
        }
    }
    return 0;
}

int IsBlockSkipped()
{
    if (g_NcLineBuffer[0] != '/') return 0;
    const char c = g_NcLineBuffer[1];
    if (c >= '2' && c <= '9') return g_OptionalBlockSkip[c - '0'] ? 1 : 0;
    return (g_OptionalBlockSkip[0] || g_OptionalBlockSkip[1]) ? 1 : 0;
}

int SequenceNumberSearch()
{
    const char* line = g_NcLineBuffer;
    const char* n = std::strchr(line, 'N');
    if (n == nullptr) return 1;
    const char* open = std::strchr(line, '(');
    if (open != nullptr && open < n) {
        const char* close = std::strchr(line, ')');
        if (close == nullptr) return 1;  // the comment runs to the end of the line
        n = std::strchr(close + 1, 'N');
        if (n == nullptr) return 1;
    }
    int match = 0;
    if (g_DialectCode == DIALECT_DEFAULT) {
        match = std::atoi(n + 1) == g_SequenceSearchNumber;
    } else if (g_DialectCode == DIALECT_OSP) {
        const int nameLength = (int)strnlen(g_SequenceSearchName, sizeof g_SequenceSearchName);
        match = MatchesIgnoringCase(n + 1, (int)std::strlen(n + 1), g_SequenceSearchName, nameLength);
    }
    if (!match) return 1;
    g_SequenceSearchNumber = -1;
    g_JumpSearchPending = 0;
    return 0;
}

void CutAtNonAlphanumeric(char* name, int limit)
{
    if (name == nullptr) return;
    for (int k = 0; k < limit && name[k] != '\0'; ++k) {
        const char c = name[k];
        const int alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!alnum) {
            name[k] = '\0';
            return;
        }
    }
}

int ReadNextNcLine()
{
    if (LoadRunFlag(g_StopBlockPending)) {
        StoreRunFlag(g_StopBlockPending, 0);
        return 1;
    }
    if (g_ActiveReaderPlugin >= 0) return ReadPluginRecord();
    for (;;) {
        if (!ReadRawLine()) return 0;
        if (g_ReplaceRules.count > 0) {
            if (g_ReplaceType2) {
                ApplyReplaceRulesType2(&g_NcLineLength, g_NcLineBuffer);
            } else {
                ApplyReplaceRules(&g_NcLineLength, g_NcLineBuffer);
            }
        }
        if (g_CodeCheck) {
            int column = 0;
            if (CheckNcLineSyntax(g_NcLineBuffer, &column)) {
                NormaliseLineEnd();
                return 0;
            }
        }
        if (g_OptionalBlockSkipAny && IsBlockSkipped()) continue;
        break;
    }
    NormaliseLineEnd();
    if (g_SequenceSearchNumber >= 0 && SequenceNumberSearch()) return 0;
    return 1;
}
