// The notes of refused values, in the order the readers met them.
#include "machine_setup/settings/refused_values.h"

#include <utility>

#include "platform/os/text.h"

namespace {

std::vector<RefusedValueNote> s_Notes;
std::vector<RefusedValueNote> s_UnreadLines;  // key empty

void ForgetNotesOf(std::vector<RefusedValueNote>* notes, const std::string& path)
{
    std::vector<RefusedValueNote> kept;
    for (RefusedValueNote& note : *notes) {
        if (note.file != path) kept.push_back(std::move(note));
    }
    notes->swap(kept);
}

}  // namespace

void NoteRefusedValue(const char* file, int line, const char* key, const char* text)
{
    s_Notes.push_back({file != nullptr ? file : "", line, key != nullptr ? key : "", text != nullptr ? text : ""});
}

void RefuseKeyValue(const char* file, int lineNumber, const char* line, int position)
{
    int keyEnd = position;
    while (keyEnd > 0 && (line[keyEnd - 1] == ' ' || line[keyEnd - 1] == '\t' || line[keyEnd - 1] == '=')) --keyEnd;
    int start = position;
    SkipBlanksAndEquals(&start, line);
    int end = start;
    while (!IsLineEnd(line[end])) ++end;
    while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
    const std::string key(line, (size_t)keyEnd);
    const std::string value(line + start, (size_t)(end - start));
    NoteRefusedValue(file, lineNumber, key.c_str(), value.c_str());
}

void ForgetRefusedValues(const char* file)
{
    const std::string path = file != nullptr ? file : "";
    ForgetNotesOf(&s_Notes, path);
    ForgetNotesOf(&s_UnreadLines, path);
}

std::vector<RefusedValueNote> GetRefusedValues(const char* file)
{
    if (file == nullptr) return s_Notes;
    std::vector<RefusedValueNote> notes;
    for (const RefusedValueNote& note : s_Notes) {
        if (note.file == file) notes.push_back(note);
    }
    return notes;
}

void NoteUnreadDefinitionLine(const char* file, int lineNumber, const char* line)
{
    if (line == nullptr) return;
    size_t start = 0;
    while (line[start] == ' ' || line[start] == '\t') ++start;
    const unsigned char first = static_cast<unsigned char>(line[start]);
    const bool asSetting =
        (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || (first >= '0' && first <= '9');
    if (!asSetting) return;
    std::string text(line + start);
    const size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.erase(end);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    // Kept in line order within the file: a reader may name a line only once the whole file is read.
    RefusedValueNote note{file != nullptr ? file : "", lineNumber, "", text};
    auto at = s_UnreadLines.end();
    while (at != s_UnreadLines.begin() && (at - 1)->file == note.file && (at - 1)->line > lineNumber) --at;
    s_UnreadLines.insert(at, std::move(note));
}

std::vector<RefusedValueNote> GetUnreadDefinitionLines(const char* file)
{
    std::vector<RefusedValueNote> notes;
    for (const RefusedValueNote& note : s_UnreadLines) {
        if (file == nullptr || note.file == file) notes.push_back(note);
    }
    return notes;
}
