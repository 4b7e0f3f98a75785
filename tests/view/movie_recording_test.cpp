// Movies of runs and the clipboard picture through the event core, on a view whose OpenGL context
// records its calls and reads back a known shade: the movie settings dialog's enabling rules and its
// OK; the movie's name; the frame moments (a new tool, a new block, every call after an alarm step);
// the older movie replaced only at the close; no frame from a view of another size; no movie for a
// path that cannot be made whole. The movie is opened on a thread of its own, as the simulation thread
// opens it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>

#include "machine_setup/machine/machine_position.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/settings_sections.h"
#include "nc/interpreter_state.h"
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_backend.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_movie.h"
#include "resources/dialog_templates.h"
#include "simulation/checks/check_flags.h"
#include "simulation/run_display.h"
#include "tests/scoped_temp_folder.h"
#include "tests/view/gl_recorder.h"
#include "view/image_capture.h"
#include "view/movie_recording.h"
#include "view/view_camera.h"
#include "view/view_window.h"
#include "tests/view/view_callbacks.h"

namespace {

unsigned char s_Shade = 0x5A;  // what the view reads back

void ReadShade(int, int, int width, int height, unsigned, unsigned, void* pixels)
{
    const size_t rowBytes = (3u * static_cast<size_t>(width) + 3u) / 4u * 4u;
    std::memset(pixels, s_Shade, rowBytes * static_cast<size_t>(height));
}

const UiGlCalls* ShadeGlCalls()
{
    static UiGlCalls table = [] {
        UiGlCalls calls = *gl_recorder::Table();
        calls.readPixels = ReadShade;
        return calls;
    }();
    return &table;
}

int GlYes(WindowHandle, int) { return 1; }
int GlCurrent(WindowHandle) { return 1; }
int PaintYes(WindowHandle) { return 1; }

const UiBackend* GlBackend()
{
    static const UiBackend backend = [] {
        UiBackend b = {};
        b.name = "recording";
        b.beginPaint = PaintYes;
        b.createGlContext = GlYes;
        b.makeGlCurrent = GlCurrent;
        b.gl = ShadeGlCalls();
        return b;
    }();
    return &backend;
}

std::string ReadFile(const std::string& path)
{
    std::string text;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

uint32_t U32At(const std::string& bytes, size_t at)
{
    if (bytes.size() < at + 4) return 0;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

// What the main header of an AVI file says.
struct MovieHeader {
    uint32_t microsecondsPerFrame = 0;
    uint32_t frames = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

MovieHeader ReadMovieHeader(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    MovieHeader h;
    if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(24, 4, "avih") != 0) return h;
    h.microsecondsPerFrame = U32At(bytes, 32);
    h.frames = U32At(bytes, 48);
    h.width = U32At(bytes, 64);
    h.height = U32At(bytes, 68);
    return h;
}

int CountFolderEntries(const std::string& path)
{
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) ++count;
    }
    closedir(dir);
    return count;
}

intptr_t PlainFrameProc(WindowHandle, unsigned, uintptr_t, intptr_t) { return 0; }

// Opens the movie from a thread of its own, as the simulation thread does at a run's start.
void OpenFromRunThread()
{
    std::thread run(OpenRunMovie);
    run.join();
}

class MovieRecordingTest : public ::testing::Test {
protected:
    ScopedTempFolder folder{"qumbra_movie_"};

    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        ResetViewCamera();
        ResetViewWindowState();
        ResetSettingsSections();
        g_SilentMode = 0;
        g_ReadBufferChoice = -1;
        std::snprintf(g_VideoFolder, sizeof g_VideoFolder, "%s", folder.path.c_str());
        g_NcFilePath[0] = '\0';
        g_SpindleToolNumber = 1;
        g_ToolAxisVector[0] = g_ToolAxisVector[1] = 0.0;
        g_ToolAxisVector[2] = 1.0;
        g_NcLineNumber = 1;
        g_SubprogramDepth = 0;
        g_ToolContactState = 0;
        g_NcAlarmCode = 0;
        InstallMovieRecordingCallback();
        StartEventCore(GlBackend());
        SetViewAreaSize(30, 20);
        const UiRect rect = {0, 0, 30, 20};
        g_ViewWindow = CreateUiWindow(g_ViewClassName, "", ViewWindowProc, nullptr, 0, &rect, 0);
        ASSERT_NE(g_ViewWindow, nullptr);
        SendUiMessage(g_ViewWindow, WM_SIZE, 0, (20 << 16) | 30);
    }

