// Menus: the frame's Fl_Menu_Bar built from the event core's menu model (captions, grey and check
// states, sub-menus, separators), whose items post WM_COMMAND; popup menus; and choosing an item for
// tests. The model stays the truth: FLTK's own toggling of check marks is undone by a rebuild.
#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Button.H>
#include <FL/Fl_Multi_Label.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Window.H>
#include <cstring>
#include <map>
#include <memory>
#include "platform/ui/fltk/fltk_internal.h"
#include "platform/ui/menu.h"

namespace {

// 1 when the model greys command id of menu (FLTK's own items may not show a state the model took
// while the menu was open).
int IsGreyedInModel(MenuHandle menu, int id)
{
    const int state = menu != nullptr ? GetUiMenuItemState(menu, id, MF_BYCOMMAND) : -1;
    return state >= 0 && (static_cast<unsigned>(state) & (MF_GRAYED | MF_DISABLED)) != 0;
}

// A greyed item does nothing, whether it was clicked (FLTK keeps the menu open then) or taken with
// Return or the space bar while the pointer rested on it (FLTK closes the menu and picks it).
void MenuItemCallback(Fl_Widget* widget, void* data)
{
    int id = static_cast<int>(reinterpret_cast<intptr_t>(data));
    WindowHandle window = GetWidgetUiWindow(widget);
    FltkWindowRecord* record = GetFltkRecord(window);
    if (record != nullptr) record->menuRebuildPending = 1;  // restore the model's check marks
    const Fl_Menu_Item* picked = static_cast<Fl_Menu_*>(widget)->mvalue();
    if (picked != nullptr && !picked->active()) return;
    if (id > 0 && IsUiWindow(window) && !IsFltkInputBlocked(window) && !IsGreyedInModel(GetUiWindowMenu(window), id)) {
        PostUiMessage(window, WM_COMMAND, MakeParam(static_cast<unsigned>(id), 0), 0);
    }
}

void RebuildIfPending(WindowHandle window)
{
    FltkWindowRecord* record = GetFltkRecord(window);
    if (g_Fltk.menuDepth == 0 && record != nullptr && record->menuRebuildPending) RebuildFltkMenuBar(record);
}

class FltkMenuBar : public Fl_Menu_Bar {
public:
    FltkMenuBar(int x, int y, int w, int h) : Fl_Menu_Bar(x, y, w, h) {}

