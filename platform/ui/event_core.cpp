// The event core's windows: start and stop of the core, window records and their lifetime,
// geometry, show states, focus, capture, key states and registered messages. The queues and loops
// are in message_loop.cpp.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include "platform/ui/cursor_clipboard.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/gl_calls.h"
#include "platform/ui/ui_internal.h"

// Keeps the model of every window in g_UiCore under one mutex and drives window procedures and the
// backend from that model. Each public call finds the live record and changes its fields while
// holding g_UiCore.lock. It then lets go of the lock before calling a window procedure, the
// backend or NoteUiWindowChange, so those callbacks can call back into the core. Changes meant for
// the backend gather as pending bits on each record and reach it in one pass on the UI thread
// through DeliverPendingChanges; other threads only wake that thread. StartEventCore must run
// first (window creation calls it) and fixes the UI thread, while StopEventCore, run from that
// thread, destroys the windows, frees every record and clears the shared state.
UiCoreSettings g_UiSettings = {0, nullptr, nullptr, 1024, 768};
UiCoreState g_UiCore;

// The shell's pump hook (app/shell_services.cpp calls it from PumpMessagesDuringWork).
void (*g_PumpOneMessageHook)() = nullptr;

namespace {

// The headless backend has a name and no hooks; the core checks each hook for null before calling
// it, so with this backend every window lives only in the model.
const UiBackend kHeadlessBackend = {"headless", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr,    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr,    nullptr, nullptr, nullptr, nullptr, nullptr};

std::atomic<int> s_KeyStates[256];                     // any thread: 1 while the key is held
std::atomic<int> s_MenuOrDialogDepth{0};               // UI thread writes: menus and modal windows open
std::map<std::string, unsigned> s_RegisteredMessages;  // guarded by g_UiCore.lock
std::map<std::string, int> s_ClassCursors;             // guarded by g_UiCore.lock

// The shell's pump: sends, paints and sizes (only sends when the shell allows no dispatch), then the
// wait cursor that tells the user the work goes on.
void PumpHookAdapter()
{
    PumpUiDuringWork(g_PumpDispatchAllowed);
    SetUiCursor(IDC_WAIT);
}

// Converts a position and size to edges, for example (10, 20, 300, 200) gives left 10, top 20,
// right 310, bottom 220.
UiRect MakeRect(int x, int y, int width, int height) { return UiRect{x, y, x + width, y + height}; }

// The client size the window procedure is told about: empty while minimised.
void GetClientSizeLocked(const UiWindow* w, int* width, int* height)
{
    if (w->showState == 1) {
        *width = 0;
        *height = 0;
        return;
    }
    *width = w->rect.right - w->rect.left;
    *height = w->rect.bottom - w->rect.top;
}

// The size is read under the lock, but the procedure is called after the lock is released, because
// a WM_SIZE handler may call back into the core and take the lock again.
void SendSizeMessage(UiWindow* w, unsigned kind)
{
    int width = 0, height = 0;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        GetClientSizeLocked(w, &width, &height);
    }
    CallWindowProcedure(w, WM_SIZE, kind, MakeLParam(static_cast<unsigned>(width), static_cast<unsigned>(height)));
}

// showState 1 is the minimised state and 2 the maximised state; any other value reports as
// restored.
unsigned SizeKindOf(int showState)
{
    if (showState == 1) return SIZE_MINIMIZED;
    if (showState == 2) return SIZE_MAXIMIZED;
    return SIZE_RESTORED;
}

// The windows destroyed with w: its children and owned windows, recursively, in creation order.
void CollectDependants(UiWindow* w, std::vector<UiWindow*>* out)
{
    // The search is depth first over the creation-ordered list, so each dependant comes right
    // after its own parent or owner, ahead of its own children.
    for (UiWindow* other : g_UiCore.windows) {
        if (!other->alive || other == w) continue;
        if (other->parent == w || other->owner == w) {
            out->push_back(other);
            CollectDependants(other, out);
        }
    }
}

// Applies a show command to the model; reports what changed. Lock held.
void ApplyShowCommandLocked(UiWindow* w, int command, int* visibilityChanged, int* stateChanged)
{
    // Commands other than hide leave showState alone unless they name a minimise, maximise or
    // restore form, so a plain show only makes the window visible.
    int oldVisible = w->visible;
    int oldState = w->showState;
    int newState = oldState;
    if (command == SW_HIDE) {
        w->visible = 0;
    } else {
        w->visible = 1;
        if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE)
            newState = 1;
        else if (command == SW_MAXIMIZE)
            newState = 2;
        else if (command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_SHOWDEFAULT)
            newState = 0;
    }
    if (newState != oldState) {
        // The restore rect is saved only when coming from the normal state, so minimise then
        // maximise keeps the rect from before. Example: a window at (10, 20, 310, 220) that is
        // maximised at the default 1024 by 768 screen becomes (0, 0, 1024, 768), and a restore
        // gives (10, 20, 310, 220) back.
        if (newState == 2) {
            if (oldState == 0) w->restoreRect = w->rect;
            w->rect = MakeRect(0, 0, g_UiSettings.screenWidth, g_UiSettings.screenHeight);
        } else if (oldState == 2) {
            w->rect = w->restoreRect;
        }
        w->showState = newState;
    }
    *visibilityChanged = oldVisible != w->visible;
    *stateChanged = newState != oldState;
}

