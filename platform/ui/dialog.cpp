// Dialogs from templates: modal and modeless dialogs, their procedures, preset answers for tests
// and unattended runs, and the control model with the notifications a user's actions send.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include "platform/ui/ui_internal.h"

namespace {

// Returned by TakeDialogPreset when no command is queued for a template, so a preset equal to this
// value would be treated as no preset at all.
constexpr intptr_t kNoPreset = -1000000;

std::mutex s_PresetLock;
std::map<int, std::deque<int>> s_DialogPresets;  // guarded by s_PresetLock

// Removes and returns the oldest queued command for the template, so presets are used first in
// first out and each one answers exactly one dialog.
intptr_t TakeDialogPreset(int templateId)
{
    std::lock_guard<std::mutex> guard(s_PresetLock);
    auto found = s_DialogPresets.find(templateId);
    if (found == s_DialogPresets.end() || found->second.empty()) return kNoPreset;
    int command = found->second.front();
    found->second.pop_front();
    return command;
}

// Null for a null window and for a window that has no dialog state, so callers can pass any handle
// and treat non-dialogs as unknown.
DialogState* GetDialogState(UiWindow* w) { return w != nullptr && w->dialog ? w->dialog.get() : nullptr; }

// The window procedure of every dialog: forwards to the dialog procedure from WM_INITDIALOG on;
// an unhandled WM_CLOSE becomes IDCANCEL.
intptr_t DialogWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    // A window without dialog state gets the default procedure; a dialog before its initialised
    // flag is set, or with no dialog procedure, answers 0 to everything.
    DialogState* state = GetDialogState(window);
    if (state == nullptr) return DefaultWindowProc(window, message, wParam, lParam);
    if (!state->initialised || state->dialogProc == nullptr) return 0;
    intptr_t handled = state->dialogProc(window, message, wParam, lParam);
    // The dialog procedure's answer is still returned, so the WM_COMMAND for IDCANCEL is an extra
    // synchronous send that reaches the procedure before this call returns.
    if (handled == 0 && message == WM_CLOSE) {
        SendUiMessage(window, WM_COMMAND, MakeParam(IDCANCEL, BN_CLICKED), 0);
    } else if (handled == 0 && message == WM_SYSCOMMAND) {
        DefaultWindowProc(window, message, wParam, lParam);
    }
    return handled;
}

// One control state per template entry, in template order; that order is what radio groups and the
// default-button search walk. A null items pointer gives a dialog with no controls.
std::unique_ptr<DialogState> MakeDialogState(const DialogTemplate* t, WindowProc proc, intptr_t param)
{
    auto state = std::make_unique<DialogState>();
    state->dialogTemplate = t;
    state->dialogProc = proc;
    state->param = param;
    for (int i = 0; i < t->itemCount && t->items != nullptr; ++i) {
        const DialogItemTemplate& it = t->items[i];
        DialogItemState item;
        item.id = it.id;
        item.kind = it.kind;
        item.rect = it.rect;
        item.style = it.style;
        item.text = it.caption != nullptr ? it.caption : "";
        item.checked = BST_UNCHECKED;
        item.enabled = (it.style & DIALOG_ITEM_DISABLED) == 0;
        item.shown = (it.style & DIALOG_ITEM_HIDDEN) == 0;
        item.selection = -1;
        item.sliderMinimum = 0;
        item.sliderMaximum = 100;
        item.sliderPosition = 0;
        state->items.push_back(item);
    }
    return state;
}