    int handle(int event) override
    {
        WindowHandle window = GetWidgetUiWindow(this);
        if ((event == FL_PUSH || event == FL_SHORTCUT) && IsFltkInputBlocked(window)) return event == FL_PUSH ? 1 : 0;
        // A press, Alt with a key or F10 opens a menu: the core counts it open until it closes.
        const int opens = event == FL_PUSH ||
                          (event == FL_SHORTCUT && (Fl::event_state(FL_ALT) != 0 || Fl::event_key() == FL_F + 10));
        if (opens) ReportUiMenuLoop(window, 1);
        ++g_Fltk.menuDepth;
        int result = Fl_Menu_Bar::handle(event);
        --g_Fltk.menuDepth;
        RebuildIfPending(window);
        if (opens) ReportUiMenuLoop(window, 0);
        return result;
    }
};

// The picture and words an MF_BITMAP item shows, made once per bitmap and language and kept until the
// display closes (the menus' items point at them).
struct BitmapLabel {
    std::unique_ptr<Fl_RGB_Image> image;
    std::string text;
    Fl_Multi_Label label;
};
std::map<int, std::unique_ptr<BitmapLabel>> s_BitmapLabels;  // key: id * 2 + English

Fl_Multi_Label* FindBitmapLabel(int bitmapId)
{
    const UiBitmapResource* bitmap = FindUiBitmapResource(bitmapId);
    if (bitmap == nullptr || bitmap->rgba == nullptr || bitmap->width <= 0 || bitmap->height <= 0) return nullptr;
    std::unique_ptr<BitmapLabel>& entry = s_BitmapLabels[bitmapId * 2 + (g_Fltk.englishButtons ? 1 : 0)];
    if (entry == nullptr) {
        entry.reset(new BitmapLabel());
        entry->image.reset(new Fl_RGB_Image(bitmap->rgba, bitmap->width, bitmap->height, 4));
        // FLTK knows how to draw an image label only once an image has labelled a menu item.
        Fl_Menu_Item first = {};
        entry->image->label(&first);
        const char* words = g_Fltk.englishButtons ? bitmap->english : bitmap->japanese;
        entry->text = std::string(" ") + (words != nullptr ? words : "");
        entry->label.labela = reinterpret_cast<const char*>(entry->image.get());
        entry->label.typea = _FL_IMAGE_LABEL;
        entry->label.labelb = entry->text.c_str();
        entry->label.typeb = FL_NORMAL_LABEL;
    }
    return &entry->label;
}

// A caption as FLTK draws it: "@" starts a symbol there, so a "@" of the caption is doubled.
std::string EscapeCaption(const char* caption)
{
    std::string text;
    for (const char* p = caption; *p != '\0'; ++p) {
        text += *p;
        if (*p == '@') text += '@';
    }
    return text.empty() ? " " : text;
}

// Appends the items of menu (and, recursively, its sub-menus) to items.
void AppendMenuItems(MenuHandle menu, std::vector<Fl_Menu_Item>* items, std::deque<std::string>* labels)
{
    int count = CountUiMenuItems(menu);
    long previous = -1;  // index of the last item at this level, which a separator marks
    for (int i = 0; i < count; ++i) {
        int state = GetUiMenuItemState(menu, i, MF_BYPOSITION);
        if (state < 0) continue;
        if ((state & MF_SEPARATOR) != 0) {
            if (previous >= 0) (*items)[static_cast<size_t>(previous)].flags |= FL_MENU_DIVIDER;
            continue;
        }
        char caption[512];
        GetUiMenuItemCaption(menu, i, MF_BYPOSITION, caption, sizeof(caption));
        labels->push_back(EscapeCaption(caption));
        Fl_Menu_Item item = {};
        item.text = labels->back().c_str();
        Fl_Multi_Label* picture = (state & MF_BITMAP) != 0 ? FindBitmapLabel(GetUiMenuItemBitmap(menu, i)) : nullptr;
        if (picture != nullptr) picture->label(&item);
        if ((state & (MF_GRAYED | MF_DISABLED)) != 0) item.flags |= FL_MENU_INACTIVE;
        previous = static_cast<long>(items->size());
        if ((state & MF_POPUP) != 0) {
            item.flags |= FL_SUBMENU;
            items->push_back(item);
            AppendMenuItems(GetUiSubMenu(menu, i), items, labels);
            items->push_back(Fl_Menu_Item{});
            continue;
        }
        if ((state & MF_CHECKED) != 0) item.flags |= FL_MENU_TOGGLE | FL_MENU_VALUE;
        item.callback_ = MenuItemCallback;
        item.user_data_ = reinterpret_cast<void*>(static_cast<intptr_t>(GetUiMenuItemId(menu, i)));
        items->push_back(item);
    }
}

void RemoveMenuBar(FltkWindowRecord* record)
{
    if (record->menuBar == nullptr) return;
    record->menuBar->menu(nullptr);
    record->top->remove(record->menuBar);
    Fl::delete_widget(record->menuBar);
    record->menuBar = nullptr;
    record->menuHeight = 0;
}

const Fl_Menu_Item* FindCommandItem(FltkWindowRecord* record, int commandId)
{
    if (record == nullptr || record->menuBar == nullptr) return nullptr;
    for (const Fl_Menu_Item& item : record->menuItems) {
        if (item.text != nullptr && item.callback_ == MenuItemCallback &&
            reinterpret_cast<intptr_t>(item.user_data_) == commandId) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

void RebuildFltkMenuBar(FltkWindowRecord* record)
{
    if (record == nullptr || record->top == nullptr) return;
    if (g_Fltk.menuDepth > 0) {
        record->menuRebuildPending = 1;  // an open menu still reads the items
        return;
    }
    record->menuRebuildPending = 0;
    MenuHandle menu = GetUiWindowMenu(record->window);
    if (menu == nullptr) {
        RemoveMenuBar(record);
        record->menuItems.clear();
        record->menuLabels.clear();
        return;
    }
    if (record->menuBar == nullptr) {
        Fl_Group::current(nullptr);
        record->menuBar = new FltkMenuBar(0, 0, record->top->w(), kFltkMenuBarHeight);
        record->menuBar->user_data(record->window);
        record->menuBar->box(FL_FLAT_BOX);
        record->top->add(record->menuBar);
        record->menuHeight = kFltkMenuBarHeight;
    }
    std::vector<Fl_Menu_Item> items;
    std::deque<std::string> labels;
    AppendMenuItems(menu, &items, &labels);
    items.push_back(Fl_Menu_Item{});
    record->menuItems.swap(items);
    record->menuLabels.swap(labels);
    record->menuBar->menu(record->menuItems.data());
    record->menuBar->redraw();
}

int TrackFltkPopupMenu(MenuHandle menu, int screenX, int screenY, WindowHandle owner)
{
    FltkWindowRecord* top = GetFltkTopRecord(owner);
    if (top == nullptr || !top->top->shown() || CountUiMenuItems(menu) <= 0) return -1;
    std::vector<Fl_Menu_Item> items;
    std::deque<std::string> labels;
    AppendMenuItems(menu, &items, &labels);
    items.push_back(Fl_Menu_Item{});
    int x = screenX, y = screenY;
    ScreenToClientPoint(top->window, &x, &y);
    y += top->menuHeight;
    // A hidden button of the top window makes the point relative to that window.
    Fl_Group::current(nullptr);
    Fl_Menu_Button* anchor = new Fl_Menu_Button(0, 0, 1, 1);
    anchor->hide();
    top->top->add(anchor);
    ++g_Fltk.menuDepth;
    const Fl_Menu_Item* picked = items[0].popup(x, y, nullptr, nullptr, anchor);
    --g_Fltk.menuDepth;
    top->top->remove(anchor);
    Fl::delete_widget(anchor);
    RebuildIfPending(top->window);
    if (picked == nullptr || picked->callback_ != MenuItemCallback || !picked->active()) return 0;
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(picked->user_data_));
    return IsGreyedInModel(menu, id) ? 0 : id;
}

int ChooseFltkMenuItem(WindowHandle window, int commandId)
{
    FltkWindowRecord* record = GetFltkTopRecord(window);
    const Fl_Menu_Item* item = FindCommandItem(record, commandId);
    if (item == nullptr || !item->active() || !record->top->shown()) return 0;
    ++g_Fltk.menuDepth;
    record->menuBar->picked(item);
    --g_Fltk.menuDepth;
    RebuildIfPending(record->window);
    return 1;
}

int DescribeFltkMenuItem(WindowHandle window, int commandId, char* label, int size, unsigned* flags)
{
    const Fl_Menu_Item* item = FindCommandItem(GetFltkTopRecord(window), commandId);
    if (item == nullptr) return 0;
    const int picture = item->labeltype_ == _FL_MULTI_LABEL;
    if (label != nullptr && size > 0) {
        // A picture item gives its words (after the blank that parts them from the picture).
        const char* text = picture ? reinterpret_cast<const Fl_Multi_Label*>(item->text)->labelb + 1 : item->text;
        std::strncpy(label, text, static_cast<size_t>(size - 1));
        label[size - 1] = '\0';
    }
    if (flags != nullptr) {
        *flags = (item->active() ? 0u : MF_GRAYED) | (item->value() ? MF_CHECKED : 0u) | (picture ? MF_BITMAP : 0u);
    }
    return 1;
}

void ReleaseFltkMenuPictures() { s_BitmapLabels.clear(); }