// Show command with its messages; echo 1 tells the backend.
int ShowWindowCommand(WindowHandle window, int command, int echo)
{
    // Returns the visibility from before the command, or 0 for a dead or unknown handle.
    UiWindow* w = FindLiveWindow(window);
    if (w == nullptr) return 0;
    int wasVisible = 0, visibilityChanged = 0, stateChanged = 0;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        wasVisible = w->visible;
        ApplyShowCommandLocked(w, command, &visibilityChanged, &stateChanged);
        // A window that just became visible is marked for repaint.
        if (visibilityChanged && w->visible) w->invalid = 1;
    }
    // With echo 0 the change came from the backend itself, so it is not reported back to the
    // backend.
    if (echo && (visibilityChanged || stateChanged)) {
        NoteUiWindowChange(w, (visibilityChanged ? UI_CHANGE_VISIBILITY : 0u) | (stateChanged ? UI_CHANGE_STATE : 0u),
                           -1);
    }
    // The messages go out in a fixed order: WM_SHOWWINDOW, then WM_SIZE with the size that fits
    // the new state (zero while minimised), then WM_WINDOWPOSCHANGED, then the wake.
    if (visibilityChanged) CallWindowProcedure(w, WM_SHOWWINDOW, w->visible ? 1u : 0u, 0);
    if (stateChanged) SendSizeMessage(w, SizeKindOf(w->showState));
    if (stateChanged) CallWindowProcedure(w, WM_WINDOWPOSCHANGED, 0, 0);
    if (visibilityChanged || stateChanged) WakeUiThread();
    return wasVisible;
}

int MoveWindowModel(WindowHandle window, int x, int y, int width, int height, int echo)
{
    UiWindow* w = FindLiveWindow(window);
    if (w == nullptr) return 0;
    // A negative size is clamped to 0 before it is stored or compared.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    int moved = 0, sized = 0;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        UiRect old = w->rect;
        w->rect = MakeRect(x, y, width, height);
        // While maximised, a move leaves the restore rect untouched, so a later restore returns to
        // the size from before the maximise.
        if (w->showState != 2) w->restoreRect = w->rect;
        // Moved and sized are judged apart. A new position with the same size sends WM_MOVE and
        // WM_WINDOWPOSCHANGED but no WM_SIZE and no repaint.
        moved = old.left != x || old.top != y;
        sized = (old.right - old.left) != width || (old.bottom - old.top) != height;
        if (sized) w->invalid = 1;
    }
    if (echo && (moved || sized)) NoteUiWindowChange(w, UI_CHANGE_GEOMETRY, -1);
    if (moved) CallWindowProcedure(w, WM_MOVE, 0, MakeLParam(static_cast<unsigned>(x), static_cast<unsigned>(y)));
    if (sized) SendSizeMessage(w, SizeKindOf(w->showState));
    if (moved || sized) CallWindowProcedure(w, WM_WINDOWPOSCHANGED, 0, 0);
    // Returns 1 for any live window, even when nothing changed.
    return 1;
}

}  // namespace

// --- Helpers shared by the core's files -----------------------------------------------------------

