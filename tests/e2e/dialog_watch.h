// Helpers of the end-to-end tests that drive the program's dialogs on a display: the program runs on
// the test's thread on a copy of the demo while a watcher thread opens dialogs by their menu commands,
// finds them, and learns where they stand on the screen (all through RunOnUiThread).
#pragma once
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "app/startup.h"
#include "platform/os/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_backend.h"
#include "platform/ui/ui_constants.h"
#include "tests/app/app_test_support.h"
#include "tests/e2e/program_watch.h"
#include "tests/xvfb_rerun.h"
#include "work_model/work_state.h"

// The backend as the program's entry chooses it, its stock buttons in the interface's language.
inline const UiBackend* OpenDialogDisplay(int silent)
{
    if (silent || !OpenFltkDisplay()) return nullptr;
    SetFltkEnglishButtons(g_EnglishUi);
    return GetFltkBackend();
}

// A folder with a copy of the demo; English adds the message file.
struct DemoFolder {
    TempFolder folder;
    explicit DemoFolder(int english)
    {
        EXPECT_EQ(CopyDemoFiles(folder.path, {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"}), "");
        if (english) {
            const std::string mes = std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes";
            EXPECT_EQ(std::system(("cp '" + mes + "' '" + folder.path + "/'").c_str()), 0);
        }
    }
};

// Runs the program in the current folder with the demo's box work (or the command line given) while
// watch runs on its own thread, once the frame shows the work; the frame is closed after watch returns.
inline int RunProgramWatching(const std::function<void()>& watch,
                              const std::string& line = "-Iqumbra.ini -D(100,80,0,0,0,-25)")
{
    std::atomic<int> shown{0};
    std::thread watcher([&] {
        ReadinessWatch readiness("the frame shows the work");
        shown = test_waits::WaitUntil(
            [] {
                return RunOnUiThread([](void*) -> intptr_t { return IsProgramFrameUp() && g_WorkDefined ? 1 : 0; },
                                     nullptr) != 0;
            },
            50);
        readiness.Finish(shown);
        if (shown) watch();
        CloseProgramFrame();
    });
    const int exitCode = RunProgram(line.c_str(), SW_SHOWNORMAL, OpenDialogDisplay);
    watcher.join();
    CloseFltkDisplay();
    EXPECT_EQ(shown.load(), 1);
    return exitCode;
}

// Runs fn on the UI thread.
inline void OnUiThread(const std::function<void()>& fn)
{
    RunOnUiThread(
        [](void* context) -> intptr_t {
            (*static_cast<const std::function<void()>*>(context))();
            return 0;
        },
        const_cast<std::function<void()>*>(&fn));
}

// Runs ask on the UI thread: its answer.
inline int OnUiInt(const std::function<int()>& ask)
{
    int value = 0;
    OnUiThread([&] { value = ask(); });
    return value;
}

// Waits (polling what the program reports) until pred holds; 0 when it never did within tries of
// 20 ms (a hang guard, unless the caller expects that it may not hold).
inline int WaitUntil(const std::function<int()>& pred, int tries = 6000)
{
    for (int i = 0; i < tries; ++i) {
        if (pred()) return 1;
        SleepMs(20);
    }
    return 0;
}

// Runs xdotool with words (its output dropped) on the display: its exit status.
inline int Xdotool(const std::string& words) { return std::system(("xdotool " + words + " > /dev/null 2>&1").c_str()); }

inline intptr_t PostCommandOnUi(void* command)
{
    return PostUiMessage(g_MainWindow, WM_COMMAND, static_cast<uintptr_t>(*static_cast<int*>(command)), 0);
}

inline void PostCommand(int command) { RunOnUiThread(PostCommandOnUi, &command); }

// The shown dialog made from template id, or null.
inline intptr_t FindDialogOnUi(void* id)
{
    WindowHandle windows[128];
    const int count = ListUiWindows(windows, 128);
    for (int i = 0; i < count && i < 128; ++i) {
        if (GetUiDialogTemplate(windows[i]) != nullptr && GetDialogTemplateId(windows[i]) == *static_cast<int*>(id) &&
            IsUiWindowVisible(windows[i]))
            return reinterpret_cast<intptr_t>(windows[i]);
    }
    return 0;
}

// Waits for what the program shows, never for an amount of time: the limits of the waits here only
// keep a program that never shows it from hanging the test (about two minutes of 25 ms waits).
constexpr int kDialogGuard = 4800;
// Pictures taken until a dialog shows drawn (each after a 50 ms wait), likewise.
constexpr int kDrawnGuard = 2400;

inline WindowHandle WaitForDialog(int id)
{
    for (int i = 0; i < kDialogGuard; ++i) {
        const intptr_t dialog = RunOnUiThread(FindDialogOnUi, &id);
        if (dialog != 0) {
            RunOnUiThread(
                [](void*) -> intptr_t {
                    SyncFltkDisplay();
                    return 0;
                },
                nullptr);
            return reinterpret_cast<WindowHandle>(dialog);
        }
        SleepMs(25);
    }
    return nullptr;
}

// Where the dialog's client area stands on the screen, and its size.
struct ScreenRect {
    int x = 0, y = 0, w = 0, h = 0;
};

inline ScreenRect LocateDialog(WindowHandle dialog)
{
    struct Call {
        WindowHandle dialog;
        ScreenRect rect;
    } call = {dialog, {}};
    RunOnUiThread(
        [](void* context) -> intptr_t {
            Call* c = static_cast<Call*>(context);
            UiRect client{};
            GetUiClientRect(c->dialog, &client);
            c->rect.w = client.right - client.left;
            c->rect.h = client.bottom - client.top;
            return GetFltkClientOrigin(c->dialog, &c->rect.x, &c->rect.y);
        },
        &call);
    return call.rect;
}

inline int SaveScreenPart(const ScreenRect& r, const std::string& path)
{
    const std::string command = "import -window root -crop " + std::to_string(r.w) + "x" + std::to_string(r.h) + "+" +
                                std::to_string(r.x) + "+" + std::to_string(r.y) + " '" + path + "' 2> /dev/null";
    return std::system(command.c_str()) == 0;
}

// A closed cube of 10 mm from the origin, as an STL file (the STL read settings come up for it).
inline void WriteCubeStl(const std::string& path)
{
    static const int kFaces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                      {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    static const double kCorners[8][3] = {{0, 0, 0},  {10, 0, 0},  {10, 10, 0},  {0, 10, 0},
                                          {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "solid cube\n");
    for (const auto& face : kFaces) {
        std::fprintf(f, " facet normal 0 0 0\n  outer loop\n");
        for (int k : face) std::fprintf(f, "   vertex %g %g %g\n", kCorners[k][0], kCorners[k][1], kCorners[k][2]);
        std::fprintf(f, "  endloop\n endfacet\n");
    }
    std::fprintf(f, "endsolid cube\n");
    std::fclose(f);
}
