// The NC variants of the progress display and the calls the progress channels make (the start-up
// record of the shell installs them: app/ui_callbacks.h).
#include "view/progress_display.h"

#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/display_settings.h"
#include "nc/interpreter_state.h"
#include "nc/reader_plugin.h"
#include "nc/subprograms.h"
#include "platform/ui/progress.h"

uint64_t NcProgressKindTotal(int kind, const char* file)
{
    if (kind == 2) {
        const int64_t blocks = ReaderPluginTotalBlocks(file);
        return blocks > 0 ? static_cast<uint64_t>(blocks) : 0;
    }
    // A program run from memory counts the main program's lines as read (the sub-programs after it
    // have a bar of their own); the text in memory ends every line with a NUL.
    if (kind == 1000 && g_ProgramText != nullptr && g_MainProgramBytes > 0) {
        return static_cast<uint64_t>(g_MainProgramBytes);
    }
    return 0;
}

uint64_t NcProgressSubprogramTotal(const char*)
{
    const int level = g_SubprogramDepth - 1;
    if (level < 0 || level >= MAX_CALL_LEVELS || !g_SubprogramInMemory[level]) return 0;
    const int index = g_SubprogramIndex[level];
    if (g_MemorySubprogramLengths == nullptr || index < 0 || index >= g_MemorySubprogramCount) return 0;
    const int32_t length = g_MemorySubprogramLengths[index];
    return length > 0 ? static_cast<uint64_t>(length) : 0;
}

int IsNcStopPending() { return LoadRunFlag(g_StopBlockPending); }

namespace {

// A reader plug-in that cannot count its blocks shows no main progress.
int NcProgressShown() { return g_ActiveReaderPlugin < 0 || ReaderPluginHasTotalBlock(); }

}  // namespace

void BeginNcProgress(WindowHandle window, const char* file, const char* japaneseText, const char* englishText)
{
    int kind = 0;
    if (g_ActiveReaderPlugin >= 0) {
        if (!ReaderPluginHasTotalBlock()) return;
        kind = 2;
    } else if (g_RunFromMemory && g_MemorySubprogramCount > 0) {
        kind = 1000;
    }
    BeginProgress(window, kind, 0, file, 1, japaneseText, englishText);
}

void UpdateNcProgress(int force)
{
    if (NcProgressShown()) UpdateProgress(force);
}

void EndNcProgress()
{
    if (NcProgressShown()) EndProgress();
}
