// What the backend tells a window manager and what it does where none runs: an owned top window names
// its owner as the window it is transient for (the manager keeps it above the owner and minimises and
// restores the two together), a dialog is typed as one and offers no minimise or maximise of its own,
// and without a manager a freshly shown modal window is given the keyboard and gives it back when it
// goes.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <cstdio>
#include "platform/ui/fltk/fltk_internal.h"

namespace {

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Runs an X request whose window may have gone meanwhile: its error is dropped.
template <typename Request>
void RunIgnoringXErrors(Request request)
{
    XSync(fl_display, False);
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreXErrors);
    request();
    XSync(fl_display, False);
    XSetErrorHandler(previous);
}

// The first 32-bit value of a window's property of the given type, into *value; 1 when there is one
// (a window that has gone has none).
int ReadFirstPropertyValue(::Window window, Atom property, Atom type, long* value)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int found = 0;
    RunIgnoringXErrors([&] {
        if (XGetWindowProperty(fl_display, window, property, 0, 1, False, type, &actualType, &format, &count, &after,
                               &data) == Success &&
            data != nullptr) {
            found = count >= 1 && format == 32;
            if (found) *value = *reinterpret_cast<long*>(data);
            XFree(data);
        }
    });
    return found;
}

// The window that had the keyboard before a dialog took it without a window manager, kept until that
// dialog goes.
struct KeyboardLoan {
    ::Window dialog;
    ::Window before;
};
constexpr int kMaxKeyboardLoans = 16;
KeyboardLoan s_KeyboardLoans[kMaxKeyboardLoans];
int s_KeyboardLoanCount = 0;

// The dialog went: the keyboard goes back to the window that had it before, when the dialog still had
// it (or X let it fall to the root as the dialog went) and that window is still there. A window the
// user chose meanwhile keeps it.
void ReturnKeyboardFrom(::Window dialog)
{
    for (int i = s_KeyboardLoanCount - 1; i >= 0; --i) {
        if (s_KeyboardLoans[i].dialog != dialog) continue;
        const ::Window before = s_KeyboardLoans[i].before;
        for (int j = i + 1; j < s_KeyboardLoanCount; ++j) s_KeyboardLoans[j - 1] = s_KeyboardLoans[j];
        --s_KeyboardLoanCount;
        ::Window now = None;
        int revert = 0;
        XGetInputFocus(fl_display, &now, &revert);
        if (now != dialog && now != RootWindow(fl_display, fl_screen) && now != None) return;
        RunIgnoringXErrors([&] {
            XWindowAttributes attributes;
            if (before != None && before != PointerRoot && XGetWindowAttributes(fl_display, before, &attributes) &&
                attributes.map_state == IsViewable) {
                XSetInputFocus(fl_display, before, RevertToParent, CurrentTime);
            } else {
                XSetInputFocus(fl_display, PointerRoot, RevertToPointerRoot, CurrentTime);
            }
        });
        return;
    }
}

// The motif hints a window manager reads for the functions it offers a window.
struct MotifWmHints {
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};
constexpr unsigned long kMotifHintFunctions = 1ul << 0;
constexpr unsigned long kMotifFunctionResize = 1ul << 1;
constexpr unsigned long kMotifFunctionMove = 1ul << 2;
constexpr unsigned long kMotifFunctionClose = 1ul << 5;

// The X window of owner was just mapped: the shown windows it owns name it again.
void NameOwnerAgain(WindowHandle owner)
{
    if (GetFltkRecord(owner) == nullptr) return;
    WindowHandle windows[256];
    const int count = ListUiWindows(windows, 256);
    for (int i = 0; i < count && i < 256; ++i) {
        if (GetUiWindowOwner(windows[i]) != owner) continue;
        FltkWindowRecord* owned = GetFltkRecord(windows[i]);
        if (owned == nullptr) continue;
        owned->preparedOwner = 0;
        PrepareFltkTopWindowForWindowManager(owned);
    }
}

}  // namespace

int IsFltkWindowManagerRunning()
{
    if (!g_Fltk.displayOpen) return 0;
    // A window manager holds the selection WM_S<screen> (ICCCM), or names its check window on the root.
    char name[32];
    std::snprintf(name, sizeof name, "WM_S%d", fl_screen);
    if (XGetSelectionOwner(fl_display, XInternAtom(fl_display, name, False)) != None) return 1;
    long named = 0;
    if (!ReadFirstPropertyValue(RootWindow(fl_display, fl_screen),
                                XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW, &named) ||
        named == 0) {
        return 0;
    }
    XWindowAttributes attributes;
    int alive = 0;
    RunIgnoringXErrors(
        [&] { alive = XGetWindowAttributes(fl_display, static_cast<::Window>(named), &attributes) != 0; });
    return alive;
}

