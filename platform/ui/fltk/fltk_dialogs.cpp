// Dialog controls built from the event core's templates (static texts and colour swatches, buttons,
// check boxes, radio buttons, edits, group boxes, list and combo boxes, images, tab strips, sliders),
// kept equal to the control model, and the user's actions on them (clicks, typing, focus, slider
// moves) reported through the core's user-action calls.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <cstring>
#include <string>
#include "platform/os/text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/fltk/fltk_internal.h"

namespace {

WindowHandle DialogOf(Fl_Widget* widget)
{
    Fl_Window* window = widget->as_window() != nullptr ? widget->as_window() : widget->window();
    return window != nullptr ? GetWidgetUiWindow(window) : nullptr;
}

int ItemIdOf(void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

// A caption as an FLTK label: "@" starts a symbol there, so a plain "@" is written "@@".
std::string LabelText(const std::string& text)
{
    std::string label;
    for (char c : text) {
        label += c;
        if (c == '@') label += '@';
    }
    return label;
}

// A button's label a size smaller, down to 9 pixels, while it is wider than the button (beside the
// Return mark of a default button).
void FitButtonLabel(Fl_Widget* widget, int kind)
{
    const int room = widget->w() - 6 - (kind == DIALOG_ITEM_DEFAULT_BUTTON ? widget->h() : 0);
    const char saved = fl_draw_shortcut;
    fl_draw_shortcut = 1;
    int size = kFltkFontSize;
    for (; size > 9; --size) {
        int w = 0, h = 0;
        fl_font(widget->labelfont(), size);
        fl_measure(widget->label() != nullptr ? widget->label() : "", w, h, 0);
        if (w <= room) break;
    }
    fl_draw_shortcut = saved;
    if (widget->labelsize() != size) widget->labelsize(size);
}

// Shows text as the control's label. A static's text gets its line ends where it would run past the
// static's right edge (FLTK wraps only at blanks, and a Japanese sentence has none); a button's label is
// made smaller when it does not fit.
void SetLabel(Fl_Widget* widget, int kind, unsigned style, const std::string& text)
{
    std::string shown = text;
    if (kind == DIALOG_ITEM_STATIC && widget->w() > 6) {
        fl_font(widget->labelfont(), widget->labelsize());
        shown = BreakFltkLines(text, widget->w() - 6, (style & DIALOG_ITEM_NO_PREFIX) == 0);
    }
    const std::string label = LabelText(shown);
    if (widget->label() == nullptr || label != widget->label()) widget->copy_label(label.c_str());
    if (kind == DIALOG_ITEM_BUTTON || kind == DIALOG_ITEM_DEFAULT_BUTTON) FitButtonLabel(widget, kind);
}

void ButtonCallback(Fl_Widget* widget, void* data) { ClickDialogItem(DialogOf(widget), ItemIdOf(data)); }

void EditCallback(Fl_Widget* widget, void* data)
{
    TypeDialogItemText(DialogOf(widget), ItemIdOf(data), static_cast<Fl_Input*>(widget)->value());
}

void ListCallback(Fl_Widget* widget, void* data)
{
    WindowHandle dialog = DialogOf(widget);
    int id = ItemIdOf(data);
    Fl_Hold_Browser* list = static_cast<Fl_Hold_Browser*>(widget);
    int index = list->value() - 1;
    if (index != GetDialogListSelection(dialog, id)) SelectDialogListItem(dialog, id, index);
    if (Fl::event() == FL_RELEASE && Fl::event_clicks() > 0 && index >= 0) {
        SendUiMessage(dialog, WM_COMMAND, MakeParam(static_cast<unsigned>(id), LBN_DBLCLK), 0);
    }
}

// An edit's focus, reported to the control model (which sends EN_KILLFOCUS and EN_SETFOCUS).
void ReportEditFocus(Fl_Widget* widget, int gained)
{
    WindowHandle dialog = DialogOf(widget);
    if (GetFltkRecord(dialog) == nullptr) return;  // the dialog is going away
    int id = ItemIdOf(widget->user_data());
    if (gained)
        FocusDialogItem(dialog, id);
    else if (GetDialogItemFocus(dialog) == id)
        FocusDialogItem(dialog, 0);
}

template <class Input>
class FltkEdit : public Input {
public:
    FltkEdit(int x, int y, int w, int h) : Input(x, y, w, h) {}

    int handle(int event) override
    {
        int result = Input::handle(event);
        if (event == FL_FOCUS && result)
            ReportEditFocus(this, 1);
        else if (event == FL_UNFOCUS)
            ReportEditFocus(this, 0);
        return result;
    }
};

// The characters a number field takes: those the dialogs read from it (digits, point, sign, exponent,
// blanks) and the operators of the one operation the tables evaluate.
int IsNumberFieldText(const char* text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\0' || std::strchr("0123456789.+-*/eE ", text[i]) == nullptr) return 0;
    }
    return 1;
}

// A number field: typing takes only the characters above (another is refused with a beep, so that
// nothing the user typed is silently dropped from the middle of a number); a paste takes its text
// without the blanks and line ends around it, whole or not at all.
class FltkNumberEdit : public FltkEdit<Fl_Input> {
public:
    FltkNumberEdit(int x, int y, int w, int h) : FltkEdit<Fl_Input>(x, y, w, h) {}

