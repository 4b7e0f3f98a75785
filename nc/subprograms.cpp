// The program index of an NC file run from memory (IndexNcFile and the look-ups) and the sub-program
// call stack: calls of in-memory sub-programs and of sub-program files, and the return.
#include "nc/subprograms.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>

#include <string>

#include "machine_setup/machine/modal_values.h"
#include "machine_setup/machine/mcode_names.h"
#include "machine_setup/settings/editor_plugin_services.h"
#include "platform/ui/shell_services.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "nc/interpreter_state.h"
#include "nc/nc_alarm_record.h"
#include "nc/nc_alarms.h"
#include "nc/nc_line_reader.h"
#include "nc/nc_words.h"
#include "platform/ui/progress.h"
#include "nc/subprogram_calls.h"
#include "platform/os/files.h"

const char* const kSubprogramNotFoundText[2] = {kNcAlarmTexts[NC_ALARM_SUBPROGRAM_NOT_FOUND].japanese,
                                                kNcAlarmTexts[NC_ALARM_SUBPROGRAM_NOT_FOUND].english};

int g_MainProgramBytes = 0;
CallLevel g_CallLevels[MAX_CALL_LEVELS];
char g_SubprogramPath[kPathSize] = {};
SubprogramSearch g_SubprogramSearch = {};

