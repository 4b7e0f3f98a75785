// Message boxes (dialogs of the event core made from a template built for the text) and the colour
// chooser. Every wait runs the core's loop, so sends, posts, timers and paints are served while a box is
// open.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <cstring>
#include <string>
#include <vector>
#include "platform/ui/dialog.h"
#include "platform/ui/fltk/fltk_internal.h"
#include "platform/ui/message_box.h"

namespace {

constexpr int kBoxTemplateId = -32770;  // never a program template, so no preset answers it

// The buttons of each message-box type (MB_OK .. MB_RETRYCANCEL).
const int kBoxButtons[6][3] = {
    {IDOK, 0, 0},     {IDOK, IDCANCEL, 0},    {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
    {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0},
};

struct BoxState {
    int buttons[3];
    int count;
};

// The box's answers are the ids of its buttons, read back from its template.
intptr_t MessageBoxProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    (void)lParam;
    if (message == WM_INITDIALOG) return 1;
    const DialogTemplate* t = GetUiDialogTemplate(dialog);
    if (message != WM_COMMAND || t == nullptr) return 0;
    int id = static_cast<int>(LowWord(wParam));
    int buttons = 0, first = 0;
    for (int i = 0; i < t->itemCount; ++i) {
        const DialogItemTemplate& item = t->items[i];
        if (item.kind != DIALOG_ITEM_BUTTON && item.kind != DIALOG_ITEM_DEFAULT_BUTTON) continue;
        if (buttons++ == 0) first = item.id;
        if (item.id == id) {
            EndUiDialog(dialog, id);
            return 1;
        }
    }
    // Escape or the close button: Cancel where there is one, OK on a box with OK alone.
    if (id == IDCANCEL && buttons == 1) EndUiDialog(dialog, first);
    return 1;
}

// A caption as a title bar shows it: one line, without the line ends some alarm texts carry.
std::string MakeOneLineCaption(const char* caption)
{
    std::string title = caption != nullptr ? caption : "";
    while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
    for (char& c : title) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return title;
}

// The width a box needs for its title bar to show title whole: the text in a title bar's bold font,
// a size above the dialogs', and room for the window manager's icon and buttons beside it.
int MeasureTitleWidth(const std::string& title)
{
    constexpr int kTitleBarRoom = 120;
    if (title.empty()) return 0;
    fl_font(FL_HELVETICA_BOLD, kFltkFontSize + 1);
    return static_cast<int>(fl_width(title.c_str()) + 0.5) + kTitleBarRoom;
}

// The widest box: the screen's work area less a margin, and never wider than a reader's line.
int GetMaximumBoxWidth()
{
    constexpr int kWidestBox = 800;
    const int screen = Fl::w() - 80;
    return screen < kWidestBox ? (screen > 300 ? screen : 300) : kWidestBox;
}

struct ChooserState {
    int* colourDone;  // the open colour chooser's end flag, or null
    int* colourAccepted;
};
ChooserState s_Chooser = {nullptr, nullptr};

struct ColourDialog {
    Fl_Color_Chooser* chooser;
    int done;
    int accepted;
};

void ColourOkCallback(Fl_Widget*, void* data)
{
    static_cast<ColourDialog*>(data)->accepted = 1;
    static_cast<ColourDialog*>(data)->done = 1;
}

void ColourCancelCallback(Fl_Widget*, void* data) { static_cast<ColourDialog*>(data)->done = 1; }

void ColourSwatchCallback(Fl_Widget* widget, void* data)
{
    uchar r = 0, g = 0, b = 0;
    Fl::get_color(widget->color(), r, g, b);
    static_cast<ColourDialog*>(data)->chooser->rgb(r / 255.0, g / 255.0, b / 255.0);
}

int IsColourDialogDone(void* context) { return static_cast<ColourDialog*>(context)->done; }

int ToByte(double value)
{
    int byte = static_cast<int>(value * 255.0 + 0.5);
    return byte < 0 ? 0 : (byte > 255 ? 255 : byte);
}

}  // namespace

std::string DoubleFltkAmpersands(const std::string& text)
{
    std::string result;
    for (char c : text) {
        result += c;
        if (c == '&') result += '&';
    }
    return result;
}

const char* GetFltkStockButtonText(int answer)
{
    int english = g_Fltk.englishButtons;
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return english ? "&CANCEL" : "キャンセル";  // in English the dialogs' own word
    case IDABORT: return english ? "&Abort" : "中止(&A)";
    case IDRETRY: return english ? "&Retry" : "再試行(&R)";
    case IDIGNORE: return english ? "&Ignore" : "無視(&I)";
    case IDYES: return english ? "&Yes" : "はい(&Y)";
    case IDNO: return english ? "&No" : "いいえ(&N)";
    default: return "";
    }
}

int RunFltkModalLoop(int (*isDone)(void* context), void* context)
{
    for (;;) {
        if (isDone(context)) return 1;
        if (RunUiLoopOnce(0xFFFFFFFFu, 1, nullptr) < 0) return 0;
    }
}