void PrepareFltkTopWindowForWindowManager(FltkWindowRecord* record)
{
    if (record == nullptr || !record->isTop || record->top == nullptr || !record->top->shown()) return;
    const ::Window xid = fl_xid(record->top);
    FltkWindowRecord* owner = GetFltkTopRecord(GetUiWindowOwner(record->window));
    const ::Window ownerXid = owner != nullptr && owner->top != nullptr && owner->top->shown() ? fl_xid(owner->top) : 0;
    // Told once for each X window and owner: every property change reaches the window manager.
    if (record->preparedWindow == xid && record->preparedOwner == ownerXid) return;
    record->preparedWindow = xid;
    record->preparedOwner = ownerXid;
    if (record->kind == UI_WINDOW_DIALOG) {
        // A dialog can be moved and closed, not minimised on its own: it would leave the screen while
        // its owner and the program's menu still show it. Typed as a dialog, it is minimised with its
        // owner by window managers that offer its minimise button all the same.
        MotifWmHints hints = {kMotifHintFunctions, kMotifFunctionResize | kMotifFunctionMove | kMotifFunctionClose, 0,
                              0, 0};
        const Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
        XChangeProperty(fl_display, xid, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&hints),
                        5);
        const Atom type = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False);
        Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(fl_display, xid, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dialog),
                        1);
    }
    // A floating panel is mapped without taking the keyboard from its owner: a user time of 0 asks the
    // window manager not to give a new window the focus.
    if ((GetUiWindowExStyle(record->window) & WS_EX_NOACTIVATE) != 0) {
        const Atom userTime = XInternAtom(fl_display, "_NET_WM_USER_TIME", False);
        long never = 0;
        XChangeProperty(fl_display, xid, userTime, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&never), 1);
    }
    // FLTK names the window it made just before (often its hidden OpenGL holder, or another panel):
    // the owner's top window is named instead, or none while the owner is not shown yet (showing the
    // owner names it then, and again once it is mapped: a window manager takes the name of a window
    // only once it manages that window).
    if (ownerXid != 0)
        XSetTransientForHint(fl_display, xid, ownerXid);
    else if (record->kind == UI_WINDOW_DIALOG)
        XDeleteProperty(fl_display, xid, XA_WM_TRANSIENT_FOR);
}

int IsFltkTopWindowViewable(const FltkWindowRecord* record)
{
    if (record == nullptr || record->top == nullptr || !record->top->shown()) return 0;
    XWindowAttributes attributes;
    int viewable = 0;
    RunIgnoringXErrors([&] {
        viewable = XGetWindowAttributes(fl_display, fl_xid(record->top), &attributes) != 0 &&
                   attributes.map_state == IsViewable;
    });
    return viewable;
}

int IsFltkTopWindowIconic(const FltkWindowRecord* record)
{
    if (record == nullptr || record->top == nullptr || !record->top->shown()) return 0;
    const Atom wmState = XInternAtom(fl_display, "WM_STATE", False);
    long state = 0;
    return ReadFirstPropertyValue(fl_xid(record->top), wmState, wmState, &state) && state == IconicState;
}

void NoteFltkTopWindowMapped(unsigned long xid, int mapped)
{
    if (!mapped) {
        ReturnKeyboardFrom(xid);
        return;
    }
    Fl_Window* window = fl_find(xid);
    if (window == nullptr || window->parent() != nullptr) return;
    NameOwnerAgain(GetWidgetUiWindow(window));
    // A modal window: a dialog the core runs modally, or the toolkit's modal choosers.
    const WindowHandle core = GetWidgetUiWindow(window);
    const int modal = (GetFltkRecord(core) != nullptr && IsUiModalDialog(core)) || Fl::modal() == window;
    if (!modal || IsFltkWindowManagerRunning()) return;
    ::Window before = None;
    int revert = 0;
    XGetInputFocus(fl_display, &before, &revert);
    if (before == xid) return;
    RunIgnoringXErrors([&] { XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime); });
    if (s_KeyboardLoanCount < kMaxKeyboardLoans) s_KeyboardLoans[s_KeyboardLoanCount++] = KeyboardLoan{xid, before};
}
