// The program's start-up in its fixed order, the message loop, and the releases after it; the frame's
// class and creation; the operating-system probes. Everything here runs on the user-interface thread.
#include "app/run_control.h"
#include "app/startup.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/automation.h"
#include "app/command_line.h"
#include "app/command_line_switches.h"
#include "app/editor_bridge.h"
#include "app/frame_services.h"
#include "app/frame_window.h"
#include "app/macro_chain.h"
#include "app/macro_log.h"
#include "app/message_file.h"
#include "app/plugins.h"
#include "app/request_outcome.h"
#include "app/sound_effects.h"
#include "app/startup_checks.h"
#include "app/system_info.h"
#include "app/ui_callbacks.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/machine_definition.h"
#include "machine_setup/machine/machine_models.h"
#include "machine_setup/tools/definition_reload.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/settings_save.h"
#include "machine_setup/settings/work_settings.h"
#include "machine_setup/tools/tool_body.h"
#include "machine_setup/tools/tool_table.h"
#include "nc/interpreter_state.h"
#include "nc/motion_delivery.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/termination.h"
#include "platform/ui/event_core.h"
#include "platform/ui/menu.h"
#include "platform/ui/status_bar.h"
#include "resources/bitmap_resources.h"
#include "resources/menu_resources.h"
#include "simulation/kernel/cutting.h"
#include "simulation/kernel/mesh_tool_cut.h"
#include "simulation/reports/warning_file.h"
#include "view/movie_recording.h"
#include "view/progress_display.h"
#include "view/status_panel.h"
#include "view/tool_panel.h"
#include "view/view_window.h"
#include "work_model/work_model.h"

char g_MainWindowClassName[MAIN_CLASS_NAME_SIZE] = "";
ThreadHandle g_AutomationThread = nullptr;
ThreadHandle g_SimulationThread = nullptr;
ThreadHandle g_MacroThread = nullptr;
int g_ExitCodeOverride = 0;
int g_OsIsVistaOrLater = 0;
int g_DwmCompositionOn = 0;
unsigned char* g_PathFlagBuffer = nullptr;

