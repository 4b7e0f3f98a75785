// The notes of refused values, in the order the readers met them.
#include "machine_setup/settings/refused_values.h"

namespace {

std::vector<RefusedValueNote> s_Notes;

}  // namespace

void NoteRefusedValue(const char* file, int line, const char* key, const char* text)
{
    s_Notes.push_back({file != nullptr ? file : "", line, key != nullptr ? key : "", text != nullptr ? text : ""});
}

void ForgetRefusedValues(const char* file)
{
    const std::string path = file != nullptr ? file : "";
    std::vector<RefusedValueNote> kept;
    for (RefusedValueNote& note : s_Notes) {
        if (note.file != path) kept.push_back(std::move(note));
    }
    s_Notes.swap(kept);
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