    int handle(int event) override
    {
        if (event == FL_KEYBOARD && IsTypedText() && !readonly() &&
            !IsNumberFieldText(Fl::event_text(), Fl::event_length())) {
            fl_beep();
            return 1;
        }
        if (event == FL_PASTE && !readonly() && Fl::event_text() != nullptr) return PasteNumber();
        return FltkEdit<Fl_Input>::handle(event);
    }

private:
    // A key that types text: not a control character, not a key held with Ctrl, Alt or Meta.
    static int IsTypedText()
    {
        if (Fl::event_length() <= 0 || (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) != 0) return 0;
        const unsigned char first = static_cast<unsigned char>(Fl::event_text()[0]);
        return first >= 0x20 && first != 0x7F;
    }

    int PasteNumber()
    {
        const std::string text =
            TrimText(std::string(Fl::event_text(), static_cast<size_t>(Fl::event_length())), kBlanksAndLineEnds);
        if (text.empty()) return 1;
        if (!IsNumberFieldText(text.data(), static_cast<int>(text.size()))) {
            fl_beep();
            return 1;
        }
        replace(position(), mark(), text.data(), static_cast<int>(text.size()));
        return 1;
    }
};

// A static text or swatch: filled with the colour the dialog procedure answers to WM_CTLCOLORSTATIC and
// framed then (a swatch of the dialog's own grey still shows); with DIALOG_ITEM_NOTIFY a click on it is
// reported, otherwise the mouse passes to the dialog. "&" marks a mnemonic ("&&" shows "&") unless the
// static shows its text as it is (DIALOG_ITEM_NO_PREFIX).
class FltkStatic : public Fl_Box {
public:
    FltkStatic(int x, int y, int w, int h, unsigned style)
        : Fl_Box(FL_NO_BOX, x, y, w, h, nullptr), notify_((style & DIALOG_ITEM_NOTIFY) != 0)
    {
        if ((style & DIALOG_ITEM_NO_PREFIX) == 0) set_flag(SHORTCUT_LABEL);
    }

    void draw() override
    {
        unsigned colour = 0;
        int id = ItemIdOf(user_data());
        if (id != -1 && GetDialogItemColour(DialogOf(this), id, &colour)) {
            fl_rectf(x(), y(), w(), h(), static_cast<Fl_Color>(ToFltkColour(colour)));
            draw_box(FL_THIN_DOWN_FRAME, x(), y(), w(), h(), FL_BACKGROUND_COLOR);
        }
        draw_label();
    }

    int handle(int event) override
    {
        if (!notify_) return 0;
        if (event == FL_PUSH) return 1;
        if (event == FL_RELEASE) {
            if (Fl::event_inside(this)) ClickDialogItem(DialogOf(this), ItemIdOf(user_data()));
            return 1;
        }
        return Fl_Box::handle(event);
    }

private:
    int notify_;
};

// A slider drawn from the control model: a press on the thumb drags it (TB_THUMBTRACK while it
// moves, TB_THUMBPOSITION where it is let go), a press beside it pages towards the press, the arrow keys move a line, Page Up
// and Page Down a page, Home and End to the ends; each release ends with TB_ENDTRACK.
class FltkSlider : public Fl_Widget {
public:
    FltkSlider(int x, int y, int w, int h, int vertical) : Fl_Widget(x, y, w, h), vertical_(vertical) {}