uint64_t UiNowMs()
{
    using namespace std::chrono;
    // Uses the steady clock, so the value only ever grows and works for timeouts, but it is not a
    // time of day.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Returns the full length in bytes whatever the buffer can hold, so a call with a null buffer or
// size 0 measures the text.
int CopyUiText(const std::string& text, char* buffer, int size)
{
    int length = static_cast<int>(text.size());
    if (buffer == nullptr || size <= 0) return length;
    int n = length < size - 1 ? length : size - 1;
    // Do not cut a UTF-8 character in two.
    while (n > 0 && n < length && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u) --n;
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return length;
}

void CopyUiTextToArray(const char* text, char* buffer, int size)
{
    CopyUiText(std::string(text != nullptr ? text : ""), buffer, size);
}

// Handles are the record pointers themselves. A destroyed record stays in the list with alive 0
// until StopEventCore, so a stale handle matches it and yields null. Caller holds g_UiCore.lock.
UiWindow* FindLiveWindowLocked(WindowHandle window)
{
    if (window == nullptr) return nullptr;
    for (UiWindow* w : g_UiCore.windows) {
        if (w == window) return w->alive ? w : nullptr;
    }
    return nullptr;
}

UiWindow* FindLiveWindow(WindowHandle window)
{
    if (window == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    return FindLiveWindowLocked(window);
}

// The top window window belongs to (itself for a top window; lock held).
static UiWindow* FindTopWindowLocked(UiWindow* window)
{
    // Follows parents only, not owners; a null argument gives null.
    UiWindow* w = window;
    while (w != nullptr && w->parent != nullptr) w = w->parent;
    return w;
}

void WakeUiThread()
{
    {
        // The counter changes under the lock so a thread waiting on g_UiCore.wakeup sees a change
        // even if the notify comes before it starts waiting.
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        ++g_UiCore.wakeCount;
    }
    g_UiCore.wakeup.notify_all();
    const UiBackend* backend = g_UiCore.backend;
    // The backend wake hook lets a loop that blocks in the backend rather than on the condition
    // variable return as well.
    if (backend != nullptr && backend->wake != nullptr) backend->wake();
}

void NoteUiWindowChange(UiWindow* window, unsigned what, int detail)
{
    if (window == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        if (!window->alive) return;
        // Only one dialog item detail can be pending. Two different items collapse to -1. Example:
        // item 5 then item 7 leaves -1, while item 5 twice leaves 5.
        if ((what & UI_CHANGE_DIALOG_ITEM) != 0) {
            int hadItem = (window->pendingChanges & UI_CHANGE_DIALOG_ITEM) != 0;
            window->pendingDetail = (hadItem && window->pendingDetail != detail) ? -1 : detail;
        }
        window->pendingChanges |= what;
        g_UiCore.changesPending = 1;
    }
    // On the UI thread the change goes to the backend at once; other threads only wake the UI
    // thread, because the backend is called only from that thread.
    if (IsUiThread())
        DeliverPendingChanges();
    else
        WakeUiThread();
}

void DeliverPendingChanges()
{
    // Runs only on the UI thread. The pending bits are copied and cleared under the lock, and the
    // backend is called after the lock is released, so changes noted during the callbacks start a
    // new pass.
    if (!IsUiThread()) return;
    struct Change {
        UiWindow* window;
        unsigned what;
        int detail;
    };
    std::vector<Change> changes;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        if (!g_UiCore.changesPending) return;
        g_UiCore.changesPending = 0;
        for (UiWindow* w : g_UiCore.windows) {
            if (!w->alive || w->pendingChanges == 0) continue;
            changes.push_back(Change{w, w->pendingChanges, w->pendingDetail});
            w->pendingChanges = 0;
            w->pendingDetail = -1;
            if ((changes.back().what & UI_CHANGE_PANEL) != 0 && w->panel) ++w->panel->drawCount;
        }
    }
    const UiBackend* backend = g_UiCore.backend;
    if (backend == nullptr || backend->windowChanged == nullptr) return;
    for (const Change& c : changes) {
        // An earlier callback in this pass may have destroyed a later window, so each one is
        // checked again before its turn.
        if (IsUiWindow(c.window)) backend->windowChanged(c.window, c.what, c.detail);
    }
}

intptr_t CallWindowProcedure(UiWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    WindowProc proc = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        // A dead window gets no messages and yields 0. A null procedure falls back to
        // DefaultWindowProc.
        if (!window->alive) return 0;
        proc = window->proc;
    }
    if (proc == nullptr) return DefaultWindowProc(window, message, wParam, lParam);
    return proc(window, message, wParam, lParam);
}

// --- Settings, start and stop --------------------------------------------------------------------

int IsUiUnattended()
{
    if (g_UiSettings.unattended) return 1;
    // Unattended when the setting is on, or when the optional hook says so.
    return g_UiSettings.isUnattendedHook != nullptr && g_UiSettings.isUnattendedHook() ? 1 : 0;
}

const UiBackend* GetHeadlessUiBackend() { return &kHeadlessBackend; }

int StartEventCore(const UiBackend* backend)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    // The first caller becomes the UI thread. Later calls change nothing and return 1 only on that
    // same thread, so a caller on another thread learns it cannot create windows.
    if (g_UiCore.running) return g_UiCore.uiThread == std::this_thread::get_id() ? 1 : 0;
    g_UiCore.running = 1;
    g_UiCore.uiThread = std::this_thread::get_id();
    g_UiCore.backend = backend != nullptr ? backend : &kHeadlessBackend;
    // The GL calls come from the chosen backend and are cleared again on stop.
    SetUiGlCalls(g_UiCore.backend.load()->gl);
    g_PumpOneMessageHook = &PumpHookAdapter;
    return 1;
}