    void TearDown() override
    {
        CloseMovieRecording();
        if (g_ViewWindow != nullptr) DestroyUiWindow(g_ViewWindow);
        g_ViewWindow = nullptr;
        StopEventCore();
        SetUiGlCalls(nullptr);
        g_OpenRunMovieHook = nullptr;
        ResetSettingsSections();
        g_NcFilePath[0] = '\0';
        g_ReadBufferChoice = -1;
    }

    void ChooseMoments(int tool, int axis, int block, int update)
    {
        g_MovieFrameOnToolChange = tool;
        g_MovieFrameOnAxisChange = axis;
        g_MovieFrameEachBlock = block;
        g_MovieFrameOnUpdate = update;
        g_MovieOptions = tool + axis + block + update;
    }

    // A frame call; returns whether it added a frame.
    int FrameCall()
    {
        const int before = CountMovieFrames();
        WriteMovieFrameIfChanged();
        return CountMovieFrames() - before;
    }
};

TEST_F(MovieRecordingTest, FileNameFollowsTheNcFileOnlyWithAutomaticNaming)
{
    const std::string longTitle(100, 'L');
    const struct {
        const char* ncPath;
        int autoName;
        std::string name;
    } kCases[] = {
        {"/nc/PART.NC", 1, "PART.AVI"},       {"/nc/PART.NC", 0, "QUMBRA.AVI"},    {"", 1, "QUMBRA.AVI"},
        {"D:\\nc\\part.a.nc", 1, "part.AVI"}, {"/nc/dir.x/PLAIN", 1, "PLAIN.AVI"}, {"/nc/.hidden", 1, ".AVI"},
    };
    for (const auto& c : kCases) {
        std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s", c.ncPath);
        EXPECT_EQ(c.name, MakeMovieFileName(c.autoName)) << c.ncPath;
    }
    // A long title is kept whole.
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "/nc/%s.NC", longTitle.c_str());
    EXPECT_EQ(longTitle + ".AVI", MakeMovieFileName(1));
    // The movie folder, or the NC folder when it is empty.
    g_VideoNameAuto = 0;
    std::snprintf(g_VideoFolder, sizeof g_VideoFolder, "/movies");
    EXPECT_EQ("/movies/QUMBRA.AVI", MakeMoviePath());
    g_VideoFolder[0] = '\0';
    std::snprintf(g_NcFolder, sizeof g_NcFolder, "C:\\nc\\");
    EXPECT_EQ("C:\\nc\\QUMBRA.AVI", MakeMoviePath());
    g_NcFolder[0] = '\0';
}

