// Private to platform/ui/fltk: the record the backend keeps per event-core window, the backend's
// program-wide state and the helpers its files share. Everything here runs on the UI thread, except
// the wake flag.
#pragma once
#include <atomic>
#include <deque>
#include <string>
#include <vector>
#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include "platform/ui/fltk/fltk_backend.h"

class Fl_Widget;
class Fl_Window;
class Fl_Menu_Bar;
class Fl_Gl_Window;

constexpr int kFltkMenuBarHeight = 26;
constexpr int kFltkFontSize = 13;

// One control of a dialog and the widget that shows it.
struct FltkControl {
    int id;
    int kind;        // DialogItemKind
    unsigned style;  // DIALOG_ITEM_* flags of the template
    Fl_Widget* widget;
};

// What the backend keeps for one window of the event core (its backend data).
struct FltkWindowRecord {
    WindowHandle window;
    int kind;                             // UiWindowKind
    int isTop;                            // 1: shown by its own FLTK top-level window
    Fl_Window* top;                       // top windows: that window
    Fl_Widget* widget;                    // the widget showing the window (top windows: top)
    Fl_Gl_Window* glView;                 // child windows with an OpenGL context (then widget == glView)
    Fl_Menu_Bar* menuBar;                 // top windows with a menu bar
    std::vector<Fl_Menu_Item> menuItems;  // the menu bar's items, built from the menu model
    std::deque<std::string> menuLabels;   // their texts (stable addresses)
    int menuHeight;                       // 0 or kFltkMenuBarHeight
    int menuRebuildPending;               // 1: the model changed while an FLTK menu was open
    std::vector<FltkControl> controls;    // dialogs
    int applying;                         // 1 while the backend moves or shows the widget itself
    int shownMinimised;                   // top windows: 1 after the backend iconised it
    unsigned long preparedWindow;         // top windows: the X window the window manager was told about,
    unsigned long preparedOwner;          // and the owner's X window named then (0 none)
};

// The backend's state.
struct FltkState {
    int displayOpen;               // 1 after OpenFltkDisplay succeeded
    int englishButtons;            // stock button texts: 1 English, 0 Japanese
    std::atomic<int> wakePending;  // any thread: 1 while an awake callback is queued
    int menuDepth;                 // > 0 while an FLTK menu of ours is open
    int glDrawDepth;               // > 0 while FLTK draws an OpenGL view (FLTK swaps after)
    Fl_Gl_Window* glHolder;        // hidden window owning the one OpenGL context of the views
    void* sharedContext;           // that context (GLXContext)
};
extern FltkState g_Fltk;

// Records.
FltkWindowRecord* GetFltkRecord(WindowHandle window);
// The record of the top window that shows window (itself when it is one), or null.
FltkWindowRecord* GetFltkTopRecord(WindowHandle window);
// The window shown by a widget (its user data), or null.
WindowHandle GetWidgetUiWindow(const Fl_Widget* widget);
// Places every widget of a top window's children where the model says, shown or hidden.
void LayoutFltkTopWindow(FltkWindowRecord* top);
// Replaces a child window's widget (the OpenGL view takes the place of the plain surface).
void ReplaceFltkChildWidget(FltkWindowRecord* record, Fl_Widget* widget);
// 1 when input to window must be ignored (it or an ancestor or owner is disabled).
int IsFltkInputBlocked(WindowHandle window);

// Widgets (fltk_windows.cpp).
Fl_Window* CreateFltkTopWindow(FltkWindowRecord* record);
// The window manager gave top (an FLTK top-level window) the keyboard: that window of the core (a
// frame, a popup, a panel or a dialog) becomes the foreground window. While a modal window of the
// toolkit is up only that one takes keys.
void NoteFltkKeyboardAt(Fl_Window* top);
// X took the keyboard from top: when no window of ours has it now (another program's window took it),
// top is no longer the foreground window (WM_ACTIVATE WA_INACTIVE when it was).
void NoteFltkKeyboardGone(Fl_Window* top);
// X uncovered part of top: a frame or popup of the core gets WM_PAINT, as at any repaint, for what its
// procedure does beyond drawing (dialogs and children draw from their models alone).
void NoteFltkTopWindowExposed(Fl_Window* top);
Fl_Widget* CreateFltkPlainSurface(WindowHandle window);
Fl_Widget* CreateFltkStatusBarWidget(WindowHandle window);
Fl_Widget* CreateFltkProgressWidget(WindowHandle window);
void UpdateFltkProgressWidget(FltkWindowRecord* record);
// Draws the panel-cell model of window with its client origin at ox, oy of the current drawing.
void DrawFltkPanelCells(WindowHandle window, int ox, int oy);
// Replays the window's recorded 2D drawing with its client origin at ox, oy (fltk_drawing.cpp).
void DrawFltkWindowDrawing(WindowHandle window, int ox, int oy);
// Draws text split by tabs into left, centred and right parts inside the rectangle; a part wider than
// the rectangle is drawn smaller, and from its start when it still does not fit.
void DrawFltkTabbedText(const char* text, int x, int y, int w, int h, unsigned colour);
// text with line ends added so that no line is wider than width in the current font (fl_font): a line
// breaks after its last blank, "/" or "\\" that keeps it within width, and where it has none (a long
// path, a Japanese sentence) after its last character that does. With mnemonics, widths are those of
// the text as a label draws it ("&x" shows x).
std::string BreakFltkLines(const std::string& text, int width, int mnemonics);
// Converts a colour 0x00BBGGRR.
unsigned ToFltkColour(unsigned colourRef);

