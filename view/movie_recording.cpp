// AVI movies of cutting runs. The recording is one heap object: the simulation thread makes it whole
// (the file created, the frame buffer allocated, the last values unknown) and only then publishes its
// pointer with a release store; the UI thread takes it with an acquire load, adds frames and, at the
// run's end, takes it back (the pointer cleared first) and closes the file. Only the UI thread ever
// clears the pointer and only the opener sets it, so neither side sees half a recording.
#include "view/movie_recording.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/settings_file.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "platform/os/avi_writer.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/gl_calls.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_movie.h"
#include "resources/dialog_templates.h"
#include "simulation/checks/check_flags.h"
#include "simulation/run_display.h"
#include "view/image_capture.h"
#include "view/view_window.h"
#include "platform/os/paths.h"

namespace {

constexpr int kUnknown = -9999;
constexpr double kUnknownAxis = -9999.0;

struct MovieRecording {
    AviWriter writer;
    std::vector<unsigned char> frame;  // one frame, rows of 3 x width rounded up to 4, bottom row first
    int width = 0;
    int height = 0;
    int frames = 0;
    int lastTool = kUnknown;
    int lastBlock = kUnknown;
    double lastAxis[3] = {kUnknownAxis, kUnknownAxis, kUnknownAxis};
};

std::atomic<MovieRecording*> s_Recording{nullptr};
// The view's size, width in the high half and height in the low half (UI thread writes, the opener reads).
std::atomic<uint32_t> s_ViewSize{0};

// Ends the recording now (UI thread): the pointer is cleared before the file is closed.
void EndRecording()
{
    MovieRecording* recording = s_Recording.exchange(nullptr, std::memory_order_acq_rel);
    if (recording == nullptr) return;
    if (IsAviWriterOpen(&recording->writer)) CloseAviWriter(&recording->writer);
    delete recording;
}

}  // namespace

void PublishViewSizeForMovies(int width, int height)
{
    if (width < 0 || width > 0xFFFF || height < 0 || height > 0xFFFF) width = height = 0;
    s_ViewSize.store(static_cast<uint32_t>(width) << 16 | static_cast<uint32_t>(height), std::memory_order_release);
}

std::string MakeMovieFileName(int autoName)
{
    if (!autoName || g_NcFilePath[0] == '\0') return "QUMBRA.AVI";
    const char* title = g_NcFilePath;
    for (const char* c = g_NcFilePath; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\') title = c + 1;
    }
    std::string name = title;
    const size_t dot = name.find('.');
    if (dot == std::string::npos) return name + ".AVI";
    return name.substr(0, dot + 1) + "AVI";
}

std::string MakeMoviePath()
{
    return JoinPath(g_VideoFolder[0] != '\0' ? g_VideoFolder : g_NcFolder, MakeMovieFileName(g_VideoNameAuto));
}

void OpenMovieRecording()
{
    if (s_Recording.load(std::memory_order_acquire) != nullptr) return;
    const uint32_t size = s_ViewSize.load(std::memory_order_acquire);
    const int width = static_cast<int>(size >> 16), height = static_cast<int>(size & 0xFFFFu);
    const uint32_t frameBytes = GetAviFrameBytes(width, height);
    if (frameBytes == 0) return;
    const std::string path = MakeMoviePath();
    const int rate = g_MovieFrameEachBlock || g_MovieFrameOnUpdate ? 5 : 1;
    MovieRecording* recording = new MovieRecording;
    // The movie is written under a temporary name: a movie of the same name stays until this one closes.
    if (OpenAviWriter(&recording->writer, path.c_str(), width, height, rate, "Cutting Simulation") != AVI_OK) {
        delete recording;
        return;
    }
    recording->frame.assign(frameBytes, 0);
    recording->width = width;
    recording->height = height;
    s_Recording.store(recording, std::memory_order_release);  // set last: the recording is complete
}