void StopEventCore()
{
    // Runs only on the UI thread. A call from any other thread, or after a stop, does nothing.
    if (!IsUiThread()) return;
    // Release every waiting sender first, so nobody waits for a UI thread that is going away.
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        for (auto& send : g_UiCore.sends) send->done = 1;
        g_UiCore.sends.clear();
    }
    g_UiCore.sendDone.notify_all();
    std::vector<UiWindow*> tops;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        for (UiWindow* w : g_UiCore.windows) {
            // Only windows without parent and owner are destroyed here; DestroyUiWindow takes
            // their children and owned windows with them.
            if (w->alive && w->parent == nullptr && w->owner == nullptr) tops.push_back(w);
        }
    }
    for (UiWindow* w : tops) DestroyUiWindow(w);
    std::vector<UiWindow*> records;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        // Every record, dead or alive, is marked dead and swapped out under the lock. Sends queued
        // by WM_DESTROY handlers are released again, and the records are deleted only after the
        // lock is released.
        for (UiWindow* w : g_UiCore.windows) w->alive = 0;
        records.swap(g_UiCore.windows);
        for (auto& send : g_UiCore.sends) send->done = 1;
        g_UiCore.sends.clear();
        g_UiCore.posts.clear();
        g_UiCore.timers.clear();
        g_UiCore.changesPending = 0;
        g_UiCore.focus = g_UiCore.foreground = g_UiCore.capture = nullptr;
        s_MenuOrDialogDepth.store(0);
        g_UiCore.running = 0;
        g_UiCore.uiThread = std::thread::id();
        g_UiCore.backend = nullptr;
        SetUiGlCalls(nullptr);
        s_RegisteredMessages.clear();
        s_ClassCursors.clear();
    }
    g_UiCore.sendDone.notify_all();
    for (UiWindow* w : records) delete w;
    // Key states, the pump hook and the other modules' state are reset, so a later StartEventCore
    // begins with nothing left over.
    for (auto& key : s_KeyStates) key.store(0);
    if (g_PumpOneMessageHook == &PumpHookAdapter) g_PumpOneMessageHook = nullptr;
    ResetMenuState();
    ResetDialogState();
    ResetMessageBoxState();
    ResetCursorClipboardState();
}

int IsUiThread()
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    // Answers 0 whenever the core is not running, even on the thread that once ran it.
    return g_UiCore.running && g_UiCore.uiThread == std::this_thread::get_id() ? 1 : 0;
}

const UiBackend* GetUiBackend()
{
    const UiBackend* backend = g_UiCore.backend;
    return backend != nullptr ? backend : &kHeadlessBackend;
}

// --- Windows -------------------------------------------------------------------------------------

WindowHandle CreateUiWindowOfKind(int kind, const char* className, const char* title, WindowProc proc,
                                  WindowHandle parent, WindowHandle owner, unsigned style, const UiRect* rect,
                                  intptr_t createParam, std::unique_ptr<DialogState> dialog)
{
    // The first window created starts the core with the headless backend if nothing started it
    // before, making the calling thread the UI thread.
    StartEventCore(nullptr);
    if (!IsUiThread()) return nullptr;
    UiWindow* w = new UiWindow();
    w->alive = 1;
    w->kind = kind;
    w->className = className != nullptr ? className : "";
    w->title = title != nullptr ? title : "";
    w->proc = proc;
    w->style = style;
    // With no rect given, a window starts at (0, 0) with a size of 640 by 480.
    w->rect = rect != nullptr ? *rect : MakeRect(0, 0, 640, 480);
    w->restoreRect = w->rect;
    w->visible = (style & WS_VISIBLE) != 0;
    w->enabled = 1;
    w->pendingDetail = -1;
    w->progress = ProgressBarState{0, 100, 10, 0, 0};
    w->dialog = std::move(dialog);
    if (kind == UI_WINDOW_STATUS_BAR) {
        w->statusBar = std::make_unique<StatusBarState>();
        // The status bar starts with one part that has no fixed right edge, as tall as the
        // window's rect.
        w->statusBar->height = w->rect.bottom - w->rect.top;
        w->statusBar->partCount = 1;
        w->statusBar->rightEdges[0] = -1;
        for (int& style : w->statusBar->styles) style = 0;
    }
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        // A dead or unknown parent or owner handle is stored as null, so the window becomes a top
        // window.
        w->parent = FindLiveWindowLocked(parent);
        w->owner = FindLiveWindowLocked(owner);
        g_UiCore.windows.push_back(w);
    }
    const UiBackend* backend = GetUiBackend();
    if (backend->createWindow != nullptr) backend->createWindow(w);
    // The backend sees the window before WM_CREATE. A result of -1 from WM_CREATE destroys the
    // window (and anything its handler created under it) and returns null.
    if (CallWindowProcedure(w, WM_CREATE, 0, createParam) == -1) {
        DestroyUiWindow(w);
        return nullptr;
    }
    // The WM_CREATE handler may itself have destroyed the window, so the first WM_SIZE is sent
    // only to a window that is still live.
    if (!IsUiWindow(w)) return nullptr;
    SendSizeMessage(w, SIZE_RESTORED);
    if (w->visible) InvalidateUiWindow(w, 1);
    return w;
}