namespace {

// The frame class as registered.
struct MainWindowClass {
    int menuId;  // 0: no menu
    int iconId;
};
MainWindowClass s_MainClass = {0, 0};
int s_ThemeLibraryState = -1;  // -1 not tried; 1 loaded, 0 missing

int IsAbortKeyHeld() { return IsUiKeyDown(g_AbortKey) && GetUiForegroundWindow() == g_MainWindow; }

void SetStatusBarTextOfFrame(int part, const char* text)
{
    if (g_StatusBarWindow != nullptr) SetStatusBarPartText(g_StatusBarWindow, part, text, 0);
}

// The interpreter asks for the menu check marks when a block changes a mode they show.
void UpdateMenuChecksOfFrame() { UpdateMenuChecks(g_MainMenu); }

void UpdateMainTitleOfFrame()
{
    if (g_MainWindow != nullptr) UpdateMainTitle(g_MainWindow);
}

// Silent and batch runs answer message boxes themselves and log them.
int IsShellUnattended() { return g_SilentMode || g_CmdBatchRun; }

// The program folder must be known before the message file is looked for.
void LocateProgramFolder()
{
    char program[kPathSize];
    if (!GetProgramFilePath(program, sizeof program)) return;
    const int separator = FindLastPathSeparator(program);
    if (separator < 0) return;
    program[separator + 1] = '\0';
    std::strcpy(g_ProgramFolder, program);
}

// Nothing loaded yet.
void ResetLoadedState()
{
    ClearFileTime(&g_NcExtentsFileTime);
    g_BasicModel.nodeCountX = 0;
    g_WorkModels[g_CurrentWorkIndex].nodeCountX = 0;
    g_BasicModelPath[0] = '\0';
    g_WorkFilePath[0] = '\0';
}

void ReadSettingsAndDefinitions()
{
    ReadIniSettings();
    ReadToolTableFile();
    ReadControllerFile();
    ReadMachineFile(1);
    ReadToolTableFile();  // tool geometry depends on the machine definition
}

void AllocatePathBuffers()
{
    g_PathFlagBuffer = static_cast<unsigned char*>(std::calloc(PATH_POINT_CAPACITY, 1));
    if (g_PathFlagBuffer != nullptr) g_PathFlagBuffer[0] = 1;
    g_PathPointBuffer = static_cast<double*>(std::calloc(PATH_POINT_CAPACITY * 3, sizeof(double)));
}

void CloseThread(ThreadHandle* thread)
{
    if (*thread == nullptr) return;
    CloseThreadHandle(*thread);
    *thread = nullptr;
}

ThreadHandle s_AwaitedThread = nullptr;

int IsAwaitedThreadDone(void*)
{
    int code = 0;
    return !GetThreadExitCode(s_AwaitedThread, &code) || code != kThreadStillActive;
}

// After the frame has gone, the automation and macro threads find their sends refused and end; they
// are given a moment (serving their last sends) before the tables they may read are released. A thread
// that does not end by then (a macro sleeping) runs on without them.
void AwaitWorkerThreads()
{
    const unsigned kWorkerEndMs = 2000;
    for (ThreadHandle thread : {g_AutomationThread, g_MacroThread}) {
        if (thread == nullptr) continue;
        s_AwaitedThread = thread;
        WaitServingSends(IsAwaitedThreadDone, nullptr, kWorkerEndMs);
    }
    s_AwaitedThread = nullptr;
}

// After the message loop, in this order.
void ReleaseEverything()
{
    FreeReplaceRules();
    DeleteGdiResources();
    FreeToolArrays();
    FreeMachineModels();
    std::free(g_PathPointBuffer);
    std::free(g_PathFlagBuffer);
    g_PathPointBuffer = nullptr;
    g_PathFlagBuffer = nullptr;
    FreeThemeLibrary();
    FreeSoundImages();
    FreeInMemoryProgramBuffers();
    std::free(g_CheckChars);
    g_CheckChars = nullptr;
    FreeWorkSettingsBuffers();
    CloseThread(&g_AutomationThread);
    CloseThread(&g_SimulationThread);
    CloseThread(&g_MacroThread);
    UnloadPlugins();
}

void PlayDefinitionReloadSound(int sound)
{
    PlaySoundEffect(sound == DEFINITION_SOUND_WORK_SET ? SOUND_WORKSET : SOUND_TOOLCHG, 0);
}

// The NC data check reads the tool table and the controller and machine settings while it runs.
int IsDataCheckRunning() { return g_DataCheckRunning != 0; }

// The program's calls up from the layers below (the slots are described in app/ui_callbacks.h).
UiCallbacks ProgramUiCallbacks()
{
    UiCallbacks callbacks = {};
    callbacks.isUnattended = IsShellUnattended;
    callbacks.abortKeyDown = IsAbortKeyHeld;
    callbacks.setStatusBarText = SetStatusBarTextOfFrame;
    callbacks.updateStatusBar = UpdateRunStatusBar;
    // Each layer's record in the order of its fields (platform/ui/progress.h,
    // machine_setup/tools/definition_reload.h, nc/interpreter_state.h, simulation/run_display.h).
    callbacks.progress = {NcProgressKindTotal, NcProgressSubprogramTotal, IsNcStopPending, UpdateMainTitleOfFrame,
                          g_ProgressName};
    callbacks.workDestroyed = ReleaseCuttingDataOfWork;
    callbacks.layOutStatusPanelCells = LayOutStatusPanelCellsForMachine;
    callbacks.warnLongRotaryMove = WriteLongRotaryMoveWarning;
    callbacks.allocateMeshCutLists = AllocateMeshCutListsForCurrentWork;
    callbacks.reload = {StopCutAnimation,       UpdateMainTitle,  PlayDefinitionReloadSound,
                        RepaintToolPanelWindow, RepaintSyncCells, IsDataCheckRunning};
    callbacks.interpreter = {FollowRunLineInEditor, JumpEditorToLine,         BeginPanelDrawing,
                             EndPanelDrawing,       DrawAxisLabelColumnCells, DrawMeasurePointCells,
                             DrawWorkExtentsCells,  UpdateMenuChecksOfFrame};
    callbacks.runDisplay = {DrawNcBlockRow, DrawAxisValuesPanel};
    callbacks.openRunMovie = OpenMovieRecording;
    callbacks.editorJumpsByCharacter = EditorJumpsByCharacter;
    return callbacks;
}

void StartEventCoreForRun(ChooseUiBackendFn chooseBackend)
{
    const UiBackend* backend = chooseBackend != nullptr ? chooseBackend(g_SilentMode) : nullptr;
    if (backend == nullptr && !g_SilentMode) {
        // Without a display nobody can work with the frame: the run goes on without windows, as a
        // silent run does, and ends when its requests are done. The user is told on the terminal.
        g_SilentMode = 1;
        g_MainWindowIconic = 1;
        if (chooseBackend != nullptr) {
            std::fputs(g_EnglishUi ? "qumbra: no display: the run goes on without a window.\n"
                                   : "qumbra: ディスプレイがないため、ウィンドウなしで続けます。\n",
                       stderr);
        }
    }
    StartEventCore(backend);
    SetUiBitmapResources(FindBitmapResource);
    InstallUiCallbacks(ProgramUiCallbacks());
}

// The settings as they stood once they were read: what an unattended run writes back at exit is only
// what its requests changed.
std::vector<SettingsEntry> s_SettingsAtStart;
// Whether the run was unattended as the command line and the display decided at start-up (the request
// variables IsRunUnattended reads change on the automation thread afterwards). UI thread.
int s_Unattended = 0;

}  // namespace