// Creates the dialog window (hidden) near its owner and sends WM_INITDIALOG.
UiWindow* CreateDialogWindow(const DialogTemplate* t, WindowHandle owner, WindowProc proc, intptr_t param, int modal)
{
    if (t == nullptr) return nullptr;
    // Without an owner rectangle the dialog sits at screen (40, 40); with one it is offset 40
    // pixels from the owner's corner, e.g. owner at (100, 50) and a 200 by 120 template give {140,
    // 90, 340, 210}.
    UiRect rect = {40, 40, 40 + t->width, 40 + t->height};
    UiRect ownerRect;
    if (GetUiWindowRect(owner, &ownerRect)) {
        rect = UiRect{ownerRect.left + 40, ownerRect.top + 40, ownerRect.left + 40 + t->width,
                      ownerRect.top + 40 + t->height};
    }
    auto state = MakeDialogState(t, proc, param);
    state->modal = modal;
    WindowHandle dialog = CreateUiWindowOfKind(UI_WINDOW_DIALOG, "#32770", t->caption, DialogWindowProc, nullptr, owner,
                                               0, &rect, param, std::move(state));
    UiWindow* w = FindLiveWindow(dialog);
    if (w == nullptr) return nullptr;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        // Set under the core lock only after the window exists, so messages sent during creation
        // get 0 from DialogWindowProc, and WM_INITDIALOG is the first message the dialog procedure
        // sees.
        w->dialog->initialised = 1;
    }
    CallWindowProcedure(w, WM_INITDIALOG, 0, param);
    // The procedure may destroy the dialog while handling WM_INITDIALOG; then the caller gets null
    // instead of a dead window.
    return IsUiWindow(w) ? w : nullptr;
}

int DialogEnded(UiWindow* w)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    // A destroyed dialog counts as ended, so a modal loop stops even when EndUiDialog was never
    // called.
    return !w->alive || w->dialog->ended;
}

// The control of a dialog; lock held.
DialogItemState* FindItemLocked(WindowHandle dialog, int id)
{
    UiWindow* w = FindLiveWindowLocked(dialog);
    DialogState* state = GetDialogState(w);
    if (state == nullptr) return nullptr;
    for (DialogItemState& item : state->items) {
        // The first control with the id wins, so duplicate ids make the later controls unreachable
        // by id.
        if (item.id == id) return &item;
    }
    return nullptr;
}

void NoteItemChanged(WindowHandle dialog, int id)
{
    UiWindow* w = FindLiveWindow(dialog);
    // Every caller calls this after releasing the core lock.
    if (w != nullptr) NoteUiWindowChange(w, UI_CHANGE_DIALOG_ITEM, id);
}

// Sets one int field of a control and records the change; 0 when the control does not exist.
int SetItemField(WindowHandle dialog, int id, int DialogItemState::*field, int value)
{
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        DialogItemState* item = FindItemLocked(dialog, id);
        if (item == nullptr) return 0;
        item->*field = value;
    }
    NoteItemChanged(dialog, id);
    return 1;
}

// One int field of a control, or missing when the control does not exist.
int GetItemField(WindowHandle dialog, int id, int DialogItemState::*field, int missing)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    DialogItemState* item = FindItemLocked(dialog, id);
    return item != nullptr ? item->*field : missing;
}

void Notify(WindowHandle dialog, int id, unsigned notification)
{
    // A synchronous send: the dialog procedure has handled the notification by the time this
    // returns.
    SendUiMessage(dialog, WM_COMMAND, MakeParam(static_cast<unsigned>(id), notification), 0);
}

int IsButtonKind(int kind)
{
    // The four kinds that ClickDialogItem acts on; other kinds ignore a click unless they are
    // notifying statics.
    return kind == DIALOG_ITEM_BUTTON || kind == DIALOG_ITEM_DEFAULT_BUTTON || kind == DIALOG_ITEM_CHECKBOX ||
           kind == DIALOG_ITEM_RADIO;
}

// Checks a radio button and clears the others of its group (the run of radio buttons that starts at
// the nearest DIALOG_ITEM_GROUP_START). Lock held.
void CheckRadioLocked(DialogState* state, size_t index)
{
    // Example: radios A (GROUP_START), B, C, D (GROUP_START), E at indices 0 to 4; clicking C
    // walks back to A, then forward stops at D, so A and B are cleared, C is checked and D and E
    // keep their state.
    size_t first = index;
    while (first > 0 && (state->items[first].style & DIALOG_ITEM_GROUP_START) == 0 &&
           state->items[first - 1].kind == DIALOG_ITEM_RADIO) {
        --first;
    }
    for (size_t i = first; i < state->items.size() && state->items[i].kind == DIALOG_ITEM_RADIO; ++i) {
        if (i > first && (state->items[i].style & DIALOG_ITEM_GROUP_START) != 0) break;
        state->items[i].checked = i == index ? BST_CHECKED : BST_UNCHECKED;
    }
}

}  // namespace

