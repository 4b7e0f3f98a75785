// The check of a text STL against its grammar, read whole and line by line before any of its facets is
// used, with the box of its vertices; and the last fault an STL read of a thread found, for its record.
#include "work_model/stl/stl_text_check.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/termination.h"
#include "work_model/stl/stl_files.h"
#include "work_model/stl/stl_import_placement.h"

namespace {

// The fault of the calling thread's last STL read (a load runs on one thread: the UI thread, or a test's).
thread_local std::string t_FaultEnglish;
thread_local std::string t_FaultJapanese;

// Where the check stands in the grammar.
enum TextPlace {
    BEFORE_SOLID,  // nothing but blank lines yet
    IN_SOLID,      // after "solid" or a facet's "endfacet"
    IN_FACET,      // after "facet normal"
    IN_LOOP,       // after "outer loop", before its third vertex's "endloop"
    AFTER_LOOP,    // after "endloop"
    AFTER_SOLID    // after "endsolid": only blank lines may follow
};

const int kLinesPerSignalLook = 4096;  // lines read between two looks at a request to end

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words of one line, at most a few: what the grammar needs to tell a line apart.
struct LineWords {
    static const int kMost = 6;
    const char* start[kMost];
    size_t length[kMost];
    int count;    // words found, at most kMost
    bool beyond;  // more words than kMost
};

void SplitWords(const char* line, LineWords* words)
{
    words->count = 0;
    words->beyond = false;
    const char* p = line;
    for (;;) {
        while (IsSpace(*p)) ++p;
        if (*p == '\0') return;
        if (words->count == LineWords::kMost) {
            words->beyond = true;
            return;
        }
        const char* s = p;
        while (*p != '\0' && !IsSpace(*p)) ++p;
        words->start[words->count] = s;
        words->length[words->count] = size_t(p - s);
        ++words->count;
    }
}

bool WordIs(const LineWords& words, int k, const char* keyword)
{
    if (k >= words.count || words.length[k] != std::strlen(keyword)) return false;
    for (size_t i = 0; i < words.length[k]; ++i) {
        char c = words.start[k][i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != keyword[i]) return false;
    }
    return true;
}

// The word k read whole as a finite decimal number (a sign, digits with a point, an exponent).
bool ReadWordNumber(const LineWords& words, int k, double* out)
{
    if (k >= words.count) return false;
    const char* word = words.start[k];
    const size_t length = words.length[k];
    size_t at = word[0] == '+' || word[0] == '-' ? 1 : 0;
    // Only digits, one point and an exponent: "nan", "inf" and hexadecimal forms are none.
    size_t digits = 0;
    while (at < length && word[at] >= '0' && word[at] <= '9') ++at, ++digits;
    if (at < length && word[at] == '.') ++at;
    while (at < length && word[at] >= '0' && word[at] <= '9') ++at, ++digits;
    if (digits == 0) return false;
    if (at < length && (word[at] == 'e' || word[at] == 'E')) {
        ++at;
        if (at < length && (word[at] == '+' || word[at] == '-')) ++at;
        size_t exponent = 0;
        while (at < length && word[at] >= '0' && word[at] <= '9') ++at, ++exponent;
        if (exponent == 0) return false;
    }
    if (at != length) return false;
    // The word ends at a blank or the line's end, where the number reader stops too; it gives the
    // double atof gives, as the facets' reader does.
    const double value = ReadStlNumber(word[0] == '+' ? word + 1 : word);
    if (!std::isfinite(value)) return false;
    *out = value;
    return true;
}

// A keyword of one or two words at the line's start ("endloop" or "end loop"): the words it takes.
int MatchKeyword(const LineWords& words, const char* joined, const char* second)
{
    if (WordIs(words, 0, joined)) return 1;
    if (WordIs(words, 0, "end") && WordIs(words, 1, second)) return 2;
    return 0;
}

// Three numbers in words first to first + 2 and nothing after them.
bool ReadThreeNumbers(const LineWords& words, int first, double out[3])
{
    if (words.beyond || words.count != first + 3) return false;
    for (int k = 0; k < 3; ++k) {
        if (!ReadWordNumber(words, first + k, &out[k])) return false;
    }
    return true;
}

struct TextCheck {
    int place = BEFORE_SOLID;
    int vertices = 0;  // of the current loop
    int facets = 0;
    std::string english, japanese;  // the fault, "" while none
};

void Refuse(TextCheck* check, const char* english, const char* japanese)
{
    check->english = english;
    check->japanese = japanese;
}

// Checks one line (blanks around it allowed); the fault in check when it is none of its place.
void CheckLine(TextCheck* check, const char* line, int box, double minOut[3], double maxOut[3], int scaled)
{
    LineWords words;
    SplitWords(line, &words);
    if (words.count == 0) return;
    double numbers[3];
    int taken = 0;
    switch (check->place) {
    case BEFORE_SOLID:
        if (!WordIs(words, 0, "solid"))
            return Refuse(check, "the file does not begin with solid", "solidで始まっていません");
        check->place = IN_SOLID;
        return;
    case IN_SOLID:
        if (MatchKeyword(words, "endsolid", "solid") != 0) {
            check->place = AFTER_SOLID;
            return;
        }
        if (!WordIs(words, 0, "facet") || !WordIs(words, 1, "normal"))
            return Refuse(check, "facet normal or endsolid stands here", "ここにはfacet normalかendsolidが必要です");
        if (!ReadThreeNumbers(words, 2, numbers))
            return Refuse(check, "a facet normal is three numbers", "facet normalには数値が3つ必要です");
        check->place = IN_FACET;
        return;
    case IN_FACET:
        if (!WordIs(words, 0, "outer") || !WordIs(words, 1, "loop") || words.count != 2)
            return Refuse(check, "outer loop stands here", "ここにはouter loopが必要です");
        check->place = IN_LOOP;
        check->vertices = 0;
        return;
    case IN_LOOP:
        if (check->vertices == 3) {
            taken = MatchKeyword(words, "endloop", "loop");
            if (taken == 0 || words.count != taken)
                return Refuse(check, "endloop stands here, after three vertices",
                              "ここには頂点3つの後のendloopが必要です");
            check->place = AFTER_LOOP;
            return;
        }
        if (!WordIs(words, 0, "vertex"))
            return Refuse(check, "a vertex stands here (a facet has three)", "ここにはvertexが必要です(面に3つ)");
        if (!ReadThreeNumbers(words, 1, numbers))
            return Refuse(check, "a vertex is three numbers", "vertexには数値が3つ必要です");
        ++check->vertices;
        if (box) {
            if (scaled) ApplyImportScaleMirror(numbers);
            for (int k = 0; k < 3; ++k) {
                if (numbers[k] < minOut[k]) minOut[k] = numbers[k];
                if (numbers[k] > maxOut[k]) maxOut[k] = numbers[k];
            }
        }
        return;
    case AFTER_LOOP:
        taken = MatchKeyword(words, "endfacet", "facet");
        if (taken == 0 || words.count != taken)
            return Refuse(check, "endfacet stands here", "ここにはendfacetが必要です");
        ++check->facets;
        check->place = IN_SOLID;
        return;
    default: return Refuse(check, "text follows endsolid", "endsolidの後に文字があります");
    }
}

// The start of a line for a record: at most 40 characters, control characters shown as "?".
std::string ShownLine(const std::string& line)
{
    std::string shown;
    size_t start = 0;
    while (start < line.size() && IsSpace(line[start])) ++start;
    for (size_t k = start; k < line.size() && shown.size() < 40; ++k) {
        const unsigned char c = static_cast<unsigned char>(line[k]);
        shown += c < 0x20 || c == 0x7F ? '?' : char(c);
    }
    while (!shown.empty() && IsSpace(shown.back())) shown.pop_back();
    return shown;
}

}  // namespace