int ShowFltkMessageBox(WindowHandle owner, const char* text, const char* caption, unsigned style)
{
    unsigned type = style & MB_TYPEMASK;
    if (type > 5) type = 0;
    BoxState box = {{kBoxButtons[type][0], kBoxButtons[type][1], kBoxButtons[type][2]}, 0};
    while (box.count < 3 && box.buttons[box.count] != 0) ++box.count;
    int defaultAnswer = GetMessageBoxDefaultAnswer(style);
    constexpr int kButtonWidth = 96, kButtonHeight = 28, kMargin = 16, kBodyWidth = 460;
    const int buttonsWidth = box.count * (kButtonWidth + 8) - 8;
    // The title bar shows the caption (an alarm's text) beside the window manager's icon and buttons:
    // the box is made wide enough for it, up to what the screen holds. A caption wider than that is
    // also written at the head of the text, so that it can be read whole, and so is every caption when
    // no window manager runs: nobody draws a title bar then.
    const std::string title = MakeOneLineCaption(caption);
    const int widest = GetMaximumBoxWidth();
    const int titleWidth = MeasureTitleWidth(title);
    std::string body = text != nullptr ? text : "";
    if (!title.empty() && (titleWidth > widest || !IsFltkWindowManagerRunning()))
        body = body.empty() ? title : title + "\n\n" + body;
    // The text's lines break at 460 pixels, or at the box's width where the caption makes it wider.
    fl_font(FL_HELVETICA, kFltkFontSize);
    int textWidth = 0, textHeight = 0;
    fl_measure(BreakFltkLines(body, kBodyWidth, 0).c_str(), textWidth, textHeight, 0);
    int width = textWidth > buttonsWidth ? textWidth : buttonsWidth;
    if (titleWidth > width + 2 * kMargin) width = titleWidth - 2 * kMargin;
    if (width > widest - 2 * kMargin) width = widest - 2 * kMargin;
    const std::string shown = DoubleFltkAmpersands(BreakFltkLines(body, width, 0));
    textWidth = textHeight = 0;
    fl_measure(shown.c_str(), textWidth, textHeight, 0);
    width += 2 * kMargin;
    int height = textHeight + kButtonHeight + 3 * kMargin;
    std::vector<DialogItemTemplate> items;
    // A static draws its text 3 pixels in from its left edge, and breaks lines wider than its own width
    // less 6: two pixels more keep the lines measured here whole.
    items.push_back(DialogItemTemplate{-1, DIALOG_ITEM_STATIC,
                                       UiRect{kMargin - 3, kMargin, kMargin + textWidth + 5, kMargin + textHeight},
                                       shown.c_str(), 0});
    int left = (width - buttonsWidth) / 2;
    for (int i = 0; i < box.count; ++i) {
        int kind = box.buttons[i] == defaultAnswer ? DIALOG_ITEM_DEFAULT_BUTTON : DIALOG_ITEM_BUTTON;
        int x = left + i * (kButtonWidth + 8);
        items.push_back(DialogItemTemplate{
            box.buttons[i], kind, UiRect{x, height - kMargin - kButtonHeight, x + kButtonWidth, height - kMargin},
            GetFltkStockButtonText(box.buttons[i]), 0});
    }
    DialogTemplate boxTemplate = {
        kBoxTemplateId, title.c_str(), width, height, items.data(), static_cast<int>(items.size()), 0};
    return RunModalDialog(&boxTemplate, owner, MessageBoxProc, 0);
}

int ShowFltkColourDialog(WindowHandle owner, unsigned* colour, unsigned* customColours)
{
    (void)owner;
    Fl_Group::current(nullptr);
    // The window deletes the widgets made inside it when it goes.
    Fl_Double_Window window(330, 290, g_Fltk.englishButtons ? "Color" : "色の設定");
    ColourDialog dialog = {nullptr, 0, 0};
    dialog.chooser = new Fl_Color_Chooser(10, 10, 310, 170);
    dialog.chooser->rgb((*colour & 0xFFu) / 255.0, ((*colour >> 8) & 0xFFu) / 255.0, ((*colour >> 16) & 0xFFu) / 255.0);
    for (int i = 0; customColours != nullptr && i < 16; ++i) {
        Fl_Button* swatch = new Fl_Button(10 + (i % 8) * 39, 190 + (i / 8) * 26, 34, 22);
        swatch->color(static_cast<Fl_Color>(ToFltkColour(customColours[i])));
        swatch->box(FL_THIN_DOWN_BOX);
        swatch->callback(ColourSwatchCallback, &dialog);
    }
    Fl_Return_Button* ok = new Fl_Return_Button(130, 252, 90, 28, GetFltkStockButtonText(IDOK));
    ok->callback(ColourOkCallback, &dialog);
    Fl_Button* cancel = new Fl_Button(230, 252, 90, 28, GetFltkStockButtonText(IDCANCEL));
    cancel->callback(ColourCancelCallback, &dialog);
    window.end();
    window.callback(ColourCancelCallback, &dialog);
    window.set_modal();
    window.show();
    s_Chooser.colourDone = &dialog.done;
    s_Chooser.colourAccepted = &dialog.accepted;
    RunFltkModalLoop(IsColourDialogDone, &dialog);
    s_Chooser.colourDone = nullptr;
    s_Chooser.colourAccepted = nullptr;
    window.hide();
    if (!dialog.accepted) return 0;
    *colour = static_cast<unsigned>(ToByte(dialog.chooser->r())) |
              (static_cast<unsigned>(ToByte(dialog.chooser->g())) << 8) |
              (static_cast<unsigned>(ToByte(dialog.chooser->b())) << 16);
    return 1;
}

int AnswerFltkChooser(int accept, const char* path)
{
    if (AnswerFltkFileDialog(accept, path)) return 1;
    if (s_Chooser.colourDone != nullptr && !*s_Chooser.colourDone) {
        *s_Chooser.colourAccepted = accept ? 1 : 0;
        *s_Chooser.colourDone = 1;
        return 1;
    }
    return 0;
}