    void draw() override
    {
        draw_box(FL_FLAT_BOX, x(), y(), w(), h(), FL_BACKGROUND_COLOR);
        int length = Length(), across = Across();
        int middle = across / 2;
        if (vertical_)
            draw_box(FL_THIN_DOWN_BOX, x() + middle - 2, y() + kThumb / 2, 4, length - kThumb, FL_WHITE);
        else
            draw_box(FL_THIN_DOWN_BOX, x() + kThumb / 2, y() + middle - 2, length - kThumb, 4, FL_WHITE);
        int start = ThumbStart();
        Fl_Color face = active_r() ? FL_BACKGROUND_COLOR : fl_inactive(FL_BACKGROUND_COLOR);
        int thickness = across - 4 > 4 ? across - 4 : across;
        if (vertical_)
            draw_box(FL_UP_BOX, x() + (across - thickness) / 2, y() + start, thickness, kThumb, face);
        else
            draw_box(FL_UP_BOX, x() + start, y() + (across - thickness) / 2, kThumb, thickness, face);
        if (Fl::focus() == this) draw_focus(FL_NO_BOX, x(), y(), w(), h());
    }

    int handle(int event) override
    {
        WindowHandle dialog = DialogOf(this);
        int id = ItemIdOf(user_data());
        switch (event) {
        case FL_PUSH: {
            if (Fl::visible_focus()) take_focus();
            int at = Along() - ThumbStart();
            if (at >= 0 && at < kThumb) {
                dragOffset_ = at;
                dragging_ = 1;
            } else {
                ScrollDialogSlider(dialog, id, at < 0 ? TB_PAGEUP : TB_PAGEDOWN, 0);
            }
            return 1;
        }
        case FL_DRAG:
            if (dragging_) {
                int position = PositionAt(Along() - dragOffset_);
                if (position != GetDialogSliderPosition(dialog, id))
                    ScrollDialogSlider(dialog, id, TB_THUMBTRACK, position);
            }
            return 1;
        case FL_RELEASE:
            if (dragging_) ScrollDialogSlider(dialog, id, TB_THUMBPOSITION, PositionAt(Along() - dragOffset_));
            dragging_ = 0;
            ScrollDialogSlider(dialog, id, TB_ENDTRACK, 0);
            return 1;
        case FL_KEYBOARD:
        case FL_KEYUP: {
            int code = KeyCode(Fl::event_key());
            if (code < 0) return 0;
            ScrollDialogSlider(dialog, id, event == FL_KEYBOARD ? static_cast<unsigned>(code) : TB_ENDTRACK, 0);
            return 1;
        }
        case FL_FOCUS:
        case FL_UNFOCUS: redraw(); return 1;
        case FL_ENTER:
        case FL_LEAVE:
        case FL_MOVE: return 1;
        default: return 0;
        }
    }

private:
    static constexpr int kThumb = 11;

    int Length() const { return vertical_ ? h() : w(); }
    int Across() const { return vertical_ ? w() : h(); }
    int Along() const { return vertical_ ? Fl::event_y() - y() : Fl::event_x() - x(); }

    // The thumb's offset along the slider for the model's position.
    int ThumbStart() const
    {
        WindowHandle dialog = DialogOf(const_cast<FltkSlider*>(this));
        int id = ItemIdOf(user_data());
        int minimum = 0, maximum = 0;
        GetDialogSliderRange(dialog, id, &minimum, &maximum);
        int position = GetDialogSliderPosition(dialog, id);
        if (maximum <= minimum || Length() <= kThumb) return 0;
        double share = (static_cast<double>(position) - minimum) / (static_cast<double>(maximum) - minimum);
        return static_cast<int>(share * (Length() - kThumb) + 0.5);
    }

    // The position whose thumb starts nearest to offset.
    int PositionAt(int offset) const
    {
        WindowHandle dialog = DialogOf(const_cast<FltkSlider*>(this));
        int minimum = 0, maximum = 0;
        GetDialogSliderRange(dialog, ItemIdOf(user_data()), &minimum, &maximum);
        if (maximum <= minimum || Length() <= kThumb) return minimum;
        double share = static_cast<double>(offset) / (Length() - kThumb);
        if (share < 0.0) share = 0.0;
        if (share > 1.0) share = 1.0;
        return minimum + static_cast<int>(share * (static_cast<double>(maximum) - minimum) + 0.5);
    }

