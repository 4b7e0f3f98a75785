// Dialogs built from templates: the template tables (controls with id, kind, rectangle, caption),
// modal and modeless dialogs run by dialog procedures, and the model of each control (text, check,
// enabled, shown, list items, selection) that procedures and backends read and write.
// A dialog procedure sees WM_INITDIALOG (lParam: the caller's parameter), WM_COMMAND (control id
// in the low word, notification in the high word), WM_HSCROLL/WM_VSCROLL from sliders,
// WM_CTLCOLORSTATIC, and the mouse messages of the dialog's own surface where no control takes them
// (a plain static lets them through; the second press of a double click is WM_LBUTTONDBLCLK)
// whichever backend runs it; it returns 1 for a message it handled. Panel cells and the recorded 2D
// drawing of a dialog are drawn on its surface, under its controls.
#pragma once
#include <cstdint>
#include "platform/ui/event_core.h"

// Kinds of controls.
enum DialogItemKind {
    DIALOG_ITEM_STATIC = 0,  // label or text, filled with the WM_CTLCOLORSTATIC answer when there is one
    DIALOG_ITEM_BUTTON = 1,  // push button: BN_CLICKED
    DIALOG_ITEM_DEFAULT_BUTTON = 2,
    DIALOG_ITEM_CHECKBOX = 3,  // tick toggled by a click, then BN_CLICKED
    DIALOG_ITEM_RADIO = 4,     // checked by a click, others of its group cleared, then BN_CLICKED
    DIALOG_ITEM_EDIT = 5,      // text field: EN_CHANGE on every change of its text
    DIALOG_ITEM_GROUP_BOX = 6,
    DIALOG_ITEM_LIST_BOX = 7,   // LBN_SELCHANGE when the user selects
    DIALOG_ITEM_COMBO_BOX = 8,  // CBN_SELCHANGE when the user selects
    DIALOG_ITEM_IMAGE = 9,      // bitmap (caption: resource name or empty)
    DIALOG_ITEM_TAB = 10,       // tab strip; its list items are the page titles
    DIALOG_ITEM_SLIDER = 11,    // range and position; WM_HSCROLL (WM_VSCROLL when vertical) on each move
};

// Control style flags (item template style).
constexpr unsigned DIALOG_ITEM_DISABLED = 0x1;
constexpr unsigned DIALOG_ITEM_HIDDEN = 0x2;
constexpr unsigned DIALOG_ITEM_GROUP_START = 0x4;  // first radio button of a group
constexpr unsigned DIALOG_ITEM_READ_ONLY = 0x8;
constexpr unsigned DIALOG_ITEM_MULTILINE = 0x10;
constexpr unsigned DIALOG_ITEM_NUMBER = 0x20;      // a number field: takes digits, ".", signs, exponents,
                                                   // blanks and the operators "+ - * /" (typed or pasted)
constexpr unsigned DIALOG_ITEM_NOTIFY = 0x40;      // a static control that reports clicks (STN_CLICKED)
constexpr unsigned DIALOG_ITEM_VERTICAL = 0x80;    // a vertical slider (minimum at the top)
constexpr unsigned DIALOG_ITEM_NO_PREFIX = 0x100;  // a static that shows "&" as it is (a path, a name),
                                                   // where other captions take "&" as a mnemonic mark

struct DialogItemTemplate {
    int id;               // control id (-1 for a label nobody addresses)
    int kind;             // DialogItemKind
    UiRect rect;          // in dialog pixels
    const char* caption;  // UTF-8; null gives ""
    unsigned style;       // DIALOG_ITEM_* flags
};

struct DialogTemplate {
    int id;               // template (resource) number
    const char* caption;  // title, UTF-8
    int width;            // client size in pixels
    int height;
    const DialogItemTemplate* items;
    int itemCount;
    unsigned style;  // WS_VISIBLE: a modeless dialog shows itself after WM_INITDIALOG
};

// Runs a modal dialog (UI thread): creates it from the template, disables owner, sends
// WM_INITDIALOG, and runs a modal loop (sends, posts, timers, paints) until EndUiDialog. Returns the
// EndUiDialog result, or -1 when the dialog could not be made. Headless: a preset answer for the
// template (PresetDialogCommand) is sent as WM_COMMAND after WM_INITDIALOG; unattended, IDCANCEL is
// sent when the dialog is still open after that, and a dialog that still stays open ends with 0;
// otherwise the loop waits (another thread may drive the dialog by sends).
// A quit request seen by the modal loop ends the dialog with 0 and stays queued.
int RunModalDialog(const DialogTemplate* dialogTemplate, WindowHandle owner, WindowProc dialogProc, intptr_t param);
// Creates a modeless dialog (UI thread), sends WM_INITDIALOG, then shows it when the template has
// WS_VISIBLE. Returns the dialog window, or null. Destroy it with DestroyUiWindow.
WindowHandle CreateModelessDialog(const DialogTemplate* dialogTemplate, WindowHandle owner, WindowProc dialogProc,
                                  intptr_t param);