// Only the preset queues are cleared; live dialogs keep their state.
void ResetDialogState() { ClearDialogPresets(); }

int RunModalDialog(const DialogTemplate* dialogTemplate, WindowHandle owner, WindowProc dialogProc, intptr_t param)
{
    // The event core is started before the checks, so even a rejected call leaves the core
    // running; off the UI thread the result is -1.
    StartEventCore(nullptr);
    if (dialogTemplate == nullptr || !IsUiThread()) return -1;
    // The owner is re-enabled only if this call disabled it, so an owner that was already disabled
    // stays disabled afterwards.
    int ownerWasEnabled = IsUiWindowEnabled(owner);
    if (ownerWasEnabled) EnableUiWindow(owner, 0);
    BeginUiModalWindow();
    UiWindow* w = CreateDialogWindow(dialogTemplate, owner, dialogProc, param, 1);
    // The failure path undoes the owner and modal bookkeeping in the same order as the normal
    // exit.
    if (w == nullptr) {
        if (ownerWasEnabled) EnableUiWindow(owner, 1);
        EndUiModalWindow(owner);
        return -1;
    }
    if (!DialogEnded(w)) ShowUiWindow(w, SW_SHOW);
    // Each automatic step runs only while the dialog is still open: first the preset command, then
    // IDCANCEL when unattended, then a forced end with 0 if the procedure ignored IDCANCEL.
    intptr_t preset = TakeDialogPreset(dialogTemplate->id);
    if (preset != kNoPreset && !DialogEnded(w)) Notify(w, static_cast<int>(preset), BN_CLICKED);
    if (IsUiUnattended() && !DialogEnded(w)) Notify(w, IDCANCEL, BN_CLICKED);
    if (IsUiUnattended() && !DialogEnded(w)) EndUiDialog(w, 0);
    while (!DialogEnded(w)) {
        if (RunUiLoopOnce(0xFFFFFFFFu, 1, nullptr) < 0) break;  // quit request or the core stopped
    }
    // Stays 0 when the dialog was destroyed or the loop stopped without EndUiDialog; the
    // pointer-sized result is narrowed to int on return.
    intptr_t result = 0;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        if (w->dialog->ended) result = w->dialog->result;
    }
    if (ownerWasEnabled) EnableUiWindow(owner, 1);
    DestroyUiWindow(w);
    EndUiModalWindow(owner);
    return static_cast<int>(result);
}

WindowHandle CreateModelessDialog(const DialogTemplate* dialogTemplate, WindowHandle owner, WindowProc dialogProc,
                                  intptr_t param)
{
    StartEventCore(nullptr);
    // Unlike RunModalDialog, the owner is not disabled; the dialog stays hidden unless the
    // template has WS_VISIBLE.
    if (dialogTemplate == nullptr || !IsUiThread()) return nullptr;
    UiWindow* w = CreateDialogWindow(dialogTemplate, owner, dialogProc, param, 0);
    if (w != nullptr && (dialogTemplate->style & WS_VISIBLE) != 0) ShowUiWindow(w, SW_SHOW);
    return w;
}

int EndUiDialog(WindowHandle dialog, intptr_t result)
{
    int modal = 0;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        DialogState* state = GetDialogState(FindLiveWindowLocked(dialog));
        if (state == nullptr) return 0;
        // A second call overwrites the result stored by the first; only the last one is returned
        // by the modal loop.
        state->ended = 1;
        state->result = result;
        modal = state->modal;
    }
    // A modeless dialog is hidden but not destroyed; a modal one is left for RunModalDialog to
    // destroy.
    if (!modal) ShowUiWindow(dialog, SW_HIDE);
    // Wakes the UI thread so a modal loop blocked waiting for messages returns and sees the ended
    // flag through DialogEnded.
    WakeUiThread();
    return 1;
}