int CheckStlText(const char* path, int box, double minOut[3], double maxOut[3])
{
    if (box) {
        for (int k = 0; k < 3; ++k) {
            minOut[k] = 9999999.0;
            maxOut[k] = -9999999.0;
        }
    }
    FILE* stream = OpenFile(path, "rb");
    if (stream == nullptr) return STL_DATA_ERROR;
    const int scaled = box && IsImportScaleMirrorOn();
    TextCheck check;
    std::string line;
    int number = 0;
    int result = 0;
    std::vector<char> buffer(65536);
    // Each line is checked once its line feed (or the file's end) is read; a NUL is no text.
    auto checkLine = [&]() {
        ++number;
        CheckLine(&check, line.c_str(), box, minOut, maxOut, scaled);
        if (number % kLinesPerSignalLook == 0 && GetTerminationSignal() != 0) result = STL_ABORTED;
        return check.english.empty() && result == 0;
    };
    bool goOn = true;
    for (size_t got; goOn && (got = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0;) {
        const char* p = buffer.data();
        const char* end = p + got;
        while (goOn && p < end) {
            const char* feed = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* stop = feed != nullptr ? feed : end;
            line.append(p, size_t(stop - p));
            p = stop;
            if (feed == nullptr) break;
            ++p;
            if (line.find('\0') != std::string::npos) line.assign("\x01");
            goOn = checkLine();
            if (goOn) line.clear();
        }
    }
    if (goOn && !line.empty()) {
        if (line.find('\0') != std::string::npos) line.assign("\x01");
        goOn = checkLine();
        if (goOn) line.clear();
    }
    std::fclose(stream);
    if (result != 0) return result;
    if (check.english.empty() && check.place != AFTER_SOLID) {
        ++number;
        Refuse(&check, "the file ends before endsolid", "endsolidの前にファイルが終わっています");
        line.clear();
    }
    if (check.english.empty()) return check.facets;
    const std::string shown = ShownLine(line);
    const std::string at = "line " + std::to_string(number) + (shown.empty() ? "" : ", " + shown);
    const std::string atJapanese = std::to_string(number) + "行目" + (shown.empty() ? "" : " " + shown);
    NoteStlFault((at + ": " + check.english).c_str(), (atJapanese + ": " + check.japanese).c_str());
    return STL_DATA_ERROR;
}

void ClearStlFault()
{
    t_FaultEnglish.clear();
    t_FaultJapanese.clear();
}

void NoteStlFault(const char* english, const char* japanese)
{
    // The first fault of a read is its cause: a later one follows from it.
    if (!t_FaultEnglish.empty()) return;
    t_FaultEnglish = english;
    t_FaultJapanese = japanese;
}

std::string GetStlFault(int english) { return english ? t_FaultEnglish : t_FaultJapanese; }