void SaveSettingsAtExit(WindowHandle frame)
{
    if (g_SilentMode) return;
    if (!s_Unattended) {
        SaveSettingsToIni(frame);
        return;
    }
    // Nobody placed the window or chose a colour: the keys the requests changed, if any, and no others.
    if (SaveChangedSettings(s_SettingsAtStart, ListSettingsToSave(nullptr)) == 0) return;
    const int protectedFile = IsFileWriteProtected(g_IniFilePath);
    BeginRequests();
    ReportFailedRequest(frame, g_IniFilePath, protectedFile ? "Write protect" : "The settings file cannot be written.",
                        protectedFile ? "書き込み保護されています" : "設定ファイルに書き込めません");
    EndRequests();
}

namespace {

// The outcome of an answer printed on standard output: clean only when all of it was written (a full
// disk, /dev/full, is a step not done).
int AnswerWritten()
{
    const int written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!written) std::fprintf(stderr, "qumbra: the answer could not be written to standard output\n");
    return written ? OUTCOME_CLEAN : OUTCOME_FAILED;
}

}  // namespace

int ReportCommandLineTooLong(int argc, char** argv)
{
    std::fprintf(stderr, "qumbra: the command line is too long\n");
    // A batch run is told in the macro log too, where its script looks (of the current folder: the
    // settings that could name another are not read for a line that is not read).
    size_t length = 0;
    int unattended = 0;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        length += std::strlen(argument) + 1;
        const int letter = std::toupper(static_cast<unsigned char>(argument[0] != '\0' ? argument[1] : '\0'));
        if ((argument[0] == '-' || argument[0] == '/') && (letter == 'X' || letter == 'V') &&
            (argument[2] == '5' || argument[2] == '6')) {
            unattended = 1;
        }
    }
    if (unattended) {
        LocateProgramFolder();
        OpenMessageFile();
        char named[64];
        std::snprintf(named, sizeof named, g_EnglishUi ? "(%zu characters)" : "(%zu文字)", length);
        WriteMacroLogMessage(named, "The command line is too long: nothing of it is carried out.",
                             "コマンドラインが長すぎます。何も実行しません");
    }
    return OUTCOME_FAILED;
}

int RunProgram(const char* commandLine, int showCommand, ChooseUiBackendFn chooseBackend)
{
    // A request to end the program (SIGTERM, SIGINT, ...) that comes while it starts is kept: an
    // unattended run then ends as its abort key would, with its record. The program's entry caught
    // them before anything else; this call is for a run started in a process that did not (a test's
    // run, or one after ResetTerminationSignals).
    CatchTerminationSignals();
    ResetRequestOutcome();
    LocateProgramFolder();
    OpenMessageFile();
    // -h, --help, --version: the answer on standard output, in the interface's language, and nothing
    // else is done (no window, no file read or written beyond the message file).
    switch (FindInformationRequest(commandLine)) {
    case INFORMATION_USAGE: PrintCommandLineUsage(stdout, g_EnglishUi); return AnswerWritten();
    case INFORMATION_VERSION: PrintProgramVersion(stdout); return AnswerWritten();
    default: break;
    }
    GetOsDescription(&g_WindowsVersionCode, &g_WindowsBuild, g_OsName);
    LoadPlugins();
    ResetLoadedState();
    ParseCommandLine(commandLine);
    if (g_CmdMacroGiven) EnterMacroChain(g_MacroFilePath);  // before any other thread runs
    StartEventCoreForRun(chooseBackend);
    // Nobody is there to close an unattended run: the requests from outside end it as its abort key
    // would. A session with a user leaves them their default action.
    s_Unattended = IsRunUnattended();
    if (!s_Unattended) ReleaseTerminationSignals();
    GetProcessorInfo();
    SetMainThreadIdealProcessor();
    ReadSettingsAndDefinitions();
    s_SettingsAtStart = ListSettingsToSave(nullptr);
    // Requests that a malformed argument or an unusable definition file spoil are not carried out.
    int refused = !CheckStartupInputs();
    if (refused) g_AutomationPending = 0;
    g_PumpDispatchAllowed = DecidePumpDispatch(g_WindowsBuild, g_PumpOption);
    LoadSoundImages();
    CreateGdiResources();
    QueryDwmComposition(&g_OsIsVistaOrLater, &g_DwmCompositionOn);
    AllocatePathBuffers();
    SetViewCentreFromTarget();
    if (g_AutomationPending) {
        g_AutomationThread = StartThread(RunStartupAutomation, nullptr, 1);
        // No thread (no memory for its stack): the requests are not carried out, and the run says so.
        if (g_AutomationThread == nullptr) {
            BeginRequests();
            ReportFailedRequest(nullptr, g_NcFilePath, "Memory over!", "Memory over!");
            EndRequests();
            refused = 1;
        }
    }
    LoadStringResource(STRING_CLASS_NAME, g_MainWindowClassName, sizeof g_MainWindowClassName);
    RegisterMainWindowClass();
    if (!CreateMainWindow(showCommand)) return OUTCOME_FAILED;
    // A silent run with nothing to carry out has nobody to close it, nor has a batch run whose requests
    // were refused: it ends at once.
    if ((g_SilentMode || (refused && g_CmdBatchRun)) && g_AutomationThread == nullptr) {
        PostUiMessage(g_MainWindow, WM_CLOSE, 0, 0);
    }
    const int exitCode = RunMessageLoop(LoadAcceleratorTable(ACCELERATORS_MAIN));
    AwaitWorkerThreads();
    // A request to end that came before any step could say so (while the program started, or with
    // the requests refused) still closes the log with its record.
    if (s_Unattended) LogTerminationRequest(0);
    ReleaseEverything();
    StopEventCore();
    if (g_ExitCodeOverride == -1 || GetTerminationSignal() != 0) return -1;
    return exitCode > GetRequestOutcome() ? exitCode : GetRequestOutcome();
}