int GetDialogTemplateId(WindowHandle dialog)
{
    const DialogTemplate* t = GetUiDialogTemplate(dialog);
    return t != nullptr ? t->id : -1;
}

void PresetDialogCommand(int templateId, int command)
{
    std::lock_guard<std::mutex> guard(s_PresetLock);
    // Commands for one template queue behind each other; each RunModalDialog of that template
    // takes one.
    s_DialogPresets[templateId].push_back(command);
}

void ClearDialogPresets()
{
    std::lock_guard<std::mutex> guard(s_PresetLock);
    s_DialogPresets.clear();
}

// --- Control model ---------------------------------------------------------------------------------

int SetDialogItemText(WindowHandle dialog, int id, const char* text)
{
    int isEdit = 0;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        DialogItemState* item = FindItemLocked(dialog, id);
        if (item == nullptr) return 0;
        // A null text stores "". EN_CHANGE follows on every call for an edit control, even when
        // the text is unchanged, after the lock is released.
        item->text = text != nullptr ? text : "";
        isEdit = item->kind == DIALOG_ITEM_EDIT;
    }
    NoteItemChanged(dialog, id);
    if (isEdit) Notify(dialog, id, EN_CHANGE);
    return 1;
}

int GetDialogItemText(WindowHandle dialog, int id, char* text, int size)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    DialogItemState* item = FindItemLocked(dialog, id);
    if (item == nullptr) {
        // The buffer is emptied on a miss so the caller never reads stale text.
        if (text != nullptr && size > 0) text[0] = '\0';
        return 0;
    }
    return CopyUiText(item->text, text, size);
}

void ShowDialogNumber(WindowHandle dialog, int id, const char* format, double value)
{
    char text[64];
    // The output is cut to 63 bytes; format must consume exactly one double. The result of the set
    // is not reported, so an unknown control is silently ignored.
    std::snprintf(text, sizeof text, format, value);
    SetDialogItemText(dialog, id, text);
}

int CheckDialogButton(WindowHandle dialog, int id, int state)
{
    // Any state other than BST_CHECKED stores BST_UNCHECKED; for a radio button the other buttons
    // of its group are not cleared, and no BN_CLICKED is sent.
    return SetItemField(dialog, id, &DialogItemState::checked, state == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED);
}

int IsDialogButtonChecked(WindowHandle dialog, int id)
{
    return GetItemField(dialog, id, &DialogItemState::checked, 0);
}

int EnableDialogItem(WindowHandle dialog, int id, int enable)
{
    // Stored as 0 or 1, so IsDialogItemEnabled returns only those values.
    return SetItemField(dialog, id, &DialogItemState::enabled, enable ? 1 : 0);
}

int IsDialogItemEnabled(WindowHandle dialog, int id) { return GetItemField(dialog, id, &DialogItemState::enabled, 0); }

int ShowDialogItem(WindowHandle dialog, int id, int show)
{
    return SetItemField(dialog, id, &DialogItemState::shown, show ? 1 : 0);
}

int IsDialogItemShown(WindowHandle dialog, int id) { return GetItemField(dialog, id, &DialogItemState::shown, 0); }

int GetDialogItemKind(WindowHandle dialog, int id) { return GetItemField(dialog, id, &DialogItemState::kind, -1); }

int AddDialogListItem(WindowHandle dialog, int id, const char* text)
{
    int index = -1;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        DialogItemState* item = FindItemLocked(dialog, id);
        if (item == nullptr) return -1;
        // Appending leaves the selection alone; the returned index is the new item's position,
        // e.g. 2 for the third item.
        item->listItems.push_back(text != nullptr ? text : "");
        index = static_cast<int>(item->listItems.size()) - 1;
    }
    NoteItemChanged(dialog, id);
    return index;
}

