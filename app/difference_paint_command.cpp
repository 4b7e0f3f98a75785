// The difference painting of the command line: 32893's batch branch and the automation's edit step.
#include "app/difference_paint_command.h"

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "app/macro_log.h"
#include "app/request_outcome.h"
#include "app/shell_commands.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/ui/event_core.h"
#include "platform/ui/message_box.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/menu_command_ids.h"
#include "view/work_display.h"
#include "work_model/basic_model.h"
#include "work_model/dexel/direction_blocks.h"
#include "work_model/dexel/undo_levels.h"
#include "work_model/edits/difference_painting.h"
#include "work_model/stl/stl_text_check.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

int g_DifferencePaintResult = 0;

namespace {

// Pushes an undo level before the painting so that the undo key restores the work. Returns 1, or 0
// (after a message, the work as it was) when the level could not be made.
int PushLevelBeforePainting(WindowHandle frame, WorkModel* work)
{
    SetStatusBarText(0, g_EnglishUi ? "Backup(C-Key=UNDO)" : "バックアップ中(C-Key=UNDO)");
    const int pushed = PushUndoLevel(work);
    if (pushed != 1) StepUndoLevelBack(work);
    SetStatusBarText(0, "");
    if (pushed != 1) {
        const char* english = "There is not enough memory for the undo level. The difference is not painted.";
        const char* japanese = "元に戻すためのメモリが足りません。差分塗りを行いません。";
        ShowUiMessageBox(frame, g_EnglishUi ? english : japanese, g_ProgramCaption, MB_OK | MB_ICONERROR);
        return 0;
    }
    if (g_WorkListIdTables[g_CurrentWorkIndex]) CopyPreviousStepListIds(work, g_WorkListIdTables[g_CurrentWorkIndex]);
    PublishDexelDirectionBlocks(work);
    MarkWorkBlocksForRebuild();
    return 1;
}

}  // namespace

int PaintDifferenceForCommand(WindowHandle frame)
{
    WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    if (g_WorkDefined <= 0 || work->nodeCountX <= 0) return 0;
    // Pens are 1 to 15 whoever asked for the painting (the dialog, -XD, a macro's DIFF).
    if (g_DifferenceUsesPen && (g_DifferencePen < 1 || g_DifferencePen > 15)) {
        char english[64], japanese[64];
        std::snprintf(english, sizeof english, "Pen No = 1-15 (pen %d is refused)", g_DifferencePen);
        std::snprintf(japanese, sizeof japanese, "ペン番号は1-15です (ペン%d)", g_DifferencePen);
        ReportFailedRequest(frame, g_BasicModelPath, english, japanese);
        return 0;
    }
    // A basic model loaded for another grid (the work was offset or replaced since) is loaded again.
    if (!DoesModelFitWorkGrid(work, &g_BasicModel)) {
        if (g_BasicModelPath[0] == '\0') return 0;
        const ImportFrame importFrame = GetActiveImportFrame(g_ImportInWorkCoordinates);
        ClearStlFault();
        if (PrepareBasicModelForWork(frame, &g_BasicModel, g_BasicModelPath, work, &importFrame) != 1) {
            // A model the STL reader refused (its line) or that encloses no volume paints nothing.
            const std::string english = GetStlFault(1), japanese = GetStlFault(0);
            ReportFailedRequest(
                frame, g_BasicModelPath,
                ("The basic model cannot be used" + (english.empty() ? "" : ": " + english) + ".").c_str(),
                ("基準形状が使えません" + (japanese.empty() ? "" : ": " + japanese)).c_str());
            return 0;
        }
        g_RebuildBasicModelList = 1;
    }
    if (g_UndoRingSize > 1 && !PushLevelBeforePainting(frame, work)) return 0;
    return PaintDifference(work, &g_BasicModel);
}

int RunCommandLineDifference()
{
    SendUiMessage(g_MainWindow, WM_COMMAND, IDM_LOAD_WORK, 0);
    g_CmdWorkGiven = 0;
    if (g_WorkFilePath[0] != '\0' && !g_WorkFileFound) {
        g_CmdDifference = 0;
        return 0;  // the load recorded the missing file
    }
    g_DifferencePaintResult = 0;
    SendUiMessage(g_MainWindow, WM_COMMAND, IDM_DIFFERENCE_PAINTING, 0);
    g_CmdDifference = 0;
    if (g_DifferencePaintResult == 1) return 1;
    // A step that reported itself (a pen or a basic model it refused) is not named twice.
    if (GetRequestOutcome() < OUTCOME_FAILED) {
        ReportFailedRequest(g_MainWindow, g_BasicModelPath, "The difference is not painted.",
                            "差分塗りを行いませんでした");
    }
    return 0;
}