void RegisterMainWindowClass()
{
    s_MainClass.menuId = g_CmdNoMenu ? 0 : MENU_MAIN;
    s_MainClass.iconId = ICON_MAIN;
}

int AcceptSavedFrameRectangle(int monitorCount, int screenWidth, int screenHeight)
{
    if (!g_SaveDisplay && !g_CmdWindowRectGiven) return 0;
    if (monitorCount != 1) return 1;
    if (screenWidth < g_WindowX || screenHeight < g_WindowY) return 0;
    if (screenWidth < g_WindowWidth || screenHeight < g_WindowHeight) return 0;
    if (g_WindowWidth <= 0 || g_WindowHeight <= 0) return 0;
    if (g_WindowX + g_WindowWidth <= 0 || g_WindowY + g_WindowHeight <= 0) return 0;
    return 1;
}

int CreateMainWindow(int showCommand)
{
    const int accepted = AcceptSavedFrameRectangle(1, g_UiSettings.screenWidth, g_UiSettings.screenHeight);
    const UiRect saved = {g_WindowX, g_WindowY, g_WindowX + g_WindowWidth, g_WindowY + g_WindowHeight};
    const UiRect standard = {40, 40, 40 + 960, 40 + 700};
    const UiRect* rect = accepted ? &saved : &standard;
    MenuHandle menu = s_MainClass.menuId != 0 ? LoadMenuResource(s_MainClass.menuId) : nullptr;
    // The frame's WM_CREATE sets g_MainWindow before its first resize can resume the automation thread,
    // which reads it; it is not written again here.
    WindowHandle frame =
        CreateUiWindow(g_MainWindowClassName, "", MainWindowProc, nullptr, 0, rect, reinterpret_cast<intptr_t>(menu));
    if (frame == nullptr) {
        if (menu != nullptr) DestroyUiMenu(menu);
        return 0;
    }
    const int show = g_SilentMode ? SW_MINIMIZE : accepted ? g_SaveShowCmd : showCommand;
    ShowUiWindow(frame, show);
    UpdateUiWindow(frame);
    return 1;
}

void QueryDwmComposition(int* vistaOrLater, int* compositionOn)
{
    *vistaOrLater = 0;
    *compositionOn = 0;
    // Desktop composition is asked of the system only from code 240 on; this platform has no such
    // interface, so composition stays off there too.
    if (g_WindowsVersionCode >= 240 && g_WindowsVersionCode <= 299) *vistaOrLater = 1;
}

int LoadThemeLibrary() { return 0; }  // no dialog theme library on this platform

void EnableDialogThemeTexture(WindowHandle)
{
    if (s_ThemeLibraryState == -1) s_ThemeLibraryState = LoadThemeLibrary();
}

void FreeThemeLibrary() { s_ThemeLibraryState = -1; }

int DecidePumpDispatch(int windowsBuild, int pumpOption)
{
    // Build 0: no Windows build is known on this platform, and the older builds' limit does not apply.
    if (pumpOption != 1) return 0;
    return windowsBuild == 0 || windowsBuild >= 19041 ? 1 : 0;
}

void SetMainThreadIdealProcessor()
{
    if (g_CmdProcessor < 0 || g_ProcessorCount <= 1 || g_CmdProcessor >= g_ProcessorCount) return;
    SetCurrentThreadPreferredProcessor(g_CmdProcessor);
}