WindowHandle CreateUiWindow(const char* className, const char* title, WindowProc proc, WindowHandle parent,
                            unsigned style, const UiRect* rect, intptr_t createParam)
{
    return CreateUiWindowOfKind(UI_WINDOW_PLAIN, className, title, proc, parent, nullptr, style, rect, createParam,
                                nullptr);
}

int DestroyUiWindow(WindowHandle window)
{
    UiWindow* w = FindLiveWindow(window);
    // Only the UI thread can destroy a window; for any other thread, or for a dead handle, the
    // call returns 0.
    if (w == nullptr || !IsUiThread()) return 0;
    std::vector<UiWindow*> doomed;
    doomed.push_back(w);
    UiWindow* heir = nullptr;  // the foreground window's owner, when the foreground window goes alone
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        CollectDependants(w, &doomed);
        UiWindow* foreground = g_UiCore.foreground;
        if (foreground != nullptr && std::find(doomed.begin(), doomed.end(), foreground) != doomed.end()) {
            // If the foreground window dies, the top window of its owner becomes the foreground,
            // unless that window dies in this same call.
            heir = FindTopWindowLocked(foreground->owner);
            if (heir != nullptr && std::find(doomed.begin(), doomed.end(), heir) != doomed.end()) heir = nullptr;
        }
    }
    // WM_DESTROY goes out parent first, while every doomed window is still live, so a handler can
    // still query its children.
    for (UiWindow* d : doomed) CallWindowProcedure(d, WM_DESTROY, 0, 0);
    const UiBackend* backend = GetUiBackend();
    // The backend tears down in reverse order, children before parents. The record stays in the
    // list marked dead and is not freed until StopEventCore.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        UiWindow* d = *it;
        if (backend->destroyWindow != nullptr && d->alive) backend->destroyWindow(d);
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        d->alive = 0;
        d->pendingChanges = 0;
        auto& timers = g_UiCore.timers;
        // Scans from the end so that erasing a timer does not shift the entries still to be
        // checked.
        for (size_t i = timers.size(); i-- > 0;) {
            if (timers[i].window == d) timers.erase(timers.begin() + static_cast<long>(i));
        }
        if (g_UiCore.focus == d) g_UiCore.focus = nullptr;
        if (g_UiCore.foreground == d) g_UiCore.foreground = nullptr;
        if (g_UiCore.capture == d) g_UiCore.capture = nullptr;
    }
    if (heir != nullptr) SetUiForegroundWindow(heir);
    WakeUiThread();  // modal loops of destroyed dialogs look again
    return 1;
}

int IsUiWindow(WindowHandle window) { return FindLiveWindow(window) != nullptr ? 1 : 0; }

WindowHandle GetUiWindowParent(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    return w != nullptr ? w->parent : nullptr;
}

WindowHandle GetUiWindowOwner(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    return w != nullptr ? w->owner : nullptr;
}

const char* GetUiWindowClassName(WindowHandle window)
{
    UiWindow* w = FindLiveWindow(window);
    return w != nullptr ? w->className.c_str() : "";
}

int CountTopLevelWindows(WindowHandle except)
{
    const UiBackend* backend = GetUiBackend();
    if (backend->countTopLevelWindows != nullptr) {
        // A negative count from the backend means it cannot tell, and the model's count is used.
        // That count includes owned windows without a parent.
        int count = backend->countTopLevelWindows(except);
        if (count >= 0) return count;
    }
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    int count = 0;
    for (UiWindow* w : g_UiCore.windows) {
        if (w->alive && w->parent == nullptr && w != except) ++count;
    }
    return count;
}

intptr_t DefaultWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    (void)lParam;
    switch (message) {
    // Closing destroys the window by default. A procedure that handles WM_CLOSE itself can keep
    // the window.
    case WM_CLOSE: DestroyUiWindow(window); return 0;
    case WM_SYSCOMMAND: {
        // The low four bits of a system command are masked off before it is compared.
        unsigned command = static_cast<unsigned>(wParam) & 0xFFF0u;
        if (command == SC_MINIMIZE)
            ShowUiWindow(window, SW_MINIMIZE);
        else if (command == SC_MAXIMIZE)
            ShowUiWindow(window, SW_MAXIMIZE);
        else if (command == SC_RESTORE)
            ShowUiWindow(window, SW_RESTORE);
        else if (command == SC_CLOSE)
            SendUiMessage(window, WM_CLOSE, 0, 0);
        return 0;
    }
    case WM_PAINT: {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        UiWindow* w = FindLiveWindowLocked(window);
        // Painting with the default procedure marks the window as valid again, so it is not
        // painted repeatedly.
        if (w != nullptr) w->invalid = 0;
        return 0;
    }
    default: return 0;
    }
}

void SetUiWindowText(WindowHandle window, const char* text)
{
    UiWindow* w = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        w = FindLiveWindowLocked(window);
        if (w == nullptr) return;
        w->title = text != nullptr ? text : "";
    }
    // The title is stored under the lock and reported to the backend outside it.
    NoteUiWindowChange(w, UI_CHANGE_TEXT, -1);
}