void WriteMovieFrameIfChanged()
{
    MovieRecording* r = s_Recording.load(std::memory_order_acquire);
    if (r == nullptr) return;
    if (g_ToolContactState == CONTACT_CHECK_FIRED || g_NcAlarmCode > 0) {
        // After an alarm step every moment counts as changed.
        r->lastTool = r->lastBlock = kUnknown;
        for (double& v : r->lastAxis) v = kUnknownAxis;
    }
    if (g_MovieOptions <= 0 || IsFrameMinimised()) return;
    int take = 0;
    if (g_SpindleToolNumber != r->lastTool) {
        r->lastTool = g_SpindleToolNumber;
        take = g_MovieFrameOnToolChange;
    }
    if (r->lastAxis[0] != g_ToolAxisVector[0] || r->lastAxis[1] != g_ToolAxisVector[1] ||
        r->lastAxis[2] != g_ToolAxisVector[2]) {
        std::memcpy(r->lastAxis, g_ToolAxisVector, sizeof r->lastAxis);
        take = take || g_MovieFrameOnAxisChange;
    }
    const int block = CurrentLineCounter();
    if (block != r->lastBlock) {
        r->lastBlock = block;
        take = take || g_MovieFrameEachBlock;
    }
    if (!g_MovieFrameOnUpdate && !take) return;
    // The frame size was fixed when the movie opened: a view of another size gives no frame.
    if (g_ViewWidth != r->width || g_ViewHeight != r->height ||
        static_cast<size_t>(g_ViewImageBytes) != r->frame.size()) {
        return;
    }
    if (g_VideoLapDialog != 1) ShowFloatingPanels(SW_HIDE);
    const int read = ReadViewPixels(UI_GL_BGR, r->frame.data());
    if (g_VideoLapDialog != 1) ShowFloatingPanels(SW_SHOW);
    if (!read) return;
    if (AddAviFrame(&r->writer, r->frame.data(), r->frame.size()) != AVI_OK) {
        // A write error or a full file: the recording ends here, the movie closed as it stands.
        EndRecording();
        return;
    }
    ++r->frames;
}

void CloseMovieRecording() { EndRecording(); }

int IsMovieRecording() { return s_Recording.load(std::memory_order_acquire) != nullptr; }

int CountMovieFrames()
{
    const MovieRecording* r = s_Recording.load(std::memory_order_acquire);
    return r != nullptr ? r->frames : 0;
}

// --- The movie settings dialog (template 284) -------------------------------------------------------