// Ends a modal dialog with result (its loop returns it); for a modeless dialog it only hides it.
int EndUiDialog(WindowHandle dialog, intptr_t result);
int GetDialogTemplateId(WindowHandle dialog);  // -1 when not a dialog

// Tests and unattended runs: the command (IDOK, IDCANCEL or a control id; notification BN_CLICKED)
// the next dialog of template id receives after WM_INITDIALOG, first in first out per template.
void PresetDialogCommand(int templateId, int command);
void ClearDialogPresets();

// Control model (UI thread, or any thread for reading). Each returns 0 (or -1, or "") for an unknown
// dialog or id.
// Sets the text; an edit control then sends EN_CHANGE to the dialog procedure.
int SetDialogItemText(WindowHandle dialog, int id, const char* text);
// Copies at most size - 1 bytes; returns the full length.
int GetDialogItemText(WindowHandle dialog, int id, char* text, int size);
// Number fields: a value shown with a printf format (the frame's dialogs read them whole,
// app/number_fields.h).
void ShowDialogNumber(WindowHandle dialog, int id, const char* format, double value);
int CheckDialogButton(WindowHandle dialog, int id, int state);  // BST_CHECKED / BST_UNCHECKED
int IsDialogButtonChecked(WindowHandle dialog, int id);
int EnableDialogItem(WindowHandle dialog, int id, int enable);
int IsDialogItemEnabled(WindowHandle dialog, int id);
int ShowDialogItem(WindowHandle dialog, int id, int show);
int IsDialogItemShown(WindowHandle dialog, int id);
int GetDialogItemKind(WindowHandle dialog, int id);  // -1 when unknown
// List and combo boxes (and tab titles): items and the selected index (-1 none).
int AddDialogListItem(WindowHandle dialog, int id, const char* text);  // returns the new index or -1
int ClearDialogList(WindowHandle dialog, int id);
int CountDialogListItems(WindowHandle dialog, int id);
int GetDialogListItemText(WindowHandle dialog, int id, int index, char* text, int size);
int SetDialogListSelection(WindowHandle dialog, int id, int index);
int GetDialogListSelection(WindowHandle dialog, int id);

// What a user does to a control (the backend calls these; tests too), each with the control's
// notification to the dialog procedure: a click on a button, check box or radio button (BN_CLICKED
// after the tick changed), typed text (EN_CHANGE), a chosen list entry (LBN_SELCHANGE/CBN_SELCHANGE).
// A click on a static control with DIALOG_ITEM_NOTIFY sends STN_CLICKED.
int ClickDialogItem(WindowHandle dialog, int id);
int TypeDialogItemText(WindowHandle dialog, int id, const char* text);
int SelectDialogListItem(WindowHandle dialog, int id, int index);
// The keyboard focus moves to control id (0: away from the dialog's controls). An edit that loses it
// sends EN_KILLFOCUS, one that gains it EN_SETFOCUS (not after EndUiDialog). Returns 1, 0 for an
// unknown dialog or id.
int FocusDialogItem(WindowHandle dialog, int id);
int GetDialogItemFocus(WindowHandle dialog);  // 0 when no control has it
// A key that a dialog answers itself: VK_RETURN clicks the default button (nothing when it is
// disabled), or sends IDOK when the dialog has none; VK_ESCAPE sends IDCANCEL. Returns 1 when sent.
int PressDialogKey(WindowHandle dialog, int virtualKey);

// Colour of a static control (our WM_CTLCOLORSTATIC): the backend asks the dialog procedure
// (lParam: the control id) each time it draws the control; a procedure that wants the control
// filled returns MakeSolidBrushAnswer(colour). GetDialogItemColour asks the same way: 1 with
// *colour (0x00BBGGRR) when the procedure answered with a colour, 0 for the default look.
intptr_t MakeSolidBrushAnswer(unsigned colour);
int GetDialogItemColour(WindowHandle dialog, int id, unsigned* colour);

// Sliders. The range defaults to 0 to 100, the position to 0; both setters keep the position inside
// the range and send nothing. A page is a fifth of the range (at least 1), a line 1.
int SetDialogSliderRange(WindowHandle dialog, int id, int minimum, int maximum);
int GetDialogSliderRange(WindowHandle dialog, int id, int* minimum, int* maximum);
int SetDialogSliderPosition(WindowHandle dialog, int id, int position);
int GetDialogSliderPosition(WindowHandle dialog, int id);  // 0 when unknown
// What a user does to a slider: code TB_* moves it (TB_THUMBTRACK and TB_THUMBPOSITION to
// thumbPosition, TB_ENDTRACK not at all), then WM_HSCROLL (WM_VSCROLL for DIALOG_ITEM_VERTICAL) goes
// to the procedure with MakeParam(code, new position) (SignedHighWord reads the position) and lParam
// the control id. Returns 1, 0 for an unknown or disabled slider.
int ScrollDialogSlider(WindowHandle dialog, int id, unsigned code, int thumbPosition);