namespace {

constexpr int OSP_NAME_SIZE = 5;  // bytes per OSP name: at most four characters and a NUL

// Where the index scan stands in the file.
enum IndexSection { SECTION_MAIN, SECTION_IN_SUBPROGRAM, SECTION_AFTER_MAIN, SECTION_AFTER_SUBPROGRAM };

// The growing program text of one index pass.
struct ProgramTextBuffer {
    char* text;
    int64_t length;
    int64_t capacity;
};

// Appends length bytes; 0 when memory runs out (the text then stays as it was).
int AppendProgramText(ProgramTextBuffer* buffer, const char* bytes, int length)
{
    if (buffer->length + length + 1 > buffer->capacity) {
        int64_t capacity = buffer->capacity * 2;
        if (capacity < buffer->length + length + 1) capacity = buffer->length + length + 1;
        if (capacity > INT32_MAX) return 0;  // offsets are 32-bit
        char* grown = (char*)std::realloc(buffer->text, (size_t)capacity);
        if (grown == nullptr) return 0;
        buffer->text = grown;
        buffer->capacity = capacity;
    }
    std::memcpy(buffer->text + buffer->length, bytes, (size_t)length);
    buffer->length += length;
    buffer->text[buffer->length] = '\0';
    return 1;
}

// Position of the line's first word: the first ASCII letter, "(", ";" or line feed; behind an "N" the
// next such character. -1 when the line has none.
int FindFirstWord(const char* line)
{
    int k = 0;
    for (;; ++k) {
        const char c = line[k];
        if (c == '\0') return -1;
        if (std::isalpha((unsigned char)c) || c == '(' || c == ';' || c == '\n') break;
    }
    if (line[k] != 'N' && line[k] != 'n') return k;
    for (++k;; ++k) {
        const char c = line[k];
        if (c == '\0') return -1;
        if (std::isalpha((unsigned char)c) || c == '(' || c == ';' || c == '\n') return k;
    }
}

// The state of one index pass over the file.
struct IndexScan {
    int section;
    int lineNumber;   // of the line being scanned, from 1
    int entryLength;  // bytes of the sub-program being indexed
    int entryOffset;  // its O line's offset in the text
    int entryLine;    // its O line's number
};

// An "O" line after the main program starts the entry g_MemorySubprogramCount.
void StartIndexEntry(IndexScan* scan, const char* word, int offset, int length)
{
    const int slot = g_MemorySubprogramCount;
    if (g_DialectOsp && g_MemorySubprogramNames != nullptr) {
        char* name = g_MemorySubprogramNames + slot * OSP_NAME_SIZE;
        std::memset(name, 0, OSP_NAME_SIZE);
        std::strncpy(name, word + 1, OSP_NAME_SIZE - 1);
        CutAtNonAlphanumeric(name, OSP_NAME_SIZE - 1);
    } else {
        g_MemorySubprogramNumbers[slot] = (int32_t)std::strtol(word + 1, nullptr, 10);
    }
    scan->entryLength = length;
    scan->entryOffset = offset;
    scan->entryLine = scan->lineNumber;
    scan->section = SECTION_IN_SUBPROGRAM;
}

// M99 (or OSP "RTS") inside a sub-program completes its entry.
void CompleteIndexEntry(IndexScan* scan)
{
    const int slot = g_MemorySubprogramCount;
    g_MemorySubprogramOffsets[slot] = scan->entryOffset;
    g_MemorySubprogramLines[slot] = scan->entryLine - 1;
    g_MemorySubprogramLengths[slot] = scan->entryLength;
    ++g_MemorySubprogramCount;
    scan->section = SECTION_AFTER_SUBPROGRAM;
}

// Classifies one appended line (at offset, length bytes in the text) by its first word.
void IndexLine(IndexScan* scan, const char* line, int offset, int length)
{
    const int k = FindFirstWord(line);
    const char c = k >= 0 ? (char)std::toupper((unsigned char)line[k]) : '\0';
    if (c == 'O' && scan->section != SECTION_MAIN) {
        if (g_MemorySubprogramCount < MEMORY_SUBPROGRAM_SLOTS) StartIndexEntry(scan, line + k, offset, length);
        return;
    }
    scan->entryLength += length;
    if (c == 'M') {
        // The M number is read as the block interpreter reads it: M2, M02 and M002 are one code.
        int position = k + 1;
        int code = -1;
        ReadIntegerWord(&position, line, &code);
        if (code == MCODE_PROGRAM_END_REWIND || code == MCODE_PROGRAM_END) {
            scan->section = SECTION_AFTER_MAIN;
        } else if (code == MCODE_SUBPROGRAM_RETURN && scan->section == SECTION_IN_SUBPROGRAM) {
            CompleteIndexEntry(scan);
        }
    } else if (c == 'R' && g_DialectOsp && scan->section == SECTION_IN_SUBPROGRAM &&
               std::strncmp(line + k + 1, "TS", 2) == 0) {
        CompleteIndexEntry(scan);
    }
}

// Reads the file into buffer line by line, as the line reader reads it, and indexes it. A line longer
// than a line may be is kept one character longer than that, so that reading it from memory refuses it
// as reading it from the file does; a file that is no text is not indexed further.
void ScanProgramFile(FILE* file, ProgramTextBuffer* buffer)
{
    IndexScan scan = {SECTION_MAIN, 0, 0, 0, 0};
    NcFileLines source = {};
    char line[NC_LINE_BUFFER_SIZE + 1];
    for (;;) {
        const int result = ReadNcFileLine(&source, file, line);
        if (result == NC_FILE_END || result == NC_FILE_NOT_TEXT || result == NC_FILE_SHORTENED) return;
        ++scan.lineNumber;
        if (g_MemorySubprogramCount == 0 && scan.section == SECTION_MAIN) g_MainProgramBytes += source.lineBytes;
        int length = (int)std::strlen(line);
        if (result == NC_FILE_LINE_TOO_LONG) {
            line[length - 1] = line[length - 2];
            line[length] = '\n';
            line[length + 1] = '\0';
        } else if (g_ReplaceRules.count > 0) {
            if (g_ReplaceType2)
                ApplyReplaceRulesType2(&length, line);
            else
                ApplyReplaceRules(&length, line);
        }
        length = (int)std::strlen(line);
        const int offset = (int)buffer->length;
        if (!AppendProgramText(buffer, line, length)) return;
        IndexLine(&scan, line, offset, length);
    }
}

int IndexArraysReady()
{
    if (g_MemorySubprogramNumbers == nullptr || g_MemorySubprogramOffsets == nullptr ||
        g_MemorySubprogramLines == nullptr || g_MemorySubprogramLengths == nullptr) {
        return 0;
    }
    if (g_DialectOsp && g_MemorySubprogramNames == nullptr) {
        g_MemorySubprogramNames = (char*)std::calloc(MEMORY_SUBPROGRAM_NAMES_SIZE, 1);
    }
    return 1;
}

// Starts the record of what a call looks for: the sub-program's name as the call gives it.
void BeginSubprogramSearch(const char* name)
{
    g_SubprogramSearch = SubprogramSearch{};
    std::snprintf(g_SubprogramSearch.name, sizeof g_SubprogramSearch.name, "%s", name);
}

// Adds a file tried to the record (one that does not fit is left out).
void NoteFileSearched(const char* path)
{
    char* files = g_SubprogramSearch.files;
    const size_t used = std::strlen(files);
    const size_t room = sizeof g_SubprogramSearch.files - used;
    const int n = std::snprintf(files + used, room, "%s%s", used > 0 ? ", " : "", path);
    if (n < 0 || (size_t)n >= room) files[used] = '\0';
}

// NC alarm 11 for a call that found nothing (18 when the stack is full), with search as the record of
// what it looked for (null: the record the call has filled while it searched) said as kind tells.
void RaiseSubprogramNotFound(int kind, const SubprogramSearch* search)
{
    if (g_SubprogramDepth >= MAX_CALL_LEVELS) {
        RefuseNestedCall();
    } else if (RAISE_NC_ALARM(NC_ALARM_SUBPROGRAM_NOT_FOUND, 0)) {
        if (search != nullptr) g_SubprogramSearch = *search;
        g_SubprogramSearch.kind = kind;
    }
}

// The name of path after its last "/" or "\".
std::string FileNameOf(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '/' || *p == '\\') name = p + 1;
    }
    return name;
}