int ClearDialogList(WindowHandle dialog, int id)
{
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        DialogItemState* item = FindItemLocked(dialog, id);
        if (item == nullptr) return 0;
        item->listItems.clear();
        // Clearing the items also clears the selection, so no stale index outlives its item.
        item->selection = -1;
    }
    NoteItemChanged(dialog, id);
    return 1;
}

int CountDialogListItems(WindowHandle dialog, int id)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    DialogItemState* item = FindItemLocked(dialog, id);
    return item != nullptr ? static_cast<int>(item->listItems.size()) : 0;
}

int GetDialogListItemText(WindowHandle dialog, int id, int index, char* text, int size)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    DialogItemState* item = FindItemLocked(dialog, id);
    if (item == nullptr || index < 0 || index >= static_cast<int>(item->listItems.size())) {
        if (text != nullptr && size > 0) text[0] = '\0';
        return 0;
    }
    return CopyUiText(item->listItems[static_cast<size_t>(index)], text, size);
}

int SetDialogListSelection(WindowHandle dialog, int id, int index)
{
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        DialogItemState* item = FindItemLocked(dialog, id);
        if (item == nullptr) return 0;
        // An index outside the list clears the selection instead of failing, e.g. index 5 on a
        // three-item list stores -1, and the call still returns 1.
        item->selection = index >= 0 && index < static_cast<int>(item->listItems.size()) ? index : -1;
    }
    NoteItemChanged(dialog, id);
    return 1;
}

int GetDialogListSelection(WindowHandle dialog, int id)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    DialogItemState* item = FindItemLocked(dialog, id);
    return item != nullptr ? item->selection : -1;
}

// --- A user's actions ------------------------------------------------------------------------------

int ClickDialogItem(WindowHandle dialog, int id)
{
    unsigned notification = BN_CLICKED;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        DialogItemState* item = FindItemLocked(dialog, id);
        // Disabled controls ignore clicks, as do unknown ids.
        if (item == nullptr || !item->enabled) return 0;
        // A static reports STN_CLICKED only with DIALOG_ITEM_NOTIFY; without it the static falls
        // to the next test and the click is ignored.
        if (item->kind == DIALOG_ITEM_STATIC && (item->style & DIALOG_ITEM_NOTIFY) != 0) {
            notification = STN_CLICKED;
        } else if (!IsButtonKind(item->kind)) {
            return 0;
        } else if (item->kind == DIALOG_ITEM_CHECKBOX) {
            item->checked = item->checked == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        } else if (item->kind == DIALOG_ITEM_RADIO) {
            DialogState* state = GetDialogState(FindLiveWindowLocked(dialog));
            // The control's index is its offset in the items vector; state cannot be null here
            // because the control was just found in it.
            CheckRadioLocked(state, static_cast<size_t>(item - state->items.data()));
        }
    }
    // The control model changes only for buttons, so a static click records no change.
    if (notification == BN_CLICKED) NoteItemChanged(dialog, id);
    Notify(dialog, id, notification);
    return 1;
}

int TypeDialogItemText(WindowHandle dialog, int id, const char* text)
{
    // Enabled state is read and the text set under separate locks; the EN_CHANGE notification
    // comes only from edit controls, through SetDialogItemText.
    if (!IsDialogItemEnabled(dialog, id)) return 0;
    return SetDialogItemText(dialog, id, text);
}

int SelectDialogListItem(WindowHandle dialog, int id, int index)
{
    // LBN_SELCHANGE follows any stored selection, including the -1 an out-of-range index produces.
    if (!IsDialogItemEnabled(dialog, id) || !SetDialogListSelection(dialog, id, index)) return 0;
    Notify(dialog, id, LBN_SELCHANGE);
    return 1;
}