TEST_F(MovieRecordingTest, DialogEnablesTheMomentsByItsRulesAndOkStoresTheSum)
{
    const DialogTemplate* dialogTemplate = GetDialogTemplate(DIALOG_MOVIE_SETTINGS);
    ASSERT_NE(dialogTemplate, nullptr);
    g_EnglishUi = 1;
    g_MovieFrameEachBlock = 1;  // on at the start: "Tool Change" disabled
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "/nc/PART.NC");
    WindowHandle dialog = CreateModelessDialog(dialogTemplate, nullptr, MovieSettingsDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    char name[64];
    GetDialogItemText(dialog, IDC_MOVIE_FILE_NAME, name, sizeof name);
    EXPECT_STREQ("QUMBRA.AVI", name);
    EXPECT_EQ(1, IsDialogButtonChecked(dialog, IDC_MOVIE_EACH_BLOCK));
    EXPECT_EQ(0, IsDialogItemEnabled(dialog, IDC_MOVIE_TOOL_CHANGE));
    EXPECT_EQ(1, IsDialogItemEnabled(dialog, IDC_MOVIE_AXIS_CHANGE));
    // "1 Block" off: "Tool Change" back; "Update" on: the other three off; "Update" off: all back.
    ClickDialogItem(dialog, IDC_MOVIE_EACH_BLOCK);
    EXPECT_EQ(1, IsDialogItemEnabled(dialog, IDC_MOVIE_TOOL_CHANGE));
    ClickDialogItem(dialog, IDC_MOVIE_UPDATE);
    for (int id : {IDC_MOVIE_TOOL_CHANGE, IDC_MOVIE_AXIS_CHANGE, IDC_MOVIE_EACH_BLOCK}) {
        EXPECT_EQ(0, IsDialogItemEnabled(dialog, id)) << id;
    }
    ClickDialogItem(dialog, IDC_MOVIE_EACH_BLOCK);  // a disabled box takes no click
    ClickDialogItem(dialog, IDC_MOVIE_UPDATE);
    for (int id : {IDC_MOVIE_TOOL_CHANGE, IDC_MOVIE_AXIS_CHANGE, IDC_MOVIE_EACH_BLOCK}) {
        EXPECT_EQ(1, IsDialogItemEnabled(dialog, id)) << id;
    }
    // With "1 Block" on again "Update" still rules: it keeps "Tool Change" off until both are off.
    ClickDialogItem(dialog, IDC_MOVIE_EACH_BLOCK);
    ClickDialogItem(dialog, IDC_MOVIE_UPDATE);
    ClickDialogItem(dialog, IDC_MOVIE_UPDATE);
    EXPECT_EQ(0, IsDialogItemEnabled(dialog, IDC_MOVIE_TOOL_CHANGE));
    ClickDialogItem(dialog, IDC_MOVIE_EACH_BLOCK);
    ClickDialogItem(dialog, IDC_MOVIE_TOOL_CHANGE);
    ClickDialogItem(dialog, IDC_MOVIE_AXIS_CHANGE);
    ClickDialogItem(dialog, IDC_MOVIE_UPDATE);
    ClickDialogItem(dialog, IDC_MOVIE_AUTO_NAME);
    GetDialogItemText(dialog, IDC_MOVIE_FILE_NAME, name, sizeof name);
    EXPECT_STREQ("PART.AVI", name);
    ClickDialogItem(dialog, IDC_MOVIE_KEEP_PANELS);
    // Nothing is stored before OK.
    EXPECT_EQ(0, g_MovieOptions);
    EXPECT_EQ(0, g_VideoNameAuto);
    SendUiMessage(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(1, g_MovieFrameOnToolChange);
    EXPECT_EQ(1, g_MovieFrameOnAxisChange);
    EXPECT_EQ(0, g_MovieFrameEachBlock);
    EXPECT_EQ(1, g_MovieFrameOnUpdate);
    EXPECT_EQ(3, g_MovieOptions);
    EXPECT_EQ(1, g_VideoNameAuto);
    EXPECT_EQ(1, g_VideoLapDialog);
    DestroyUiWindow(dialog);
    g_EnglishUi = 0;
}

TEST_F(MovieRecordingTest, CancelChangesNothingAndTheModalDialogAnswersOkWithOne)
{
    ChooseMoments(1, 0, 0, 0);
    WindowHandle dialog =
        CreateModelessDialog(GetDialogTemplate(DIALOG_MOVIE_SETTINGS), nullptr, MovieSettingsDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    ClickDialogItem(dialog, IDC_MOVIE_UPDATE);
    ClickDialogItem(dialog, IDC_MOVIE_AUTO_NAME);
    SendUiMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    DestroyUiWindow(dialog);
    EXPECT_EQ(0, g_MovieFrameOnUpdate);
    EXPECT_EQ(0, g_VideoNameAuto);
    EXPECT_EQ(1, g_MovieOptions);
    PresetDialogCommand(DIALOG_MOVIE_SETTINGS, IDCANCEL);
    EXPECT_EQ(0, RunMovieSettingsDialog(nullptr));
    PresetDialogCommand(DIALOG_MOVIE_SETTINGS, IDOK);
    EXPECT_EQ(1, RunMovieSettingsDialog(nullptr));
    EXPECT_EQ(1, g_MovieOptions);
    ClearDialogPresets();
}

TEST_F(MovieRecordingTest, ToolMomentTakesAFramePerToolAndEveryCallAfterAnAlarmStep)
{
    ChooseMoments(1, 0, 0, 0);
    const std::string path = folder.path + "/QUMBRA.AVI";
    // An older movie of that name stays until the new one closes.
    FILE* old = std::fopen(path.c_str(), "wb");
    ASSERT_NE(old, nullptr);
    std::fputs("older movie", old);
    std::fclose(old);
    OpenFromRunThread();
    ASSERT_EQ(1, IsMovieRecording());
    EXPECT_EQ(1, FrameCall());  // the first call: every value is new
    EXPECT_EQ(0, FrameCall());
    g_NcLineNumber = 5;  // a new block or axis is not a chosen moment
    g_ToolAxisVector[0] = 1.0;
    EXPECT_EQ(0, FrameCall());
    g_SpindleToolNumber = 2;
    EXPECT_EQ(1, FrameCall());
    g_ToolContactState = CONTACT_CHECK_FIRED;
    EXPECT_EQ(1, FrameCall());
    EXPECT_EQ(1, FrameCall());  // still the alarm step
    g_ToolContactState = 0;
    EXPECT_EQ(0, FrameCall());
    g_NcAlarmCode = 3;
    EXPECT_EQ(1, FrameCall());
    g_NcAlarmCode = 0;
    EXPECT_EQ("older movie", ReadFile(path));
    // The run's end closes the movie whatever the settings say then.
    ChooseMoments(0, 0, 0, 0);
    CloseMovieRecording();
    EXPECT_EQ(0, IsMovieRecording());
    const MovieHeader header = ReadMovieHeader(path);
    EXPECT_EQ(1000000u, header.microsecondsPerFrame);
    EXPECT_EQ(5u, header.frames);
    EXPECT_EQ(30u, header.width);
    EXPECT_EQ(20u, header.height);
    // The frames are the view's picture as read back.
    const std::string bytes = ReadFile(path);
    const size_t frameBytes = 92u * 20u;
    const size_t first = bytes.find("00db");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(frameBytes, U32At(bytes, first + 4));
    EXPECT_EQ(std::string(frameBytes, static_cast<char>(s_Shade)), bytes.substr(first + 8, frameBytes));
}

TEST_F(MovieRecordingTest, BlockMomentRecordsFivePerSecondAndOnlyAtTheStartingSize)
{
    ChooseMoments(0, 0, 1, 0);
    g_VideoNameAuto = 1;
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "%s/PART.NC", folder.path.c_str());
    OpenFromRunThread();
    ASSERT_EQ(1, IsMovieRecording());
    EXPECT_EQ(1, FrameCall());
    g_SpindleToolNumber = 7;
    EXPECT_EQ(0, FrameCall());
    g_NcLineNumber = 2;
    EXPECT_EQ(1, FrameCall());
    // A sub-program level counts its own lines.
    g_SubprogramDepth = 1;
    g_SubprogramLineCount[0] = 1;
    EXPECT_EQ(1, FrameCall());
    g_SubprogramDepth = 0;
    // The view resized: no frame until it has its starting size again.
    SendUiMessage(g_ViewWindow, WM_SIZE, 0, (20 << 16) | 31);
    g_NcLineNumber = 3;
    EXPECT_EQ(0, FrameCall());
    SendUiMessage(g_ViewWindow, WM_SIZE, 0, (20 << 16) | 30);
    g_NcLineNumber = 4;
    EXPECT_EQ(1, FrameCall());
    CloseMovieRecording();
    const MovieHeader header = ReadMovieHeader(folder.path + "/PART.AVI");
    EXPECT_EQ(200000u, header.microsecondsPerFrame);
    EXPECT_EQ(4u, header.frames);
    g_SubprogramLineCount[0] = 0;
}

TEST_F(MovieRecordingTest, AxisMomentTakesAFrameWhenTheToolAxisTurns)
{
    ChooseMoments(0, 1, 0, 0);
    OpenFromRunThread();
    ASSERT_EQ(1, IsMovieRecording());
    EXPECT_EQ(1, FrameCall());
    g_SpindleToolNumber = 3;
    g_NcLineNumber = 9;
    EXPECT_EQ(0, FrameCall());
    g_ToolAxisVector[0] = -0.0;  // the same direction
    EXPECT_EQ(0, FrameCall());
    g_ToolAxisVector[0] = 0.6;
    g_ToolAxisVector[2] = 0.8;
    EXPECT_EQ(1, FrameCall());
    CloseMovieRecording();
    EXPECT_EQ(2u, ReadMovieHeader(folder.path + "/QUMBRA.AVI").frames);
}

// A write error (here: the file size limit of the process) ends the recording at once: the movie is
// closed, its temporary file removed, and the older movie of that name stays as it was.
TEST_F(MovieRecordingTest, WriteErrorEndsTheRecordingAndKeepsTheOlderMovie)
{
    ChooseMoments(0, 0, 0, 1);
    const std::string path = folder.path + "/QUMBRA.AVI";
    FILE* old = std::fopen(path.c_str(), "wb");
    ASSERT_NE(old, nullptr);
    std::fputs("older movie", old);
    std::fclose(old);
    OpenFromRunThread();
    ASSERT_EQ(1, IsMovieRecording());
    rlimit previous = {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &previous));
    void (*previousHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    int calls = 0;
    while (IsMovieRecording() && calls < 1000) {
        WriteMovieFrameIfChanged();
        ++calls;
    }
    setrlimit(RLIMIT_FSIZE, &previous);
    signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(0, IsMovieRecording());
    EXPECT_GT(calls, 10);
    EXPECT_LT(calls, 1000);
    EXPECT_EQ("older movie", ReadFile(path));
    EXPECT_EQ(1, CountFolderEntries(folder.path));
}

TEST_F(MovieRecordingTest, NoMovieWithoutAMomentInSilentModeOrForAPathThatCannotBeMadeWhole)
{
    OpenFromRunThread();  // no moment chosen
    EXPECT_EQ(0, IsMovieRecording());
    ChooseMoments(0, 0, 0, 1);
    g_SilentMode = 1;
    OpenFromRunThread();
    EXPECT_EQ(0, IsMovieRecording());
    g_SilentMode = 0;
    // A name too long for the file system is not cut to fit: nothing is recorded.
    g_VideoNameAuto = 1;
    std::snprintf(g_NcFilePath, sizeof g_NcFilePath, "/nc/%s.NC", std::string(252, 'N').c_str());
    OpenFromRunThread();
    EXPECT_EQ(0, IsMovieRecording());
    // A frame call and a close without a movie do nothing; no file was made.
    EXPECT_EQ(0, FrameCall());
    CloseMovieRecording();
    EXPECT_EQ(0, CountFolderEntries(folder.path));
    // A view of no size records nothing either.
    g_NcFilePath[0] = '\0';
    SendUiMessage(g_ViewWindow, WM_SIZE, 0, 0);
    OpenFromRunThread();
    EXPECT_EQ(0, IsMovieRecording());
}

TEST_F(MovieRecordingTest, CopyKeyPutsTheViewOnTheClipboardAndAViewWithoutPixelsCopiesNothing)
{
    s_Shade = 0x33;
    ASSERT_EQ(1, CopyViewImageToClipboard());
    int width = 0, height = 0, rowBytes = 0;
    ASSERT_EQ(1, GetClipboardImageSize(&width, &height, &rowBytes));
    EXPECT_EQ(30, width);
    EXPECT_EQ(20, height);
    EXPECT_EQ(92, rowBytes);
    std::vector<unsigned char> pixels(92u * 20u);
    ASSERT_EQ(1, ReadClipboardImage(pixels.data(), pixels.size()));
    EXPECT_EQ(std::vector<unsigned char>(pixels.size(), 0x33), pixels);
    // The key: Ctrl+C in the view while the frame is the foreground window.
    s_Shade = 0x44;
    const UiRect rect = {0, 0, 100, 100};
    g_MainWindow = CreateUiWindow("MovieTestFrame", "", PlainFrameProc, nullptr, 0, &rect, 0);
    SetUiForegroundWindow(g_MainWindow);
    SetUiKeyState(VK_CONTROL, 1);
    HandleViewKeyDown(g_ViewWindow, 'C');
    SetUiKeyState(VK_CONTROL, 0);
    ASSERT_EQ(1, ReadClipboardImage(pixels.data(), pixels.size()));
    EXPECT_EQ(0x44, pixels[0]);
    // A view without pixels leaves the clipboard as it was.
    SendUiMessage(g_ViewWindow, WM_SIZE, 0, 0);
    EXPECT_EQ(0, CopyViewImageToClipboard());
    ASSERT_EQ(1, GetClipboardImageSize(&width, &height, nullptr));
    EXPECT_EQ(30, width);
    DestroyUiWindow(g_MainWindow);
    g_MainWindow = nullptr;
    s_Shade = 0x5A;
}

}  // namespace