// Opens folder + name into g_SubprogramPath; null when the path does not fit or the file does not open.
FILE* OpenSubprogramFile(const char* name)
{
    const int n = std::snprintf(g_SubprogramPath, sizeof g_SubprogramPath, "%s%s", g_SubprogramFolder, name);
    if (n < 0 || n >= (int)sizeof g_SubprogramPath) return nullptr;
    for (char* p = g_SubprogramPath; *p != '\0'; ++p) {
        if (*p == '\\') *p = '/';
    }
    NoteFileSearched(g_SubprogramPath);
    if (!DoesFileExist(g_SubprogramPath)) return nullptr;
    return std::fopen(g_SubprogramPath, "rb");
}

// OSP keeps sub-programs in files of the type "SSB": a name written without a type is also looked for
// with it (upper case, then lower case as a file system that tells them apart may hold it).
FILE* OpenOspSubprogramFile(char* callName, int size)
{
    if (std::strchr(callName, '.') != nullptr) return nullptr;
    const std::string_view name = callName;
    for (const char* type : {".SSB", ".ssb"}) {
        char typed[sizeof g_SubprogramCallNames[0]];
        const int n = std::snprintf(typed, sizeof typed, "%.*s%s", (int)name.size(), name.data(), type);
        if (n < 0 || n >= (int)sizeof typed || n >= size) continue;
        FILE* file = OpenSubprogramFile(typed);
        if (file != nullptr) {
            std::snprintf(callName, (size_t)size, "%s", typed);
            return file;
        }
    }
    return nullptr;
}

}  // namespace

void SetSubprogramFolder(const char* path)
{
    if (path == nullptr) path = "";
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    if (backslash != nullptr && (slash == nullptr || backslash > slash)) slash = backslash;
    size_t length = slash == nullptr ? 0 : (size_t)(slash - path) + 1;
    if (length >= sizeof g_SubprogramFolder) length = 0;  // a folder that does not fit: the current one
    std::memcpy(g_SubprogramFolder, path, length);
    g_SubprogramFolder[length] = '\0';
}

void IndexNcFile()
{
    if (g_ActiveReaderPlugin >= 0 || !IndexArraysReady()) return;
    FileTime time = {};
    if (!GetFileLastWriteTime(g_NcFilePath, &time)) return;
    if (AreFileTimesEqual(&time, &g_NcExtentsFileTime) && g_ProgramText != nullptr) return;
    FILE* file = DoesFileExist(g_NcFilePath) ? std::fopen(g_NcFilePath, "rb") : nullptr;
    if (file == nullptr) return;
    g_NcExtentsFileTime = time;
    std::free(g_ProgramText);
    g_ProgramText = nullptr;
    SetSubprogramFolder(g_NcFilePath);
    g_MemorySubprogramCount = 0;
    g_MainProgramBytes = 0;
    const int64_t size = GetFileSizeBytes(g_NcFilePath);
    ProgramTextBuffer buffer = {nullptr, 0, 0};
    buffer.capacity = size > 0 && size < INT32_MAX ? size + 1 : 1;
    buffer.text = (char*)std::malloc((size_t)buffer.capacity);
    if (buffer.text != nullptr) {
        buffer.text[0] = '\0';
        ScanProgramFile(file, &buffer);
        for (int64_t k = 0; k < buffer.length; ++k) {
            if (buffer.text[k] == '\r' || buffer.text[k] == '\n') buffer.text[k] = '\0';
        }
    }
    std::fclose(file);
    g_ProgramText = buffer.text;
}