// The window manager (fltk_window_manager.cpp).
// After a top window was shown (its X window is new after every hide): a dialog offers the window
// manager no minimise or maximise, and an owned window names its owner's top window as the one it is
// transient for (the manager keeps it above and minimises and restores it with that window).
void PrepareFltkTopWindowForWindowManager(FltkWindowRecord* record);
// 1 when the top window's X window is mapped and viewable (a window manager may have hidden it).
int IsFltkTopWindowViewable(const FltkWindowRecord* record);
// 1 when a window manager has iconised the top window (its WM_STATE says so).
int IsFltkTopWindowIconic(const FltkWindowRecord* record);
// X mapped or unmapped the top-level X window xid (from the system handler): without a window manager
// a modal window of ours just mapped gets the keyboard, and gives it back to the window that had it
// when it goes.
void NoteFltkTopWindowMapped(unsigned long xid, int mapped);

// Input (fltk_input.cpp). Each returns 1 when the event was a mouse, key or drop event it took.
int HandleFltkMouseEvent(WindowHandle window, int event, int clientX, int clientY);
int HandleFltkKeyEvent(WindowHandle window, int event);
// A key typed into a floating panel (WS_EX_NOACTIVATE) that none of its controls took: its owner's top
// window gets it as if typed there (its focus window inside it, else itself), without becoming the
// active window.
int ForwardFltkKeyToOwner(WindowHandle panel, int event);
int HandleFltkDropEvent(WindowHandle window, int event);
void ApplyFltkCursor(int cursor);
int MapFltkKeyToVirtualKey(int key);
// Every FLTK event passes here (Fl::event_dispatch): key states are noted whatever widget takes the key.
int DispatchFltkEvent(int event, Fl_Window* window);
// Every X event passes here before FLTK takes it (Fl::add_system_handler); returns 0 (FLTK goes on).
int NoteFltkSystemEvent(void* event, void* data);

// OpenGL (fltk_gl_view.cpp).
int CreateFltkGlContext(WindowHandle window, int doubleBuffered);
int MakeFltkGlCurrent(WindowHandle window);
void SwapFltkGlBuffers(WindowHandle window);
void DeleteFltkGlContext(WindowHandle window);
void DestroyFltkGlHolder();
// The GL calls on the OpenGL library (fltk_gl_calls.cpp).
const struct UiGlCalls* GetFltkGlCalls();

// Menus (fltk_menu.cpp).
void RebuildFltkMenuBar(FltkWindowRecord* record);
int TrackFltkPopupMenu(MenuHandle menu, int screenX, int screenY, WindowHandle owner);
// Frees the pictures of bitmap items (before the display closes).
void ReleaseFltkMenuPictures();

// Dialogs (fltk_dialogs.cpp).
void CreateFltkDialogControls(FltkWindowRecord* record);
void SyncFltkDialogItem(FltkWindowRecord* record, int id);
// 1 when a control that takes the mouse (not a plain static, group box or image) is at dialog
// point x, y; elsewhere the dialog's own surface gets the mouse.
int IsFltkDialogControlAt(const FltkWindowRecord* record, int x, int y);

// Boxes, the file dialog and the colour chooser (fltk_boxes.cpp, fltk_file_dialog.cpp).
int ShowFltkMessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style);
int ShowFltkFileDialog(FileDialogRequest* request, int save);
int ShowFltkColourDialog(WindowHandle owner, unsigned* colour, unsigned* customColours);
// Answers the open file dialog (fltk_file_dialog.cpp): accept 1 with path typed into its name field and
// taken as OK takes it, 0 as Cancel. Returns 1 when a file dialog was open and not yet answered.
int AnswerFltkFileDialog(int accept, const char* path);
// Runs the core's loop (serving sends, posts, timers, paints) until isDone(context) or a quit request.
// Returns 1 when done, 0 when a quit request or the core's end stopped it.
int RunFltkModalLoop(int (*isDone)(void* context), void* context);
// text with every "&" doubled, so that a label shows it as itself rather than as a mnemonic mark.
std::string DoubleFltkAmpersands(const std::string& text);
// A stock button text by result id (IDOK, IDCANCEL, IDYES, ...), in the chosen language.
const char* GetFltkStockButtonText(int answer);