int GetUiWindowText(WindowHandle window, char* text, int size)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    if (w == nullptr) {
        // A dead window gives an empty string and length 0.
        if (text != nullptr && size > 0) text[0] = '\0';
        return 0;
    }
    return CopyUiText(w->title, text, size);
}

int MoveUiWindow(WindowHandle window, int x, int y, int width, int height)
{
    return MoveWindowModel(window, x, y, width, height, 1);
}

int GetUiWindowRect(WindowHandle window, UiRect* rect)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    if (w == nullptr || rect == nullptr) return 0;
    *rect = w->rect;
    return 1;
}

int GetUiClientRect(WindowHandle window, UiRect* rect)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    if (w == nullptr || rect == nullptr) return 0;
    int width = 0, height = 0;
    // The client rect always starts at (0, 0) and is empty while the window is minimised.
    GetClientSizeLocked(w, &width, &height);
    *rect = MakeRect(0, 0, width, height);
    return 1;
}

void ClientToScreenPoint(WindowHandle window, int* x, int* y)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    // Each rect is relative to its parent, so the offsets of every ancestor are added. Example: a
    // child at (5, 5) in a top window at (100, 50) maps client point (1, 1) to (106, 56). A dead
    // window leaves the point unchanged.
    for (UiWindow* w = FindLiveWindowLocked(window); w != nullptr; w = w->parent) {
        *x += w->rect.left;
        *y += w->rect.top;
    }
}

void ScreenToClientPoint(WindowHandle window, int* x, int* y)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    for (UiWindow* w = FindLiveWindowLocked(window); w != nullptr; w = w->parent) {
        *x -= w->rect.left;
        *y -= w->rect.top;
    }
}

int ShowUiWindow(WindowHandle window, int showCommand) { return ShowWindowCommand(window, showCommand, 1); }

int IsUiWindowVisible(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    return w != nullptr ? w->visible : 0;
}

int IsUiWindowMinimised(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    return w != nullptr && w->showState == 1 ? 1 : 0;
}

int IsUiWindowMaximised(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    return w != nullptr && w->showState == 2 ? 1 : 0;
}

int EnableUiWindow(WindowHandle window, int enable)
{
    UiWindow* w = nullptr;
    int wasDisabled = 0;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        w = FindLiveWindowLocked(window);
        if (w == nullptr) return 0;
        // Returns whether the window was disabled before the call. The backend is told only when
        // the state actually changed: a disabled window being enabled, or an enabled one being
        // disabled.
        wasDisabled = !w->enabled;
        w->enabled = enable ? 1 : 0;
    }
    if (wasDisabled == (enable ? 1 : 0)) NoteUiWindowChange(w, UI_CHANGE_ENABLED, -1);
    return wasDisabled;
}

int IsUiWindowEnabled(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    return w != nullptr ? w->enabled : 0;
}

// --- Focus, capture, keys ------------------------------------------------------------------------

int IsUiMenuOrDialogOpen() { return s_MenuOrDialogDepth.load() > 0 ? 1 : 0; }

void BeginUiModalWindow() { s_MenuOrDialogDepth.fetch_add(1); }

namespace {

// One menu or modal window closed; 1 when it was the last (a stop of the core in between counts none).
int CloseMenuOrDialog()
{
    // fetch_sub returns the count from before. Example: with depth 2 the call gives 0 and leaves
    // 1, and with depth 1 it gives 1. If a stop reset the count to 0 while a loop was open, the
    // count goes back to 0 and the call gives 0.
    const int before = s_MenuOrDialogDepth.fetch_sub(1);
    if (before <= 0) s_MenuOrDialogDepth.store(0);
    return before == 1;
}

}  // namespace

void EndUiModalWindow(WindowHandle owner)
{
    if (!CloseMenuOrDialog()) return;
    // The owner's top window is the active window again, as when a modal window hands it back.
    UiWindow* target = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        target = FindTopWindowLocked(FindLiveWindowLocked(owner));
        // The top window is activated again only if it is still the foreground window.
        if (target == nullptr || g_UiCore.foreground != target) return;
    }
    CallWindowProcedure(target, WM_ACTIVATE, WA_ACTIVE, 0);
}

void BeginUiMenuLoop() { s_MenuOrDialogDepth.fetch_add(1); }

void EndUiMenuLoop(WindowHandle owner, int popup)
{
    if (!CloseMenuOrDialog()) return;
    // Posted: the command chosen in the menu, posted before, runs first.
    UiWindow* top = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        top = FindTopWindowLocked(FindLiveWindowLocked(owner));
    }
    // No top window, for example a dead owner, means no message is posted.
    if (top != nullptr) PostUiMessage(top, WM_EXITMENULOOP, popup ? 1u : 0u, 0);
}