int FindSubprogramByNumber(int number)
{
    if (g_MemorySubprogramNumbers == nullptr || g_ProgramText == nullptr) return -1;
    for (int k = 0; k < g_MemorySubprogramCount; ++k) {
        if (g_MemorySubprogramNumbers[k] == number) return k;
    }
    return -1;
}

int FindSubprogramByName(const char* text)
{
    if (g_MemorySubprogramNames == nullptr || g_ProgramText == nullptr || text == nullptr) return -1;
    for (int k = 0; k < g_MemorySubprogramCount; ++k) {
        const char* name = g_MemorySubprogramNames + k * OSP_NAME_SIZE;
        const size_t length = strnlen(name, OSP_NAME_SIZE - 1);
        if (length > 0 && strncasecmp(text, name, length) == 0) return k;
    }
    return -1;
}

void NoteProgramSearched(int number, const char* ospName)
{
    char name[sizeof g_SubprogramSearch.name];
    if (ospName != nullptr) {
        // The name as the call wrote it: "O" and its letters and digits.
        int length = 0;
        while (length < (int)sizeof name - 2 && std::isalnum((unsigned char)ospName[length])) ++length;
        std::snprintf(name, sizeof name, "O%.*s", length, ospName);
    } else {
        std::snprintf(name, sizeof name, number < 1000 ? "O%04d" : "O%d", number);
    }
    BeginSubprogramSearch(name);
    std::snprintf(g_SubprogramSearch.program, sizeof g_SubprogramSearch.program, "%s", g_NcFilePath);
}

void CallMemorySubprogram(int number, const char* ospName)
{
    if (g_SubprogramDepth >= MAX_CALL_LEVELS) {
        RefuseNestedCall();
        return;
    }
    const int index = ospName != nullptr ? FindSubprogramByName(ospName) : FindSubprogramByNumber(number);
    if (index < 0) {
        // OSP names every place it looked in (the program's text, then the files) in its record;
        // the other dialects the sub-program after the program's end, where those run from memory stand.
        if (g_DialectOsp) {
            NoteProgramSearched(number, ospName);
            RaiseSubprogramNotFound(SUBPROGRAM_SEARCH_PLACES, nullptr);
            return;
        }
        SubprogramSearch search = {};
        std::snprintf(search.name, sizeof search.name, "O%d", number);
        std::snprintf(search.program, sizeof search.program, "%s", g_NcFilePath);
        RaiseSubprogramNotFound(SUBPROGRAM_SEARCH_AFTER_END, &search);
        return;
    }
    g_SubprogramSearch = SubprogramSearch{};
    const int level = g_SubprogramDepth;
    char* callName = g_SubprogramCallNames[level];
    if (ospName != nullptr) {
        std::snprintf(callName, sizeof g_SubprogramCallNames[level], "O%s",
                      g_MemorySubprogramNames + index * OSP_NAME_SIZE);
    } else {
        std::snprintf(callName, sizeof g_SubprogramCallNames[level], number < 1000 ? "O%04d" : "O%d", number);
    }
    g_SubprogramInMemory[level] = 1;
    g_CallLevels[level].runsLeft = 0;
    g_CallLevels[level].startLabel = -1;
    g_SubprogramIndex[level] = index;
    g_SubprogramOffset[level] = 0;
    g_SubprogramLineCount[level] = g_MemorySubprogramLines[index];
    g_CallLevels[level].file = nullptr;
    ++g_SubprogramDepth;
    SetLevelStartLine(g_MemorySubprogramLines[index]);
    BeginSubprogramProgress(g_MainWindow, callName);
}