int FocusDialogItem(WindowHandle dialog, int id)
{
    int previous = 0, previousIsEdit = 0, nextIsEdit = 0, ended = 0;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        DialogState* state = GetDialogState(FindLiveWindowLocked(dialog));
        if (state == nullptr) return 0;
        // id 0 moves focus off every control; any other id must name an existing control or
        // nothing changes.
        DialogItemState* next = id != 0 ? FindItemLocked(dialog, id) : nullptr;
        if (id != 0 && next == nullptr) return 0;
        previous = state->focusId;
        // Focusing the control that already has focus sends nothing.
        if (previous == id) return 1;
        DialogItemState* old = previous != 0 ? FindItemLocked(dialog, previous) : nullptr;
        previousIsEdit = old != nullptr && old->kind == DIALOG_ITEM_EDIT;
        nextIsEdit = next != nullptr && next->kind == DIALOG_ITEM_EDIT;
        state->focusId = id;
        ended = state->ended;
    }
    // A dialog that was ended is going away: its procedure has nothing left to check.
    if (ended) return 1;
    if (previousIsEdit) Notify(dialog, previous, EN_KILLFOCUS);
    // The EN_KILLFOCUS handler may have moved the focus again; EN_SETFOCUS is sent only if this
    // control still holds it.
    if (nextIsEdit && GetDialogItemFocus(dialog) == id) Notify(dialog, id, EN_SETFOCUS);
    return 1;
}

int GetDialogItemFocus(WindowHandle dialog)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    DialogState* state = GetDialogState(FindLiveWindowLocked(dialog));
    return state != nullptr ? state->focusId : 0;
}

int PressDialogKey(WindowHandle dialog, int virtualKey)
{
    if (virtualKey == VK_ESCAPE) {
        // VK_ESCAPE needs only a dialog, with no IDCANCEL button in the template.
        if (GetUiDialogTemplate(dialog) == nullptr) return 0;
        Notify(dialog, IDCANCEL, BN_CLICKED);
        return 1;
    }
    if (virtualKey != VK_RETURN) return 0;
    int defaultId = 0, found = 0;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        DialogState* state = GetDialogState(FindLiveWindowLocked(dialog));
        if (state == nullptr) return 0;
        // Only the first default button counts; when it is disabled or hidden the key does
        // nothing, and the search does not go on to a later one.
        for (const DialogItemState& item : state->items) {
            if (item.kind != DIALOG_ITEM_DEFAULT_BUTTON) continue;
            found = 1;
            if (item.enabled && item.shown) defaultId = item.id;
            break;
        }
    }
    // With no default button at all, IDOK is sent, whatever controls the dialog has.
    if (!found) {
        Notify(dialog, IDOK, BN_CLICKED);
        return 1;
    }
    return defaultId != 0 ? ClickDialogItem(dialog, defaultId) : 0;
}

// --- Static colours --------------------------------------------------------------------------------

namespace {

// A colour answer carries this bit, so that black differs from "not handled" (0) and from 1.
constexpr uintptr_t kSolidBrushTag = 0x01000000u;

}  // namespace

intptr_t MakeSolidBrushAnswer(unsigned colour)
{
    // Only the low 24 bits of the colour are kept, e.g. 0x00FF0000 becomes 0x01FF0000 and black
    // becomes 0x01000000.
    return static_cast<intptr_t>(kSolidBrushTag | (colour & 0x00FFFFFFu));
}

int GetDialogItemColour(WindowHandle dialog, int id, unsigned* colour)
{
    // Only statics are asked, and never through id -1, the id shared by labels no one addresses.
    if (GetDialogItemKind(dialog, id) != DIALOG_ITEM_STATIC || id == -1) return 0;
    intptr_t answer = SendUiMessage(dialog, WM_CTLCOLORSTATIC, 0, id);
    // Every bit above the low 24 must equal the tag exactly, so 0, 1 and other answers give the
    // default look.
    if ((static_cast<uintptr_t>(answer) & ~static_cast<uintptr_t>(0x00FFFFFFu)) != kSolidBrushTag) return 0;
    if (colour != nullptr) *colour = static_cast<unsigned>(answer) & 0x00FFFFFFu;
    return 1;
}

// --- Sliders ---------------------------------------------------------------------------------------

