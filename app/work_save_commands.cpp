// The work save, basic model, vice model and work state commands of the frame.
#include "app/work_save_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/file_dialogs.h"
#include "app/frame_window.h"
#include "app/gdi_resources.h"
#include "app/message_file.h"
#include "app/request_outcome.h"
#include "app/sound_effects.h"
#include "app/work_load.h"
#include "app/work_steps.h"
#include "machine_setup/machine/work_coordinates.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_models.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/termination.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/repaint_requests.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_work_save_painting.h"
#include "resources/dialog_templates.h"
#include "resources/menu_command_ids.h"
#include "simulation/run_state.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "work_model/basic_model.h"
#include "work_model/edits/difference_offset_model.h"
#include "work_model/files/work_files.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"
#include "work_model/work_state.h"

int g_SaveDialogOpen = 0;
int g_WorkSaveExtensionAdded = 0;

namespace {

int s_WorkStateCopy = 0;  // dialog 281's copy of g_WorkState

int HasArrays(const WorkModel* work) { return work->nodeCountX > 0 && work->familyZ.counts != nullptr; }

// A save that did not write its file: a box naming the file, or in an unattended run the record
// "path - message"; the request counts as not done.
void ReportSaveFailure(WindowHandle frame, const char* path, const char* english, const char* japanese)
{
    ReportFailedRequest(frame, path, english, japanese);
}

// Writes the current work under path in format (WorkSaveFormat, STL format stlFormat); 1 when written,
// else reported.
int WriteWork(WindowHandle frame, const char* path, int format, int stlFormat)
{
    const WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    if (g_WorkDefined <= 0 || !HasArrays(work)) {
        ReportSaveFailure(frame, path, "There is no work to save.", "保存する被切削材がありません");
        return 0;
    }
    // A file the user made read-only stays as it is.
    if (IsFileWriteProtected(path)) {
        ReportSaveFailure(frame, path, "Write protect", "書き込み保護されています");
        return 0;
    }
    SetCursorTo(g_WaitCursor);
    errno = 0;
    const int saved = SaveWorkModelAs(work, path, format, stlFormat, g_ExportInWorkCoordinates, g_WorkCoordRotated,
                                      g_ActiveWorkInverseRotation, g_ActiveWorkOrigin);
    const int error = errno;
    RestoreInteractionCursor();
    if (saved != 1) {
        // A save given up because the program was asked to end is told by the abort's own record.
        if (GetTerminationSignal() != 0) {
            NoteRequestOutcome(OUTCOME_FAILED);
            return 0;
        }
        // The box under the file's name tells the system's reason (no permission in the folder, a full
        // disk, ...); the log's record keeps its words.
        const std::string named =
            error != 0 && !IsRunUnattended() ? std::string(path) + "\n" + std::strerror(error) : std::string(path);
        ReportSaveFailure(frame, named.c_str(), "The Work data cannot be written.", "被切削材データを書き込めません");
        return 0;
    }
    return 1;
}

// The save of a named file (the command line, a macro): kind 1 to 4.
int SavePresetName(WindowHandle frame, int kind)
{
    if (g_WorkSavePath[0] == '\0') {
        ReportSaveFailure(frame, "", "No file name is given for the work.", "被切削材の保存先が指定されていません");
        return 0;
    }
    // A name without a folder is saved in the current folder, as every other name of the command line
    // and of a macro is read there (the work folder of the settings is the dialogs' and $(workdir)'s);
    // it is taken with that folder, so that what the run says about it names the file.
    if (std::strchr(g_WorkSavePath, '/') == nullptr && std::strchr(g_WorkSavePath, '\\') == nullptr) {
        char joined[kPathSize];
        GetFullPathOfName(g_WorkSavePath, joined, sizeof joined);
        if (joined[0] == '\0') {
            ReportSaveFailure(frame, g_WorkSavePath, "The file name is too long.", "ファイル名が長すぎます");
            return 0;
        }
        std::memcpy(g_WorkSavePath, joined, sizeof joined);
    }
    std::string inAnyCase;
    // Whatever the entry of that name is (a pipe, a device, a folder): the save acts on it as named.
    if (g_WorkSaveExtensionAdded && FindFileWithExtensionInAnyCase(g_WorkSavePath, &inAnyCase, 1))
        CopyPath(inAnyCase.c_str(), g_WorkSavePath, kPathSize);  // as long: only the case differs
    g_WorkSaveExtensionAdded = 0;
    g_WorkSaveKind = kind;
    if (HasFileExtension(g_WorkSavePath, ".STL")) {
        const int stlFormat = kind >= 2 && kind <= 4 ? kind - 2 : 0;
        return WriteWork(frame, g_WorkSavePath, WORK_SAVE_STL, stlFormat);
    }
    if (HasFileExtension(g_WorkSavePath, ".DMEZ")) return WriteWork(frame, g_WorkSavePath, WORK_SAVE_DMEZ, 0);
    return WriteWork(frame, g_WorkSavePath, WORK_SAVE_DME, 0);
}

// The save dialog: the chosen group gives the format under the typed name.
int SaveFromDialog(WindowHandle frame)
{
    g_SaveDialogOpen = 1;
    if (g_WorkFilePath[0] != '\0') GetFileNamePart(g_WorkFilePath, 0, g_WorkSavePath, kPathSize);
    const int chosen = ShowSaveDataFileDialog(frame, 1, g_DmeFolder, g_WorkSavePath) == 1;
    g_SaveDialogOpen = 0;
    if (!chosen) return 0;
    if (g_WorkSaveKind >= 2 && g_WorkSaveKind <= 4)
        return WriteWork(frame, g_WorkSavePath, WORK_SAVE_STL, g_WorkSaveKind - 2);
    // The DME group: a name the user ended in ".DMEZ" is compressed, any other holds a plain ".DME".
    const int format = HasFileExtension(g_WorkSavePath, ".DMEZ") ? WORK_SAVE_DMEZ : WORK_SAVE_DME;
    return WriteWork(frame, g_WorkSavePath, format, 0);
}

void EnableDifferencePainting(int enable)
{
    if (g_MainMenu == nullptr) return;
    EnableUiMenuItem(g_MainMenu, IDM_DIFFERENCE_PAINTING, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void SetWorkStateRadios(WindowHandle dialog)
{
    CheckDialogButton(dialog, IDC_WORK_STATE_DELETE, s_WorkStateCopy == 2 ? BST_CHECKED : BST_UNCHECKED);
    CheckDialogButton(dialog, IDC_WORK_STATE_DISABLE, s_WorkStateCopy == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDialogButton(dialog, IDC_WORK_STATE_ENABLE, s_WorkStateCopy == 0 ? BST_CHECKED : BST_UNCHECKED);
}

void RepaintFrame(WindowHandle frame)
{
    InvalidateUiWindow(frame, 1);
    UpdateUiWindow(frame);
}

}  // namespace

void FormatBasicModelStatus(char* out, int size)
{
    std::snprintf(out, static_cast<size_t>(size), "%s%s",
                  g_EnglishUi ? "Basic:" : "基準:", g_BasicModelTitle[0] != '\0' ? g_BasicModelTitle : "NONE");
}

int SaveWorkCommand(WindowHandle frame, intptr_t kind)
{
    // A placement the command line gave for this save replaces the setting while the save runs.
    int savedExport = g_ExportInWorkCoordinates;
    if (g_SavePlacementOverride == 0 || g_SavePlacementOverride == 1) {
        g_ExportInWorkCoordinates = g_SavePlacementOverride;
        g_SavePlacementOverride = 2;
    }
    const int saved = kind != 0 ? SavePresetName(frame, static_cast<int>(kind)) : SaveFromDialog(frame);
    if (g_SavePlacementOverride == 2) {
        g_ExportInWorkCoordinates = savedExport;
        g_SavePlacementOverride = -1;
    }
    SetCursorTo(g_ArrowCursor);
    return saved;
}

int SelectBasicModelCommand(WindowHandle frame)
{
    g_BasicModelDialogActive = 1;
    int chosen = 1;
    if (!g_FileNamePreset) chosen = ShowOpenDataFileDialog(frame, OPEN_BASIC_MODEL, g_DmeFolder, g_BasicModelPath) == 1;
    g_FileNamePreset = 0;
    g_BasicModelDialogActive = 0;
    if (!chosen) return 0;
    // The previous model and its offset model go first, whatever the new one comes to.
    DropDifferenceOffsetModel();
    DestroyWorkModel(&g_BasicModel);
    g_BasicModel.nodeCountX = 0;
    g_RebuildBasicModelList = 0;
    const WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    int loaded = 0;
    if (g_WorkDefined > 0 && HasArrays(work)) {
        const ImportFrame importFrame = GetActiveImportFrame(g_ImportInWorkCoordinates);
        SetCursorTo(g_WaitCursor);
        loaded = LoadBasicModelStl(frame, &g_BasicModel, g_BasicModelPath, work, &importFrame);
        RestoreInteractionCursor();
    }
    if (loaded != 1) {
        // Nothing stands for the refused name: no title, "NONE" in the status bar, no difference painting.
        char path[sizeof g_BasicModelPath];
        std::memcpy(path, g_BasicModelPath, sizeof path);
        DropBasicModel(frame, 0);
        ReportFailedRequest(
            frame, path,
            g_WorkDefined > 0 ? "The basic model cannot be read." : "There is no work for the basic model.",
            g_WorkDefined > 0 ? "基準形状を読み込めません" : "基準形状を指定する被切削材がありません");
        return 0;
    }
    g_RebuildBasicModelList = 1;
    g_BasicModelGiven = 0;
    GetFileNamePart(g_BasicModelPath, 1, g_BasicModelTitle, sizeof g_BasicModelTitle);
    UpdateStatusBar();
    EnableDifferencePainting(g_BasicModelPath[0] != '\0');
    if (!g_SilentMode && g_ViewWindow != nullptr) RepaintFrame(g_ViewWindow);
    return 1;
}

int LoadViceModelCommand(WindowHandle frame)
{
    if (ShowOpenDataFileDialog(frame, OPEN_VICE, g_DmeFolder, g_ViceModelFiles[0]) == 0) return 0;
    FreeViceModels();
    g_ViceModelCount = 1;
    g_ViceModelsFromUser = 1;
    g_RebuildViceModelsList = 1;
    LoadViceModels();
    UpdateMainTitle(frame);
    RepaintFrame(frame);
    PlaySoundEffect(SOUND_WORKSET, 0);
    return 1;
}

int ChangeWorkStateCommand(WindowHandle frame)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(DIALOG_WORK_STATE);
    if (dialogTemplate == nullptr || RunModalDialog(dialogTemplate, frame, WorkStateDialogProc, 0) != 1) return 0;
    if (g_WorkState != 2) return 1;
    WorkModel* work = &g_WorkModels[g_CurrentWorkIndex];
    if (work->nodeCountX > 0 || g_WorkDefined > 0) {
        g_ViewFitZoom = 1.0;
        g_WorkDefined = 0;
        g_WorkFilePath[0] = '\0';
        g_CurrentWorkName[0] = '\0';
        const int level = work->currentLevel;
        if (g_WorkListRebuild != nullptr && level >= 0 && level < g_UndoRingSize) g_WorkListRebuild[level] = 1;
        DiscardCurrentWork(frame);
        UpdateMainTitle(frame);
    }
    RepaintFrame(frame);
    // A later work takes part in the cutting again.
    g_WorkState = 0;
    EnableWorkEditMenu(g_MainMenu, MF_GRAYED);
    return 1;
}

intptr_t WorkStateDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        if (g_EnglishUi) {
            SetUiWindowText(dialog, "Work Delete/Ignore/Available");
            SetDialogItemText(dialog, IDC_WORK_STATE_DELETE, "Delete");
            SetDialogItemText(dialog, IDC_WORK_STATE_DISABLE, "Ignore");
            SetDialogItemText(dialog, IDC_WORK_STATE_ENABLE, "Available");
            SetDialogItemText(dialog, IDC_WORK_STATE_NOTE, "Note: Ignore = None Cut");
        }
        s_WorkStateCopy = g_WorkState;
        SetWorkStateRadios(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    const int id = static_cast<int>(LowWord(wParam));
    if (id == IDC_WORK_STATE_DELETE || id == IDC_WORK_STATE_DISABLE || id == IDC_WORK_STATE_ENABLE) {
        s_WorkStateCopy = id == IDC_WORK_STATE_DELETE ? 2 : id == IDC_WORK_STATE_DISABLE ? 1 : 0;
        SetWorkStateRadios(dialog);
    } else if (id == IDOK) {
        g_WorkState = s_WorkStateCopy;
        EndUiDialog(dialog, 1);
    } else if (id == IDCANCEL) {
        EndUiDialog(dialog, 0);
    }
    return 1;
}

int RunWorkSaveCommand(WindowHandle frame, int id, intptr_t lParam, intptr_t* result)
{
    switch (id) {
    case IDM_SAVE_WORK: *result = SaveWorkCommand(frame, lParam); return 1;
    case IDM_BASIC_MODEL: *result = SelectBasicModelCommand(frame); return 1;
    case IDM_LOAD_VICE_MODEL: *result = LoadViceModelCommand(frame); return 1;
    case IDM_DELETE_DISABLE_ENABLE_WORK: *result = ChangeWorkStateCommand(frame); return 1;
    default: return 0;
    }
}