void CallSubprogramFile(const char* name, int fallbackNumber)
{
    if (name == nullptr) return;
    if (g_SubprogramDepth >= MAX_CALL_LEVELS) {
        RefuseNestedCall();
        return;
    }
    if (g_SubprogramFolder[0] == '\0') SetSubprogramFolder(g_NcFilePath);
    const int level = g_SubprogramDepth;
    char* callName = g_SubprogramCallNames[level];
    std::snprintf(callName, sizeof g_SubprogramCallNames[level], "%s", name);
    BeginSubprogramSearch(callName);
    FILE* file = OpenSubprogramFile(callName);
    if (file == nullptr && g_DialectOsp) file = OpenOspSubprogramFile(callName, sizeof g_SubprogramCallNames[level]);
    if (file == nullptr && fallbackNumber >= 0 && fallbackNumber < 1000) {
        std::snprintf(callName, sizeof g_SubprogramCallNames[level], "O%04d", fallbackNumber);
        file = OpenSubprogramFile(callName);
    }
    if (file == nullptr && g_DialectOsp) {
        RaiseSubprogramNotFound(SUBPROGRAM_SEARCH_PLACES, nullptr);
        return;
    }
    if (file == nullptr) {
        // The call names the file it looked for, in the NC program's folder (and the four-digit name
        // it tried after the first).
        SubprogramSearch search = {};
        std::snprintf(search.name, sizeof search.name, "%s", name);
        if (std::strcmp(callName, name) != 0)
            std::snprintf(search.fallbackName, sizeof search.fallbackName, "%s", callName);
        std::snprintf(search.folder, sizeof search.folder, "%s", g_SubprogramFolder);
        RaiseSubprogramNotFound(SUBPROGRAM_SEARCH_FILE, &search);
        return;
    }
    g_SubprogramSearch = SubprogramSearch{};
    g_SubprogramInMemory[level] = 0;
    g_CallLevels[level].runsLeft = 0;
    g_CallLevels[level].startLabel = -1;
    g_SubprogramIndex[level] = -1;
    g_SubprogramOffset[level] = 0;
    g_SubprogramLineCount[level] = 0;
    g_CallLevels[level].file = file;
    ++g_SubprogramDepth;
    SetLevelStartLine(0);
    std::snprintf(g_LastSubprogramPath, sizeof g_LastSubprogramPath, "%s", g_SubprogramPath);
    BeginSubprogramProgress(g_MainWindow, g_SubprogramPath);
}

void RefuseSubprogramCall(int kind, const char* name)
{
    SubprogramSearch search = {};
    std::snprintf(search.name, sizeof search.name, "%s", name);
    RaiseSubprogramNotFound(kind, &search);
}

void DescribeSubprogramSearch(std::string* english, std::string* japanese)
{
    const SubprogramSearch& s = g_SubprogramSearch;
    const std::string name = s.name;
    switch (s.kind) {
    case SUBPROGRAM_SEARCH_PLACES:
        *english = name + " (looked for";
        *japanese = name + " (探した所:";
        if (s.program[0] != '\0') {
            *english += std::string(" after the main program in ") + s.program;
            *japanese += std::string(" ") + s.program + " のメインプログラムの後";
        }
        if (s.files[0] != '\0') {
            *english += std::string(s.program[0] != '\0' ? ", and" : "") + " as the files " + s.files;
            *japanese += std::string(s.program[0] != '\0' ? "、" : " ") + "ファイル " + s.files;
        }
        if (s.programNotIndexed) {
            *english += "; after the main program only with RUN TYPE= MEMORY";
            *japanese += "; メインプログラムの後は RUN TYPE= MEMORY の時のみ";
        }
        *english += ")";
        *japanese += ")";
        return;
    case SUBPROGRAM_SEARCH_AFTER_END: {
        const std::string file = FileNameOf(s.program);
        *english = name + " after the end (M30 or M02) of " + file + ", from its " + name + " line to its M99";
        *japanese = file + "の終わり(M30またはM02)の後の" + name + "(" + name + "の行からM99まで)";
        return;
    }
    case SUBPROGRAM_SEARCH_NEEDS_MEMORY: {
        const std::string number = name.empty() ? name : name.substr(1);  // "O" and the call's P number
        *english = name + " in this program, which M98 P runs only with RUN TYPE= MEMORY in the controller (M198 P" +
                   number + " calls the file " + name + ")";
        *japanese = "このプログラムの中の" + name + "(M98 Pはコントローラー定義のRUN TYPE= MEMORYで実行します。M198 P" +
                    number + "はファイル" + name + "を呼びます)";
        return;
    }
    case SUBPROGRAM_SEARCH_FILE:
        *english = std::string("the file ") + s.folder + name;
        *japanese = std::string("ファイル") + s.folder + name;
        if (s.fallbackName[0] != '\0') {
            *english += std::string(" or ") + s.folder + s.fallbackName;
            *japanese += std::string("または") + s.folder + s.fallbackName;
        }
        return;
    case SUBPROGRAM_SEARCH_LABEL: {
        const std::string number = name.empty() ? name : name.substr(1);  // "N" and the call's P number
        const std::string program = s.program;
        *english = "the block " + name + " of " + program + ", where M97 P" + number + " begins";
        *japanese = program + "のブロック" + name + "(M97 P" + number + "の始まり)";
        return;
    }
    case SUBPROGRAM_SEARCH_NAME_TOO_LONG:
        *english = "a file of a name longer than a file name can be";
        *japanese = "ファイル名として長すぎる名前のファイル";
        return;
    default: english->clear(); japanese->clear();
    }
}