namespace {

DialogItemState* FindSliderLocked(WindowHandle dialog, int id)
{
    DialogItemState* item = FindItemLocked(dialog, id);
    // Controls of other kinds are treated as absent, so every slider call returns 0 or its default
    // for them.
    return item != nullptr && item->kind == DIALOG_ITEM_SLIDER ? item : nullptr;
}

// Maximum is checked first, so if the range were inverted the minimum would win; the range setter
// keeps the maximum at or above the minimum.
int ClampToRange(const DialogItemState& item, int position)
{
    if (position > item.sliderMaximum) position = item.sliderMaximum;
    if (position < item.sliderMinimum) position = item.sliderMinimum;
    return position;
}

}  // namespace

int SetDialogSliderRange(WindowHandle dialog, int id, int minimum, int maximum)
{
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        DialogItemState* item = FindSliderLocked(dialog, id);
        if (item == nullptr) return 0;
        item->sliderMinimum = minimum;
        // A maximum below the minimum collapses the range to one value, e.g. (10, 5) gives 10 to
        // 10 and moves the position to 10.
        item->sliderMaximum = maximum > minimum ? maximum : minimum;
        item->sliderPosition = ClampToRange(*item, item->sliderPosition);
    }
    NoteItemChanged(dialog, id);
    return 1;
}

int GetDialogSliderRange(WindowHandle dialog, int id, int* minimum, int* maximum)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    DialogItemState* item = FindSliderLocked(dialog, id);
    if (item == nullptr) return 0;
    if (minimum != nullptr) *minimum = item->sliderMinimum;
    if (maximum != nullptr) *maximum = item->sliderMaximum;
    return 1;
}

int SetDialogSliderPosition(WindowHandle dialog, int id, int position)
{
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        DialogItemState* item = FindSliderLocked(dialog, id);
        if (item == nullptr) return 0;
        item->sliderPosition = ClampToRange(*item, position);
    }
    NoteItemChanged(dialog, id);
    return 1;
}

int GetDialogSliderPosition(WindowHandle dialog, int id)
{
    std::lock_guard<std::mutex> guard(g_UiCore.lock);
    DialogItemState* item = FindSliderLocked(dialog, id);
    return item != nullptr ? item->sliderPosition : 0;
}

int ScrollDialogSlider(WindowHandle dialog, int id, unsigned code, int thumbPosition)
{
    int position = 0;
    unsigned message = WM_HSCROLL;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        DialogItemState* item = FindSliderLocked(dialog, id);
        if (item == nullptr || !item->enabled || code > TB_ENDTRACK) return 0;
        // The range and the moves are computed in long long so that maximum minus minimum, or
        // position plus a page, cannot overflow int; 0 to 100 gives a page of 20, 0 to 3 gives 0,
        // raised to 1.
        long long page = (static_cast<long long>(item->sliderMaximum) - item->sliderMinimum) / 5;
        if (page < 1) page = 1;
        long long moved = item->sliderPosition;
        switch (code) {
        case TB_LINEUP: moved -= 1; break;
        case TB_LINEDOWN: moved += 1; break;
        case TB_PAGEUP: moved -= page; break;
        case TB_PAGEDOWN: moved += page; break;
        case TB_THUMBPOSITION:
        case TB_THUMBTRACK: moved = thumbPosition; break;
        case TB_TOP: moved = item->sliderMinimum; break;
        case TB_BOTTOM: moved = item->sliderMaximum; break;
        // TB_ENDTRACK falls here and keeps the position, yet the scroll message below is still
        // sent with the current position.
        default: break;
        }
        // Every code, the thumb position included, ends clamped into the range before it is
        // stored.
        if (moved < item->sliderMinimum) moved = item->sliderMinimum;
        if (moved > item->sliderMaximum) moved = item->sliderMaximum;
        position = static_cast<int>(moved);
        item->sliderPosition = position;
        if ((item->style & DIALOG_ITEM_VERTICAL) != 0) message = WM_VSCROLL;
    }
    NoteItemChanged(dialog, id);
    // The position travels in the high word of wParam and the control id in lParam; a negative
    // position is stored as unsigned and read back as signed by SignedHighWord.
    SendUiMessage(dialog, message, MakeParam(code, static_cast<unsigned>(position)), id);
    return 1;
}
