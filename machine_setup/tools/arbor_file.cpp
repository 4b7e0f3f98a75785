// The arbor file and the holder line syntax: "ARBOR" (stepped), "ARBOR2" (tapered between steps) and
// "ARBOR3" (sections with a transition code) into an ArborRecord. The tool table decides which record
// a holder line fills.
#include "machine_setup/tools/arbor_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "machine_setup/settings/refused_values.h"
#include "machine_setup/settings/token_readers.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/tools/tool_table.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

FileTime g_ArborFileTime;

namespace {

constexpr int ARBOR_LINE_SIZE = 1024;

int TruncateToInt(float value)
{
    if (!(value > -2e9f && value < 2e9f)) return 0;
    return (int)value;
}

// Values a holder line may hold: every value of a line that fills its buffer (those beyond the kind's
// steps are not used, as they never were).
constexpr int ARBOR_VALUE_MAX = ARBOR_LINE_SIZE / 2;

// "ARBOR": pairs until a diameter of 0.
void ParseSteppedArbor(const double* v, ArborRecord* record)
{
    record->diameters[0] = ClampToFloat(v[0]);
    int steps = 0;
    while (steps < ARBOR_MAX_STEPS && record->diameters[steps] != 0) {
        record->lengths[steps] = ClampToFloat(v[1 + 2 * steps]);
        steps++;
        if (steps < ARBOR_MAX_STEPS) record->diameters[steps] = ClampToFloat(v[2 * steps]);
    }
    record->stepCount = steps;
}

// "ARBOR2": pairs until a step of length 0 is followed by a diameter of 0 (that step is dropped).
void ParseTaperedArbor(const double* v, ArborRecord* record)
{
    record->diameters[0] = ClampToFloat(v[0]);
    record->lengths[0] = ClampToFloat(v[1]);
    int steps = ARBOR_MAX_STEPS;
    for (int i = 1; i <= ARBOR_MAX_STEPS; i++) {
        record->diameters[i] = ClampToFloat(v[2 * i]);
        if (record->lengths[i - 1] == 0 && record->diameters[i] == 0) {
            steps = i - 1;
            break;
        }
        if (i < ARBOR_MAX_STEPS) record->lengths[i] = ClampToFloat(v[2 * i + 1]);
    }
    record->stepCount = steps;
}

// "ARBOR3": base diameter, then (length, code, top diameter) triples until length and diameter are 0.
void ParseSectionArbor(const double* v, ArborRecord* record)
{
    record->diameters[0] = ClampToFloat(v[0]);
    int steps = 0;
    while (steps < ARBOR_MAX_STEPS) {
        const float length = ClampToFloat(v[1 + 3 * steps]);
        const float code = ClampToFloat(v[2 + 3 * steps]);
        const float top = ClampToFloat(v[3 + 3 * steps]);
        if (length == 0 && top == 0) break;
        record->lengths[steps] = length;
        record->sectionCodes[steps] = TruncateToInt(code);
        record->diameters[steps + 1] = top;
        steps++;
    }
    record->stepCount = steps;
}

// A bare name (no separator) is completed with the tool table's folder. 0 when it does not fit.
int ResolveArborName(char* name)
{
    if (FindLastPathSeparator(name) >= 0) return 1;
    int folderEnd = FindLastPathSeparator(g_ToolTableFilePath);
    if (folderEnd < 0) return 1;
    size_t nameLength = std::strlen(name);
    if ((size_t)folderEnd + 1 + nameLength >= (size_t)kPathSize) return 0;
    char resolved[kPathSize];
    std::memcpy(resolved, g_ToolTableFilePath, (size_t)folderEnd + 1);
    std::memcpy(resolved + folderEnd + 1, name, nameLength + 1);
    std::memcpy(name, resolved, std::strlen(resolved) + 1);
    return 1;
}

}  // namespace

void ClearArborRecord(ArborRecord* record) { std::memset(record, 0, sizeof(*record)); }

int MatchArborKeyword(const char* line, int* keywordLength)
{
    static const char* const keywords[3] = {"ARBOR3", "ARBOR2", "ARBOR"};
    static const int kinds[3] = {ARBOR_KIND_SECTIONS, ARBOR_KIND_TAPERS, ARBOR_KIND_STEPS};
    for (int k = 0; k < 3; k++) {
        size_t n = std::strlen(keywords[k]);
        size_t i = 0;
        while (i < n && std::toupper((unsigned char)line[i]) == keywords[k][i]) i++;
        if (i == n) {
            *keywordLength = (int)n;
            return kinds[k];
        }
    }
    return -1;
}

int ParseArborValues(const char* line, int valuesStart, int kind, ArborRecord* record)
{
    int lineLength = (int)std::strlen(line);
    int position = valuesStart < lineLength ? valuesStart : lineLength;
    SkipBlanksAndEquals(&position, line);
    // The values are read whole, as one list: values not written are 0.
    double values[ARBOR_VALUE_MAX + 1] = {};
    if (ReadWholeValueList(&position, line, values, ARBOR_VALUE_MAX) < 0) return 0;
    record->stepCount = 0;
    for (int i = 0; i <= ARBOR_MAX_STEPS; i++) record->diameters[i] = 0;
    for (int i = 0; i < ARBOR_MAX_STEPS; i++) {
        record->lengths[i] = 0;
        record->sectionCodes[i] = 0;
    }
    record->kind = kind;
    if (kind == ARBOR_KIND_SECTIONS)
        ParseSectionArbor(values, record);
    else if (kind == ARBOR_KIND_TAPERS)
        ParseTaperedArbor(values, record);
    else
        ParseSteppedArbor(values, record);
    record->used = 1;
    return 1;
}

void NoteRefusedArborLine(const char* file, int lineNumber, const char* line, int keywordLength)
{
    RefuseKeyValue(file, lineNumber, line, keywordLength);
}

int ReadArborFile(char* name, ArborRecord* record)
{
    ClearArborRecord(record);
    const int isDefault = record == &g_DefaultArbor;
    if (!ResolveArborName(name)) {
        if (isDefault) g_ArborFileStatus = -1;
        return -2;
    }
    if (isDefault) {
        if (!GetFileLastWriteTime(name, &g_ArborFileTime)) ClearFileTime(&g_ArborFileTime);
    }
    // Only a regular file: a device or pipe named by a tool table would never end (or never open).
    FILE* file = DoesFileExist(name) ? OpenFile(name, "r") : nullptr;
    if (!file) {
        if (isDefault) g_ArborFileStatus = -1;
        return -1;
    }
    if (isDefault) g_ArborFileStatus = 1;
    ForgetRefusedValues(name);
    char line[ARBOR_LINE_SIZE];
    int result = 0;
    int lineNumber = 0;
    while (std::fgets(line, sizeof(line), file)) {
        ++lineNumber;
        if (line[0] == '#') continue;
        int keywordLength = 0;
        int kind = MatchArborKeyword(line, &keywordLength);
        if (kind < 0) continue;
        // The keyword and one separating character are skipped, so the digit of "ARBOR2" is no value.
        if (ParseArborValues(line, keywordLength + 1, kind, record)) {
            result = 1;
        } else {
            NoteRefusedArborLine(name, lineNumber, line, keywordLength);
            result = -3;
        }
        break;
    }
    std::fclose(file);
    return result;
}

char g_ArborFilePath[kPathSize] = "";
int g_ArborFileStatus = 0;