void RefuseNestedCall() { RAISE_NC_ALARM(NC_ALARM_NESTING_TOO_DEEP, 0); }

void CallLocalSubprogram(int label)
{
    const int depth = g_SubprogramDepth;
    CallSubprogramFile(FileNameOf(g_NcFilePath).c_str(), -1);
    if (g_SubprogramDepth <= depth) return;
    g_CallLevels[depth].startLabel = label;
    g_SequenceSearchNumber = label;  // the level's lines before block N are passed over
}

void SetLevelRepeats(int level, int repeat)
{
    if (level >= 0 && level < MAX_CALL_LEVELS) g_CallLevels[level].runsLeft = repeat > 1 ? repeat - 1 : 0;
}

int RepeatSubprogramLevel(int level)
{
    if (level < 0 || level >= MAX_CALL_LEVELS || g_CallLevels[level].runsLeft <= 0) return 0;
    --g_CallLevels[level].runsLeft;
    if (g_SubprogramInMemory[level]) {
        const int index = g_SubprogramIndex[level];
        if (index < 0 || index >= g_MemorySubprogramCount) return 0;
        g_SubprogramOffset[level] = 0;
        g_SubprogramLineCount[level] = g_MemorySubprogramLines[index];
        SetLevelStartLine(g_SubprogramLineCount[level]);
        return 1;
    }
    FILE* file = g_CallLevels[level].file;
    if (file == nullptr || std::fseek(file, 0, SEEK_SET) != 0) return 0;
    ForgetSubprogramFileLines(level);  // its lines are read from the start again
    g_SubprogramLineCount[level] = 0;
    SetLevelStartLine(0);
    if (g_CallLevels[level].startLabel >= 0) g_SequenceSearchNumber = g_CallLevels[level].startLabel;
    return 1;
}

int RefuseUnfoundLocalSubprogram(int level)
{
    if (level < 0 || level >= MAX_CALL_LEVELS || g_CallLevels[level].startLabel < 0) return 0;
    if (g_SequenceSearchNumber != g_CallLevels[level].startLabel) return 0;
    g_SequenceSearchNumber = -1;
    SubprogramSearch search = {};
    std::snprintf(search.name, sizeof search.name, "N%d", g_CallLevels[level].startLabel);
    std::snprintf(search.program, sizeof search.program, "%s", g_NcFilePath);
    g_CallLevels[level].startLabel = -1;
    RaiseSubprogramNotFound(SUBPROGRAM_SEARCH_LABEL, &search);
    return 1;
}

void ReturnFromSubprogram()
{
    if (g_SubprogramDepth <= 0) return;
    if (RepeatSubprogramLevel(g_SubprogramDepth - 1)) return;
    if (g_SubprogramDepth > MAX_CALL_LEVELS) g_SubprogramDepth = MAX_CALL_LEVELS;
    const int left = --g_SubprogramDepth;
    const int caller = left - 1;
    g_LevelLineNumber = caller >= 0 ? g_SubprogramLineCount[caller] : g_NcLineNumber;
    const int callerInMemory = caller < 0 || g_SubprogramInMemory[caller];
    if (LoadRunFlag(g_RunMode) > RUN_IDLE && g_EditorOpen && g_EditorFollowsRun && callerInMemory) {
        EditorJumpToLine(g_EditorKind, g_LevelLineNumber, 0);
    }
    if (g_CallLevels[left].file != nullptr) std::fclose(g_CallLevels[left].file);
    g_CallLevels[left].file = nullptr;
    ForgetSubprogramFileLines(left);
    g_SubprogramInMemory[left] = 0;
    if (g_SubprogramDepth == 0) HideSubProgress();
    SetLevelStartLine(g_LevelLineNumber);
}

void SetLevelStartLine(int line)
{
    g_LastRedrawLine = line;
    g_LastInterference2Line = line;
}

void CloseSubprogramFiles()
{
    for (int level = 0; level < MAX_CALL_LEVELS; ++level) {
        if (g_CallLevels[level].file != nullptr) std::fclose(g_CallLevels[level].file);
        g_CallLevels[level] = CallLevel{nullptr, 0, -1};
        ForgetSubprogramFileLines(level);
        g_SubprogramInMemory[level] = 0;
    }
    if (g_SubprogramDepth > 0) HideSubProgress();
    g_SubprogramDepth = 0;
}