void ReportUiMenuLoop(WindowHandle owner, int entering)
{
    // Entering adds one level. Leaving ends the loop as a menu bar loop (popup 0).
    if (entering)
        BeginUiMenuLoop();
    else
        EndUiMenuLoop(owner, 0);
}

WindowHandle SetUiFocus(WindowHandle window)
{
    UiWindow* previous = nullptr;
    UiWindow* w = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        previous = g_UiCore.focus;
        w = FindLiveWindowLocked(window);
        // A dead or null handle clears the focus. Setting the same window again sends no messages
        // and returns it.
        g_UiCore.focus = w;
    }
    if (previous == w) return previous;
    // The old window loses focus before the new one gains it, and only the new one is reported to
    // the backend.
    if (previous != nullptr) CallWindowProcedure(previous, WM_KILLFOCUS, 0, 0);
    if (w != nullptr) {
        CallWindowProcedure(w, WM_SETFOCUS, 0, 0);
        NoteUiWindowChange(w, UI_CHANGE_FOCUS, -1);
    }
    return previous;
}

WindowHandle GetUiFocus()
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    return g_UiCore.focus;
}

WindowHandle SetUiForegroundWindow(WindowHandle window)
{
    UiWindow* previous = nullptr;
    UiWindow* w = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        previous = g_UiCore.foreground;
        w = FindLiveWindowLocked(window);
        // A dead or null handle leaves the foreground as it was and returns it.
        if (w == nullptr) return previous;
        g_UiCore.foreground = w;
    }
    // Reactivating the current foreground window sends nothing.
    if (previous != w) {
        if (previous != nullptr) CallWindowProcedure(previous, WM_ACTIVATE, WA_INACTIVE, 0);
        CallWindowProcedure(w, WM_ACTIVATE, WA_ACTIVE, 0);
    }
    return previous;
}

WindowHandle GetUiForegroundWindow()
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    return g_UiCore.foreground;
}

WindowHandle SetUiCapture(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* previous = g_UiCore.capture;
    // Capture changes send no messages; a dead handle clears capture.
    g_UiCore.capture = FindLiveWindowLocked(window);
    return previous;
}

void ReleaseUiCapture()
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    g_UiCore.capture = nullptr;
}

WindowHandle GetUiCapture()
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    return g_UiCore.capture;
}

void SetUiKeyState(int virtualKey, int down)
{
    // Keys outside 0 to 255 are ignored.
    if (virtualKey >= 0 && virtualKey < 256) s_KeyStates[virtualKey].store(down ? 1 : 0);
}

namespace {

// The UI thread's key message in hand: the modifier keys it carries, -1 none (other threads: -1).
thread_local int t_HandledKeyState = -1;

}  // namespace

int TakeUiKeyState()
{
    // A snapshot of the three modifiers as state bits, taken when a key message is queued.
    return (s_KeyStates[VK_SHIFT].load() ? UI_KEY_STATE_SHIFT : 0) |
           (s_KeyStates[VK_CONTROL].load() ? UI_KEY_STATE_CONTROL : 0) |
           (s_KeyStates[VK_MENU].load() ? UI_KEY_STATE_ALT : 0);
}

// Returns the old value so a caller can restore it after handling the message; nested key handling
// then puts the outer snapshot back.
int SwapHandledKeyState(int keyState)
{
    const int previous = t_HandledKeyState;
    t_HandledKeyState = keyState;
    return previous;
}

int GetHandledKeyState() { return t_HandledKeyState; }

int IsUiKeyDown(int virtualKey)
{
    // A key message is handled with the modifiers held when it came: a quick release of Ctrl, seen
    // before the key's message is handled, does not turn Ctrl+P into P.
    if (t_HandledKeyState >= 0) {
        // Only Shift, Ctrl and Alt use the snapshot; every other key reads its live state.
        if (virtualKey == VK_SHIFT) return (t_HandledKeyState & UI_KEY_STATE_SHIFT) != 0;
        if (virtualKey == VK_CONTROL) return (t_HandledKeyState & UI_KEY_STATE_CONTROL) != 0;
        if (virtualKey == VK_MENU) return (t_HandledKeyState & UI_KEY_STATE_ALT) != 0;
    }
    return virtualKey >= 0 && virtualKey < 256 ? s_KeyStates[virtualKey].load() : 0;
}

int MapVirtualKeyToChar(int virtualKey)
{
    // Digits and upper-case letters map to themselves and number pad digits map to '0' to '9'.
    // Keys not listed give 0.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) return virtualKey;
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9) return '0' + (virtualKey - VK_NUMPAD0);
    switch (virtualKey) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_SPACE: return ' ';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return ';';
    case VK_OEM_PLUS: return '=';
    case VK_OEM_COMMA: return ',';
    case VK_OEM_MINUS: return '-';
    case VK_OEM_PERIOD: return '.';
    case VK_OEM_2: return '/';
    case VK_OEM_3: return '@';
    case VK_OEM_4: return '[';
    case VK_OEM_6: return ']';
    case VK_OEM_7: return '^';
    default: return 0;
    }
}