    static int KeyCode(int key)
    {
        switch (key) {
        case FL_Left:
        case FL_Up: return static_cast<int>(TB_LINEUP);
        case FL_Right:
        case FL_Down: return static_cast<int>(TB_LINEDOWN);
        case FL_Page_Up: return static_cast<int>(TB_PAGEUP);
        case FL_Page_Down: return static_cast<int>(TB_PAGEDOWN);
        case FL_Home: return static_cast<int>(TB_TOP);
        case FL_End: return static_cast<int>(TB_BOTTOM);
        default: return -1;
        }
    }

    int vertical_;
    int dragging_ = 0;
    int dragOffset_ = 0;
};

// A group box: an engraved frame whose caption stands on its top edge, in a gap of the line, above the
// controls inside.
class FltkGroupBox : public Fl_Box {
public:
    FltkGroupBox(int x, int y, int w, int h) : Fl_Box(FL_NO_BOX, x, y, w, h, nullptr) { set_flag(SHORTCUT_LABEL); }

    void draw() override
    {
        int labelWidth = 0, labelHeight = 0;
        if (label() != nullptr && label()[0] != '\0')
            measure_label(labelWidth, labelHeight);
        else
            labelHeight = labelsize();
        const int line = y() + labelHeight / 2;
        draw_box(FL_ENGRAVED_FRAME, x(), line, w(), h() - (line - y()), color());
        if (labelWidth == 0) return;
        const int left = x() + 6;
        if (labelWidth > w() - 12) labelWidth = w() - 12;
        fl_rectf(left, y(), labelWidth + 4, labelHeight, window() != nullptr ? window()->color() : FL_BACKGROUND_COLOR);
        draw_label(left + 2, y(), labelWidth, labelHeight, FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    }
};

void ComboCallback(Fl_Widget* widget, void* data)
{
    SelectDialogListItem(DialogOf(widget), ItemIdOf(data), static_cast<Fl_Choice*>(widget)->value());
}

std::string GetItemText(WindowHandle dialog, int id)
{
    int length = GetDialogItemText(dialog, id, nullptr, 0);
    std::vector<char> text(static_cast<size_t>(length) + 1);
    GetDialogItemText(dialog, id, text.data(), length + 1);
    return std::string(text.data());
}

std::vector<std::string> GetListTexts(WindowHandle dialog, int id)
{
    std::vector<std::string> texts;
    int count = CountDialogListItems(dialog, id);
    for (int i = 0; i < count; ++i) {
        int length = GetDialogListItemText(dialog, id, i, nullptr, 0);
        std::vector<char> text(static_cast<size_t>(length) + 1);
        GetDialogListItemText(dialog, id, i, text.data(), length + 1);
        texts.push_back(text.data());
    }
    return texts;
}

// A tab strip: the list items are the page titles; a click selects one. Titles that do not fit in one
// row scroll: two arrows at the right end show the titles before or after, and a newly selected title
// is brought among those shown.
class FltkTabStrip : public Fl_Widget {
public:
    FltkTabStrip(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}