namespace {

// The dialog's working copies (one dialog at a time, UI thread).
struct MovieSettingsCopy {
    int toolChange;
    int axisChange;
    int eachBlock;
    int update;
    int autoName;
    int keepPanels;
};
MovieSettingsCopy s_Copy;

void SetCheck(WindowHandle dialog, int id, int on) { CheckDialogButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

void ShowMovieName(WindowHandle dialog)
{
    SetDialogItemText(dialog, IDC_MOVIE_FILE_NAME, MakeMovieFileName(s_Copy.autoName).c_str());
}

// "Tool Change" only without "1 Block" and "Update"; "Axis Change" and "1 Block" only without "Update".
void EnableMomentBoxes(WindowHandle dialog)
{
    EnableDialogItem(dialog, IDC_MOVIE_TOOL_CHANGE, !s_Copy.eachBlock && !s_Copy.update);
    EnableDialogItem(dialog, IDC_MOVIE_AXIS_CHANGE, !s_Copy.update);
    EnableDialogItem(dialog, IDC_MOVIE_EACH_BLOCK, !s_Copy.update);
}

void InitMovieSettingsDialog(WindowHandle dialog)
{
    if (g_EnglishUi) {
        SetUiWindowText(dialog, "Save Movie(Provisional)");
        SetDialogItemText(dialog, IDC_MOVIE_TIMING_GROUP, "Timing of one frame");
        SetDialogItemText(dialog, IDC_MOVIE_TOOL_CHANGE, "Tool Change");
        SetDialogItemText(dialog, IDC_MOVIE_AXIS_CHANGE, "Axis Change");
        SetDialogItemText(dialog, IDC_MOVIE_EACH_BLOCK, "1 Block");
        SetDialogItemText(dialog, IDC_MOVIE_UPDATE, "Update");
        SetDialogItemText(dialog, IDC_MOVIE_NAME_GROUP, "File Name");
        SetDialogItemText(dialog, IDC_MOVIE_AUTO_NAME, "Auto Name");
        SetDialogItemText(dialog, IDC_MOVIE_KEEP_PANELS, "Keep Dialog");
    }
    s_Copy = {g_MovieFrameOnToolChange, g_MovieFrameOnAxisChange, g_MovieFrameEachBlock,
              g_MovieFrameOnUpdate,     g_VideoNameAuto,          g_VideoLapDialog};
    SetCheck(dialog, IDC_MOVIE_TOOL_CHANGE, s_Copy.toolChange);
    SetCheck(dialog, IDC_MOVIE_AXIS_CHANGE, s_Copy.axisChange);
    SetCheck(dialog, IDC_MOVIE_EACH_BLOCK, s_Copy.eachBlock);
    SetCheck(dialog, IDC_MOVIE_UPDATE, s_Copy.update);
    SetCheck(dialog, IDC_MOVIE_AUTO_NAME, s_Copy.autoName);
    SetCheck(dialog, IDC_MOVIE_KEEP_PANELS, s_Copy.keepPanels);
    ShowMovieName(dialog);
    EnableMomentBoxes(dialog);
}

// The box's tick after its click becomes the working copy (the boxes toggle themselves).
void TakeBox(WindowHandle dialog, int id, int* copy) { *copy = IsDialogButtonChecked(dialog, id) ? 1 : 0; }

}  // namespace

intptr_t MovieSettingsDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t)
{
    if (message == WM_INITDIALOG) {
        InitMovieSettingsDialog(dialog);
        return 1;
    }
    if (message != WM_COMMAND) return 0;
    switch (static_cast<int>(LowWord(wParam))) {
    case IDC_MOVIE_TOOL_CHANGE: TakeBox(dialog, IDC_MOVIE_TOOL_CHANGE, &s_Copy.toolChange); return 1;
    case IDC_MOVIE_AXIS_CHANGE: TakeBox(dialog, IDC_MOVIE_AXIS_CHANGE, &s_Copy.axisChange); return 1;
    case IDC_MOVIE_EACH_BLOCK:
        TakeBox(dialog, IDC_MOVIE_EACH_BLOCK, &s_Copy.eachBlock);
        EnableMomentBoxes(dialog);
        return 1;
    case IDC_MOVIE_UPDATE:
        TakeBox(dialog, IDC_MOVIE_UPDATE, &s_Copy.update);
        EnableMomentBoxes(dialog);
        return 1;
    case IDC_MOVIE_AUTO_NAME:
        TakeBox(dialog, IDC_MOVIE_AUTO_NAME, &s_Copy.autoName);
        ShowMovieName(dialog);
        return 1;
    case IDC_MOVIE_KEEP_PANELS: TakeBox(dialog, IDC_MOVIE_KEEP_PANELS, &s_Copy.keepPanels); return 1;
    case IDOK:
        g_MovieFrameOnToolChange = s_Copy.toolChange;
        g_MovieFrameOnAxisChange = s_Copy.axisChange;
        g_MovieFrameEachBlock = s_Copy.eachBlock;
        g_MovieFrameOnUpdate = s_Copy.update;
        g_VideoNameAuto = s_Copy.autoName;
        g_VideoLapDialog = s_Copy.keepPanels;
        g_MovieOptions = s_Copy.toolChange + s_Copy.axisChange + s_Copy.eachBlock + s_Copy.update;
        EndUiDialog(dialog, 1);
        return 1;
    case IDCANCEL: EndUiDialog(dialog, 0); return 1;
    default: return 0;
    }
}

int RunMovieSettingsDialog(WindowHandle owner)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(DIALOG_MOVIE_SETTINGS);
    if (dialogTemplate == nullptr) return 0;
    return RunModalDialog(dialogTemplate, owner, MovieSettingsDialogProc, 0) == 1 ? 1 : 0;
}