unsigned RegisterUiMessage(const char* name)
{
    if (name == nullptr || name[0] == '\0') return 0;
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    auto found = s_RegisteredMessages.find(name);
    if (found != s_RegisteredMessages.end()) return found->second;
    // Names get consecutive numbers from WM_REGISTERED_FIRST in the order they are first
    // registered, and the same name always gets the same number. Example: "a" gets FIRST, "b" gets
    // FIRST + 1, and "a" again gets FIRST. The map is cleared on stop, so numbering starts again
    // after a restart.
    unsigned number = WM_REGISTERED_FIRST + static_cast<unsigned>(s_RegisteredMessages.size());
    s_RegisteredMessages[name] = number;
    return number;
}

// --- Class cursors (kept with the window classes) -------------------------------------------------

int SetUiClassCursor(WindowHandle window, int cursor)
{
    std::vector<UiWindow*> same;
    // Returns the cursor the class had before, or IDC_ARROW when it had none or the window is
    // dead.
    int previous = IDC_ARROW;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        UiWindow* w = FindLiveWindowLocked(window);
        if (w == nullptr) return 0;
        auto found = s_ClassCursors.find(w->className);
        if (found != s_ClassCursors.end()) previous = found->second;
        // The cursor belongs to the class name, so every live window of that class is told about
        // the change, not just this one.
        s_ClassCursors[w->className] = cursor;
        for (UiWindow* other : g_UiCore.windows) {
            if (other->alive && other->className == w->className) same.push_back(other);
        }
    }
    for (UiWindow* other : same) NoteUiWindowChange(other, UI_CHANGE_CLASS_CURSOR, -1);
    return previous;
}

int GetUiClassCursor(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    if (w == nullptr) return IDC_ARROW;
    auto found = s_ClassCursors.find(w->className);
    return found != s_ClassCursors.end() ? found->second : IDC_ARROW;
}

// --- Facts for backends ----------------------------------------------------------------------------

int GetUiWindowKind(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    // A dead window gives kind -1.
    return w != nullptr ? w->kind : -1;
}

void SetUiWindowExStyle(WindowHandle window, unsigned exStyle)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    if (w != nullptr) w->exStyle = exStyle;
}

unsigned GetUiWindowExStyle(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    return w != nullptr ? w->exStyle : 0u;
}

unsigned GetUiWindowStyle(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    return w != nullptr ? w->style : 0u;
}

const DialogTemplate* GetUiDialogTemplate(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    // Only dialog windows have a template; for others the result is null.
    return w != nullptr && w->dialog ? w->dialog->dialogTemplate : nullptr;
}

int IsUiModalDialog(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    return w != nullptr && w->dialog && w->dialog->modal ? 1 : 0;
}

void SetUiWindowBackendData(WindowHandle window, void* data)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    UiWindow* w = FindLiveWindowLocked(window);
    if (w != nullptr) w->backendData = data;
}

void* GetUiWindowBackendData(WindowHandle window)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    // Searches dead records too, so a backend can still reach its data while the window is torn
    // down or after it is marked dead.
    for (UiWindow* w : g_UiCore.windows) {
        if (w == window) return w->backendData;  // also for a window being destroyed
    }
    return nullptr;
}

int ListUiWindows(WindowHandle* windows, int maxCount)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    int count = 0;
    for (UiWindow* w : g_UiCore.windows) {
        if (!w->alive) continue;
        // Counts every live window even when the array is too small, so a call with a null array
        // gives the size needed.
        if (windows != nullptr && count < maxCount) windows[count] = w;
        ++count;
    }
    return count;
}

void ReportUiWindowGeometry(WindowHandle window, int x, int y, int width, int height)
{
    // Echo 0: the backend reported this geometry, so it is not told about it again, but the window
    // procedure still gets the move and size messages.
    MoveWindowModel(window, x, y, width, height, 0);
}

// Applies a show state the backend saw, with the messages but without an echo back to the backend.
void ReportUiWindowShowCommand(WindowHandle window, int showCommand) { ShowWindowCommand(window, showCommand, 0); }

void ReportUiWindowDeactivated(WindowHandle window)
{
    UiWindow* w = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        w = FindLiveWindowLocked(window);
        // Only the current foreground window can lose activation this way; no other window becomes
        // the foreground.
        if (w == nullptr || g_UiCore.foreground != w) return;
        g_UiCore.foreground = nullptr;
    }
    CallWindowProcedure(w, WM_ACTIVATE, WA_INACTIVE, 0);
}

void ReportUiWindowExposed(WindowHandle window)
{
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        UiWindow* w = FindLiveWindowLocked(window);
        if (w == nullptr) return;
        // The window is marked for repaint and the UI thread is woken.
        w->invalid = 1;
    }
    WakeUiThread();
}