    void draw() override
    {
        WindowHandle dialog = DialogOf(this);
        int id = ItemIdOf(user_data());
        std::vector<std::string> titles = GetListTexts(dialog, id);
        int selected = GetDialogListSelection(dialog, id);
        fl_font(FL_HELVETICA, kFltkFontSize);
        if (first_ >= static_cast<int>(titles.size())) first_ = 0;
        if (selected != shownSelection_) ShowSelected(titles, selected);
        shownSelection_ = selected;
        draw_box(FL_FLAT_BOX, x(), y(), w(), h(), FL_BACKGROUND_COLOR);
        const int right = TitlesRight(titles);
        fl_push_clip(x(), y(), right - x(), h());
        for (size_t i = static_cast<size_t>(first_); i < titles.size(); ++i) {
            int left = TabLeft(titles, i);
            if (left >= right) break;
            int width = TabWidth(titles[i]);
            draw_box(static_cast<int>(i) == selected ? FL_UP_BOX : FL_THIN_UP_BOX, left, y(), width, TabHeight(),
                     static_cast<int>(i) == selected ? FL_WHITE : FL_BACKGROUND_COLOR);
            fl_color(FL_FOREGROUND_COLOR);
            fl_draw(titles[i].c_str(), left, y(), width, TabHeight(), FL_ALIGN_CENTER, nullptr, 0);
        }
        fl_pop_clip();
        if (!Overflows(titles)) return;
        for (int k = 0; k < 2; ++k) {
            const int left = x() + w() - (2 - k) * kArrowWidth;
            const int enabled = k == 0 ? first_ > 0 : !LastShown(titles);
            draw_box(FL_THIN_UP_BOX, left, y(), kArrowWidth, TabHeight(), FL_BACKGROUND_COLOR);
            fl_color(enabled ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
            fl_draw(k == 0 ? "@<" : "@>", left + 3, y() + 4, kArrowWidth - 6, TabHeight() - 8, FL_ALIGN_CENTER, nullptr,
                    1);
        }
    }

    int handle(int event) override
    {
        if (event != FL_PUSH || Fl::event_y() > y() + TabHeight()) return 0;
        WindowHandle dialog = DialogOf(this);
        int id = ItemIdOf(user_data());
        std::vector<std::string> titles = GetListTexts(dialog, id);
        fl_font(FL_HELVETICA, kFltkFontSize);
        if (Overflows(titles) && Fl::event_x() >= x() + w() - 2 * kArrowWidth) {
            if (Fl::event_x() < x() + w() - kArrowWidth) {
                if (first_ > 0) --first_;
            } else if (!LastShown(titles)) {
                ++first_;
            }
            redraw();
            return 1;
        }
        const int right = TitlesRight(titles);
        for (size_t i = static_cast<size_t>(first_); i < titles.size(); ++i) {
            int left = TabLeft(titles, i);
            if (left >= right) break;
            if (Fl::event_x() >= left && Fl::event_x() < left + TabWidth(titles[i]) && Fl::event_x() < right) {
                SelectDialogListItem(dialog, id, static_cast<int>(i));
                return 1;
            }
        }
        return 1;
    }

private:
    static constexpr int kArrowWidth = 18;

    int TabHeight() const { return kFltkFontSize + 10; }
    static int TabWidth(const std::string& title) { return static_cast<int>(fl_width(title.c_str())) + 16; }
    int TabLeft(const std::vector<std::string>& titles, size_t index) const
    {
        int left = x();
        for (size_t i = static_cast<size_t>(first_); i < index; ++i) left += TabWidth(titles[i]);
        return left;
    }
    int Overflows(const std::vector<std::string>& titles) const
    {
        int width = 0;
        for (const std::string& title : titles) width += TabWidth(title);
        return width > w();
    }
    // The right end of the titles' room: before the arrows when there are arrows.
    int TitlesRight(const std::vector<std::string>& titles) const
    {
        return x() + w() - (Overflows(titles) ? 2 * kArrowWidth : 0);
    }
    // 1 when the last title is shown whole.
    int LastShown(const std::vector<std::string>& titles) const
    {
        return titles.empty() || TabLeft(titles, titles.size() - 1) + TabWidth(titles.back()) <= TitlesRight(titles);
    }
    // Scrolls so that the selected title is shown whole.
    void ShowSelected(const std::vector<std::string>& titles, int selected)
    {
        if (selected < 0 || selected >= static_cast<int>(titles.size())) return;
        if (selected < first_) first_ = selected;
        const size_t index = static_cast<size_t>(selected);
        while (first_ < selected && TabLeft(titles, index) + TabWidth(titles[index]) > TitlesRight(titles)) ++first_;
    }

    int first_ = 0;            // the first title shown
    int shownSelection_ = -1;  // the selection when last drawn
};

Fl_Widget* CreateEdit(const DialogItemTemplate& item, int x, int y, int w, int h)
{
    Fl_Input* edit = nullptr;
    if ((item.style & DIALOG_ITEM_MULTILINE) != 0)
        edit = new FltkEdit<Fl_Multiline_Input>(x, y, w, h);
    else if ((item.style & DIALOG_ITEM_NUMBER) != 0)
        edit = new FltkNumberEdit(x, y, w, h);
    else
        edit = new FltkEdit<Fl_Input>(x, y, w, h);
    edit->when(FL_WHEN_CHANGED);
    edit->callback(EditCallback);
    if ((item.style & DIALOG_ITEM_READ_ONLY) != 0) edit->readonly(1);
    return edit;
}

Fl_Widget* CreateControl(const DialogItemTemplate& item)
{
    int x = item.rect.left, y = item.rect.top;
    int w = item.rect.right - item.rect.left, h = item.rect.bottom - item.rect.top;
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    Fl_Widget* widget = nullptr;
    switch (item.kind) {
    case DIALOG_ITEM_BUTTON:
        widget = new Fl_Button(x, y, w, h);
        widget->callback(ButtonCallback);
        break;
    case DIALOG_ITEM_DEFAULT_BUTTON:
        widget = new Fl_Return_Button(x, y, w, h);
        widget->callback(ButtonCallback);
        break;
    case DIALOG_ITEM_CHECKBOX:
        widget = new Fl_Check_Button(x, y, w, h);
        widget->callback(ButtonCallback);
        break;
    case DIALOG_ITEM_RADIO:
        widget = new Fl_Round_Button(x, y, w, h);
        widget->callback(ButtonCallback);
        break;
    case DIALOG_ITEM_EDIT: widget = CreateEdit(item, x, y, w, h); break;
    case DIALOG_ITEM_GROUP_BOX: widget = new FltkGroupBox(x, y, w, h); break;
    case DIALOG_ITEM_LIST_BOX: {
        Fl_Hold_Browser* list = new Fl_Hold_Browser(x, y, w, h);
        list->format_char(0);
        list->when(FL_WHEN_CHANGED | FL_WHEN_NOT_CHANGED);
        list->callback(ListCallback);
        widget = list;
        break;
    }
    case DIALOG_ITEM_COMBO_BOX: {
        Fl_Choice* combo = new Fl_Choice(x, y, w, h > 26 ? 26 : h);
        combo->callback(ComboCallback);
        widget = combo;
        break;
    }
    case DIALOG_ITEM_IMAGE: widget = new Fl_Box(FL_THIN_DOWN_FRAME, x, y, w, h, nullptr); break;
    case DIALOG_ITEM_TAB: widget = new FltkTabStrip(x, y, w, h); break;
    case DIALOG_ITEM_SLIDER: widget = new FltkSlider(x, y, w, h, (item.style & DIALOG_ITEM_VERTICAL) != 0); break;
    default:
        widget = new FltkStatic(x, y, w, h, item.style);
        widget->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        break;
    }
    widget->user_data(reinterpret_cast<void*>(static_cast<intptr_t>(item.id)));
    widget->labelsize(kFltkFontSize);
    // Controls with id -1 are never addressed: the template alone says what they show.
    int hasLabel = item.kind != DIALOG_ITEM_EDIT && item.kind != DIALOG_ITEM_LIST_BOX &&
                   item.kind != DIALOG_ITEM_COMBO_BOX && item.kind != DIALOG_ITEM_TAB &&
                   item.kind != DIALOG_ITEM_SLIDER;
    if (hasLabel && item.caption != nullptr) SetLabel(widget, item.kind, item.style, item.caption);
    if ((item.style & DIALOG_ITEM_DISABLED) != 0) widget->deactivate();
    if ((item.style & DIALOG_ITEM_HIDDEN) != 0) widget->hide();
    return widget;
}

void SyncListItems(Fl_Widget* widget, int kind, WindowHandle dialog, int id)
{
    std::vector<std::string> texts = GetListTexts(dialog, id);
    int selection = GetDialogListSelection(dialog, id);
    if (kind == DIALOG_ITEM_LIST_BOX) {
        Fl_Hold_Browser* list = static_cast<Fl_Hold_Browser*>(widget);
        int same = list->size() == static_cast<int>(texts.size());
        for (int i = 0; same && i < list->size(); ++i) same = texts[static_cast<size_t>(i)] == list->text(i + 1);
        if (!same) {
            list->clear();
            for (const std::string& text : texts) list->add(text.c_str());
        }
        if (list->value() != selection + 1) list->value(selection + 1);
    } else if (kind == DIALOG_ITEM_COMBO_BOX) {
        Fl_Choice* combo = static_cast<Fl_Choice*>(widget);
        // Items are drawn as labels, where '&' marks a mnemonic: double it to show it.
        for (std::string& text : texts) {
            for (size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 2)) text.insert(at, "&");
        }
        int same = combo->size() - 1 == static_cast<int>(texts.size());
        for (int i = 0; same && i < static_cast<int>(texts.size()); ++i)
            same = texts[static_cast<size_t>(i)] == combo->text(i);
        if (!same) {
            combo->clear();
            // add() reads '/', '&' and '_' as menu syntax; replace() takes the text as it is.
            for (size_t i = 0; i < texts.size(); ++i) combo->replace(combo->add("x"), texts[i].c_str());
        }
        if (combo->value() != selection) combo->value(selection);
    }
}

// Draws a control again. One without a box of its own (a static, group box, check box or radio
// button) draws only its text and marks: the dialog's surface under it is drawn again first, or the
// new text would stand over the old one (text drawn twice over itself turns bold).
void RedrawControl(Fl_Widget* widget)
{
    Fl_Window* window = widget->window();
    if (widget->box() == FL_NO_BOX && window != nullptr)
        window->damage(FL_DAMAGE_ALL, widget->x(), widget->y(), widget->w(), widget->h());
    else
        widget->redraw();
}

void SyncControl(WindowHandle dialog, const FltkControl& control)
{
    Fl_Widget* widget = control.widget;
    int id = control.id;
    if (id == -1) return;
    if (IsDialogItemEnabled(dialog, id))
        widget->activate();
    else
        widget->deactivate();
    if (IsDialogItemShown(dialog, id))
        widget->show();
    else
        widget->hide();
    std::string text = GetItemText(dialog, id);
    switch (control.kind) {
    case DIALOG_ITEM_EDIT: {
        Fl_Input* edit = static_cast<Fl_Input*>(widget);
        if (text != edit->value()) edit->value(text.c_str());
        break;
    }
    case DIALOG_ITEM_LIST_BOX:
    case DIALOG_ITEM_COMBO_BOX: SyncListItems(widget, control.kind, dialog, id); break;
    case DIALOG_ITEM_CHECKBOX:
    case DIALOG_ITEM_RADIO:
        static_cast<Fl_Button*>(widget)->value(IsDialogButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0);
        SetLabel(widget, control.kind, control.style, text);
        break;
    case DIALOG_ITEM_TAB:
    case DIALOG_ITEM_IMAGE:
    case DIALOG_ITEM_SLIDER: break;
    default: SetLabel(widget, control.kind, control.style, text); break;
    }
    RedrawControl(widget);
}

}  // namespace

void CreateFltkDialogControls(FltkWindowRecord* record)
{
    const DialogTemplate* t = GetUiDialogTemplate(record->window);
    if (t == nullptr || t->items == nullptr) return;
    for (int i = 0; i < t->itemCount; ++i) {
        Fl_Group::current(nullptr);
        Fl_Widget* widget = CreateControl(t->items[i]);
        record->top->add(widget);
        record->controls.push_back(FltkControl{t->items[i].id, t->items[i].kind, t->items[i].style, widget});
    }
    Fl_Group::current(nullptr);
    SyncFltkDialogItem(record, -1);
}

void SyncFltkDialogItem(FltkWindowRecord* record, int id)
{
    if (record == nullptr) return;
    // A radio button's click also clears the others of its group: show every radio button again.
    int radio = 0;
    for (const FltkControl& control : record->controls) {
        if (control.id == id && control.kind == DIALOG_ITEM_RADIO) radio = 1;
    }
    for (const FltkControl& control : record->controls) {
        if (id == -1 || control.id == id || (radio && control.kind == DIALOG_ITEM_RADIO))
            SyncControl(record->window, control);
    }
}

int IsFltkDialogControlAt(const FltkWindowRecord* record, int x, int y)
{
    for (const FltkControl& control : record->controls) {
        const Fl_Widget* widget = control.widget;
        if (!widget->visible() || x < widget->x() || y < widget->y() || x >= widget->x() + widget->w() ||
            y >= widget->y() + widget->h()) {
            continue;
        }
        if (control.kind == DIALOG_ITEM_GROUP_BOX || control.kind == DIALOG_ITEM_IMAGE) continue;
        if (control.kind == DIALOG_ITEM_STATIC && (control.style & DIALOG_ITEM_NOTIFY) == 0) continue;
        return 1;
    }
    return 0;
}
