// The left clicks of the measure and NC-jump modes: the pick at the click, the measure polyline, and
// the NC line that cut the picked point shown in the NC row and handed to the external editor.
#include <cstdio>
#include <cstring>
#include <string>

#include "machine_setup/settings/view_settings_services.h"
#include "machine_setup/settings/editor_plugin_services.h"
#include "machine_setup/settings/display_settings.h"
#include "nc/interpreter_state.h"
#include "nc/nc_line_reader.h"
#include "platform/os/clock.h"
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/event_core.h"
#include "platform/ui/shell_services.h"
#include "simulation/run_state.h"
#include "view/picking.h"
#include "view/view_shell_hooks.h"
#include "view/status_panel.h"
#include "view/view_window.h"
#include "platform/os/files.h"

namespace {

const int kNoBlock = -99999999;

void RepaintViewNow(WindowHandle view)
{
    InvalidateUiWindow(view, 0);
    UpdateUiWindow(view);
}

void DrawNcRow(int state)
{
    g_NcRowState = state;
    BeginPanelDraw(g_MainWindow);
    DrawNcBlockRow();
    EndPanelDraw(g_MainWindow);
}

// Line k of the NC file into g_CurrentBlockText (line end taken off, at most 255 bytes) and the
// characters of the lines before it into offset. 0 when the file has no line k.
int ReadNcLine(int k, long* offset)
{
    FILE* file = OpenFile(g_NcFilePath, "rb");
    if (file == nullptr) return 0;
    std::string line;
    long before = 0;
    int number = 0, found = 0;
    char buffer[1024];
    // A line is everything up to its "\n", however long: longer lines come in several reads.
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        line += buffer;
        if (line.back() != '\n' && !std::feof(file)) continue;
        if (++number == k) {
            found = 1;
            break;
        }
        before += static_cast<long>(line.size());
        line.clear();
    }
    if (!found && !line.empty() && ++number == k) found = 1;
    std::fclose(file);
    if (!found) return 0;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::snprintf(g_CurrentBlockText, sizeof g_CurrentBlockText, "%s", line.c_str());
    *offset = before;
    return 1;
}

void PlayJumpSoundOrWait()
{
    if (g_SoundOn && g_ViewShellHooks.playJumpSound != nullptr)
        g_ViewShellHooks.playJumpSound();
    else
        SleepMs(100);
}

}  // namespace

void MeasureAtClick(WindowHandle view, int shiftHeld)
{
    SetUiCursor(248);
    const int hit = PickPathPointAtCursor(g_LastCursorPoint[0], g_LastCursorPoint[1], shiftHeld);
    if (!hit) {
        BeginPanelDraw(g_MainWindow);
        DrawNcRowMessage("そこは計測不能です");
        EndPanelDraw(g_MainWindow);
    } else if (g_PickMarkState == 2) {
        BeginPanelDraw(g_MainWindow);
        DrawNcRowMessage("計測OK");
        DrawMeasurePointPanel();
        EndPanelDraw(g_MainWindow);
        AddMeasurePoint(g_MainWindow);
    }
    g_ViewChanged = 1;
    RepaintViewNow(view);
}

void JumpToPickedBlock(WindowHandle view, int shiftHeld)
{
    SetUiCursor(240);
    if (PickPathPointAtCursor(g_LastCursorPoint[0], g_LastCursorPoint[1], shiftHeld)) AddMeasurePoint(g_MainWindow);
    RepaintViewNow(view);
    BeginPanelDraw(g_MainWindow);
    DrawMeasurePointPanel();
    EndPanelDraw(g_MainWindow);

    const int selected =
        g_ViewShellHooks.ncProgramSelected != nullptr ? g_ViewShellHooks.ncProgramSelected() : g_NcFilePath[0] != '\0';
    if (!selected) return;
    if (!g_PickLookupEnabled || g_PickedBlockNumber == 0) {
        DrawNcRow(3);
        return;
    }
    if (g_PickedBlockNumber == kNoBlock) {
        DrawNcRow(4);
        return;
    }
    const int block = g_PickedBlockNumber;
    const int k = block < 0 ? -block : block;
    long offset = 0;
    if (g_ActiveReaderPlugin < 0) {
        // The line is read through a handle of its own: a run stopped at a block keeps reading its file
        // where it stopped.
        const int stopped = LoadRunFlag(g_StopBlockPending) && g_RunHold == RUN_HOLD_STOP;
        if (!stopped && g_ViewShellHooks.checkNcFileExists != nullptr &&
            !g_ViewShellHooks.checkNcFileExists(g_MainWindow)) {
            return;
        }
        if (!ReadNcLine(k, &offset)) return;
        const int characterJump =
            g_ViewShellHooks.editorJumpsByCharacter != nullptr && g_ViewShellHooks.editorJumpsByCharacter();
        if (!characterJump) offset = 0;
    }
    if (g_SoundOn && g_ViewShellHooks.playJumpSound != nullptr) g_ViewShellHooks.playJumpSound();
    if (g_EditorOpen) EditorJumpToLine(g_EditorKind, k, static_cast<int>(offset));
    // The row blinks: the line, blank, the line (twice for a line of the program's own blocks).
    DrawNcRow(6);
    SleepMs(block < 0 ? 200 : 100);
    DrawNcRow(5);
    PlayJumpSoundOrWait();
    DrawNcRow(6);
    if (block > 0) {
        SleepMs(100);
        DrawNcRow(5);
        PlayJumpSoundOrWait();
        DrawNcRow(6);
    }
}
