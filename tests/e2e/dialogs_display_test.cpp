// The program's dialogs on a real X display, as a user meets them. DialogsUnderXvfb starts this program
// again under xvfb-run with QUMBRA_DIALOGS_UNDER_XVFB=1; the DialogsOnDisplay tests run the program
// itself there, on a copy of the demo, once in Japanese and once in English (with the message file).
// Every dialog of the menus and panels is opened and the texts of its controls measured as the window
// draws them: no text runs into another control or out of the dialog, a group's caption stands clear of
// the controls inside, no Cancel button says "キャンセル" in English. On the way, swatches show their
// frames, radio buttons drawn again keep their pixels, the offset table's last tab is reached by its
// arrows, and message boxes are checked: the box of the widest alarm text is wide enough for it as its
// caption, and a caption too wide for any title bar is written at the head of the text.
// With QUMBRA_DIALOG_PICTURES set to a folder, the tour also saves a picture of every dialog and box there.
#include <gtest/gtest.h>

#include <FL/fl_draw.H>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "machine_setup/machine/modal_values.h"
#include "nc/interpreter_state.h"
#include "platform/os/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/fltk/fltk_internal.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_backend.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_tables.h"
#include "resources/dialog_ids_work_edits.h"
#include "resources/menu_command_ids.h"
#include "simulation/checks/alarms.h"
#include "simulation/run_state.h"
#include "tests/app/app_test_support.h"
#include "tests/e2e/dialog_watch.h"
#include "tests/e2e/program_watch.h"
#include "tests/png_picture.h"
#include "tests/xvfb_rerun.h"

namespace {

const char kInnerVariable[] = "QUMBRA_DIALOGS_UNDER_XVFB";

TEST(DialogsUnderXvfb, EveryDialogIsLaidOutInBothLanguages)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"import"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "DialogsOnDisplay.LaidOutInJapanese", 1);
    CheckTestsUnderXvfb(kInnerVariable, "DialogsOnDisplay.LaidOutInEnglish", 1);
}

// --- The inner runs ----------------------------------------------------------------------------------

// --- The layout check --------------------------------------------------------------------------------

// The part of a dialog one control draws in: its frame, or where its text stands.
struct Ink {
    UiRect rect;
    std::string what;
};

std::string Describe(int id, const char* text)
{
    return std::to_string(id) + " \"" + (text != nullptr ? text : "") + "\"";
}

// The size of a widget's label as FLTK draws it: in its font, "&" a mnemonic mark where the widget
// takes it so, wrapped at width when width is above 0.
void MeasureLabel(const Fl_Widget* widget, int shortcuts, int width, int* w, int* h)
{
    fl_font(widget->labelfont(), widget->labelsize());
    const char saved = fl_draw_shortcut;
    fl_draw_shortcut = shortcuts ? 1 : 0;
    *w = width;
    *h = 0;
    fl_measure(widget->label(), *w, *h, 0);
    fl_draw_shortcut = saved;
}

// What each shown control of dialog covers, measured on the widgets that show it as the backend draws
// them: a static's text from 3 pixels in, wrapped at its width; a check box's or radio button's text
// after its 17-pixel mark; a group's caption on its top edge, 6 pixels in; any other control its
// rectangle. Texts wider than their button are noted in faults.
std::vector<Ink> InksOf(WindowHandle dialog, std::vector<std::string>* faults)
{
    std::vector<Ink> inks;
    const FltkWindowRecord* record = GetFltkRecord(dialog);
    for (size_t i = 0; record != nullptr && i < record->controls.size(); ++i) {
        const FltkControl& control = record->controls[i];
        const Fl_Widget* widget = control.widget;
        if (!widget->visible()) continue;
        const char* label = widget->label();
        const int hasText = label != nullptr && label[0] != '\0';
        UiRect r = {widget->x(), widget->y(), widget->x() + widget->w(), widget->y() + widget->h()};
        int w = 0, h = 0;
        switch (control.kind) {
        case DIALOG_ITEM_STATIC: {
            unsigned colour = 0;
            if (!hasText) {
                if (control.id != -1 && GetDialogItemColour(dialog, control.id, &colour))
                    inks.push_back({r, Describe(control.id, "swatch")});
                continue;
            }
            MeasureLabel(widget, (control.style & DIALOG_ITEM_NO_PREFIX) == 0, widget->w() - 6, &w, &h);
            inks.push_back({UiRect{r.left + 3, r.top, r.left + 3 + w, r.top + h}, Describe(control.id, label)});
            break;
        }
        case DIALOG_ITEM_CHECKBOX:
        case DIALOG_ITEM_RADIO:
            if (hasText) MeasureLabel(widget, 1, 0, &w, &h);
            inks.push_back({UiRect{r.left, r.top, r.left + 17 + w, r.bottom}, Describe(control.id, label)});
            break;
        case DIALOG_ITEM_GROUP_BOX:
            if (hasText) {
                MeasureLabel(widget, 1, 0, &w, &h);
                inks.push_back({UiRect{r.left + 6, r.top, r.left + 10 + w, r.top + h}, Describe(control.id, label)});
            }
            break;
        case DIALOG_ITEM_BUTTON:
        case DIALOG_ITEM_DEFAULT_BUTTON: {
            if (hasText) MeasureLabel(widget, 1, 0, &w, &h);
            const int room = widget->w() - 6 - (control.kind == DIALOG_ITEM_DEFAULT_BUTTON ? widget->h() : 0);
            if (w > room) faults->push_back(Describe(control.id, label) + " is wider than its button");
            inks.push_back({r, Describe(control.id, label)});
            break;
        }
        default: inks.push_back({r, Describe(control.id, hasText ? label : "control")}); break;
        }
    }
    return inks;
}

// 1 when a and b overlap or stand side by side with less than 2 pixels between them (a text that ends
// where the next control begins reads as one with it).
int Crowd(const UiRect& a, const UiRect& b)
{
    constexpr int kGap = 2;
    return a.left < b.right + kGap && b.left < a.right + kGap && a.top < b.bottom && b.top < a.bottom;
}

std::string RectText(const UiRect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

struct LayoutCall {
    WindowHandle dialog;
    int english;
    std::vector<std::string> faults;
};

// The faults of the open dialog's layout: texts that run into each other or out of the dialog.
intptr_t CheckLayoutOnUi(void* context)
{
    LayoutCall* call = static_cast<LayoutCall*>(context);
    const DialogTemplate* t = GetUiDialogTemplate(call->dialog);
    if (t == nullptr) return 0;
    const std::vector<Ink> inks = InksOf(call->dialog, &call->faults);
    const UiRect client = {0, 0, t->width, t->height};
    for (size_t i = 0; i < inks.size(); ++i) {
        const UiRect& r = inks[i].rect;
        if (r.left < client.left || r.top < client.top || r.right > client.right || r.bottom > client.bottom)
            call->faults.push_back(inks[i].what + " " + RectText(r) + " runs out of the dialog");
        for (size_t k = i + 1; k < inks.size(); ++k) {
            if (Crowd(r, inks[k].rect))
                call->faults.push_back(inks[i].what + " " + RectText(r) + " overlaps " + inks[k].what + " " +
                                       RectText(inks[k].rect));
        }
    }
    if (call->english) {
        char text[256] = "";
        if (GetDialogItemText(call->dialog, IDCANCEL, text, sizeof text) > 0 &&
            std::string(text).find("キャンセル") != std::string::npos)
            call->faults.push_back("Cancel button says " + std::string(text));
    }
    return 1;
}

intptr_t CloseDialogOnUi(void* dialog)
{
    WindowHandle d = static_cast<WindowHandle>(dialog);
    if (!IsUiWindow(d)) return 0;
    return ClickDialogItem(d, GetDialogItemKind(d, IDCANCEL) >= 0 ? IDCANCEL : IDOK);
}

// The pixels of a picture that differ from another of the same size.
long CountDifferingPixels(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height) return -1;
    long differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned char* p = a.At(x, y);
            const unsigned char* q = b.At(x, y);
            differing += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
        }
    }
    return differing;
}

// One stop of the tour: a command and the template of the dialog it opens. A modeless window (a panel)
// closes by its command again; a file the command asks for is preset; a stop without a dialog (0) saves
// that file for the next stop.
struct TourStop {
    int command;
    int templateId;
    int modeless;
    const char* presetFile;
};

const TourStop kTour[] = {
    {IDM_DEFINE_WORK_BY_TWO_POINTS, 148, 0, nullptr},
    {IDM_DEFINE_WORK_FROM_ORIGIN, 286, 0, nullptr},
    {IDM_DEFINE_CYLINDER_WORK, 278, 0, nullptr},
    {IDM_WORK_PITCH, 139, 0, nullptr},
    {IDM_DELETE_DISABLE_ENABLE_WORK, 281, 0, nullptr},
    {IDM_OFFSET_WORK, 201, 0, nullptr},
    {IDM_ROTATE_WORK, 280, 0, nullptr},
    {IDM_MOVE_WORK, 224, 0, nullptr},
    {IDM_XYZ_VALUE_CUT, 216, 0, nullptr},
    {IDM_STRIP_PEN_COLOUR, 219, 0, nullptr},
    {IDM_DIFFERENCE_PAINTING, 271, 0, nullptr},
    {IDM_LOAD_WORK, 282, 0, "part.stl"},
    {IDM_SAVE_WORK, 0, 0, "work.DMF"},
    {IDM_LOAD_WORK, 288, 0, "work.DMF"},
    {IDM_OPTIONAL_BLOCK_SKIP, 236, 0, nullptr},
    {IDM_RADIUS_OFFSETS, 234, 0, nullptr},
    {IDM_WORK_COORDINATE_SYSTEMS, 263, 0, nullptr},
    {IDM_CONTROL_POINT, 155, 0, nullptr},
    {IDM_CUTTING_CHECK_SETTINGS, 272, 0, nullptr},
    {IDM_MOVIE_SETTINGS, 284, 0, nullptr},
    {IDM_MACHINE_CHECK_SETTINGS, 287, 0, nullptr},
    {IDM_STARTUP_STATE, 207, 0, nullptr},
    {IDM_DISPLAY_VISIBILITY, 279, 0, nullptr},
    {IDM_COLOURS, 218, 0, nullptr},
    {IDM_VERSION_INFO, 103, 0, nullptr},
    {IDM_TOOL_PANEL, 214, 1, nullptr},
    {IDM_COMMAND_MENU, 226, 1, nullptr},
};

// Waits until the dialog's drawing has reached the screen and gives that picture: two pictures in a
// row are the same and show more than one colour (a window the server has mapped but nobody drew yet
// is plain). `path` is the file the pictures pass through; it is removed.
void WaitForDialogDrawn(WindowHandle dialog, const std::string& path, Picture* picture)
{
    Picture again;
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, kDrawnGuard) << "the dialog never reached the screen drawn";
        RunOnUiThread(
            [](void*) -> intptr_t {
                SyncFltkDisplay();
                return 0;
            },
            nullptr);
        ASSERT_TRUE(SaveScreenPart(LocateDialog(dialog), path));
        ASSERT_EQ(ReadPng(path, &again), 1);
        Picture plain = again;
        for (size_t k = 0; k + 2 < plain.rgb.size(); k += 3)
            std::copy(again.rgb.begin(), again.rgb.begin() + 3, plain.rgb.begin() + long(k));
        const int drawn =
            again.width > 0 && CountDifferingPixels(again, *picture) == 0 && CountDifferingPixels(again, plain) > 0;
        *picture = again;
        if (drawn) break;
        SleepMs(50);
    }
    std::remove(path.c_str());
}

// Radio buttons drawn again keep their pixels: the checked first radio button of the cutting check
// settings is clicked again and again, and each click shows the whole group again.
void CheckRadioRedraw(WindowHandle dialog, const std::string& folder)
{
    const std::string after = folder + "/radios_after.png";
    // The first picture once the dialog is drawn: one taken before could show it half drawn.
    Picture first, second;
    WaitForDialogDrawn(dialog, folder + "/radios_before.png", &first);
    if (::testing::Test::HasFatalFailure()) return;
    RunOnUiThread(
        [](void* context) -> intptr_t {
            WindowHandle d = static_cast<WindowHandle>(context);
            const int checked = IsDialogButtonChecked(d, 1338) == BST_CHECKED ? 1338 : 1339;
            for (int i = 0; i < 6; ++i) {
                ClickDialogItem(d, checked);
                SyncFltkDisplay();
            }
            return 0;
        },
        dialog);
    ASSERT_TRUE(SaveScreenPart(LocateDialog(dialog), after));
    ASSERT_EQ(ReadPng(after, &second), 1);
    EXPECT_EQ(CountDifferingPixels(first, second), 0) << "radio buttons drawn again changed their pixels";
    std::remove(after.c_str());
}

// Every colour swatch of the colour settings stands out of the dialog by its frame, whatever its colour
// (pen 3's grey is the dialog's own): its top-left edge or its bottom-right edge differs from its middle,
// in the picture of the dialog once drawn.
void CheckSwatchFrames(WindowHandle dialog, const std::string& folder)
{
    Picture picture;
    WaitForDialogDrawn(dialog, folder + "/swatches.png", &picture);
    if (::testing::Test::HasFatalFailure()) return;
    struct Swatches {
        WindowHandle dialog;
        std::vector<UiRect> rects;
    } swatches = {dialog, {}};
    RunOnUiThread(
        [](void* context) -> intptr_t {
            Swatches* s = static_cast<Swatches*>(context);
            const DialogTemplate* t = GetUiDialogTemplate(s->dialog);
            for (int i = 0; t != nullptr && i < t->itemCount; ++i) {
                unsigned colour = 0;
                const DialogItemTemplate& item = t->items[i];
                if (item.kind == DIALOG_ITEM_STATIC && IsDialogItemShown(s->dialog, item.id) &&
                    GetDialogItemColour(s->dialog, item.id, &colour))
                    s->rects.push_back(item.rect);
            }
            return 0;
        },
        &swatches);
    ASSERT_GT(swatches.rects.size(), 20u);
    auto same = [](const unsigned char* p, const unsigned char* q) {
        return p[0] == q[0] && p[1] == q[1] && p[2] == q[2];
    };
    for (const UiRect& r : swatches.rects) {
        const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
        const unsigned char* middle = picture.At(midX, midY);
        EXPECT_FALSE(same(picture.At(r.left, midY), middle) && same(picture.At(midX, r.bottom - 1), middle))
            << "swatch at " << RectText(r) << " has no frame";
    }
}

// The offset table's 50 pages do not fit in one row of tabs: the right arrow scrolls them until the
// last, "981", can be clicked, and its page shows D981.
void CheckTabScrolling(WindowHandle dialog, std::vector<std::string>* faults)
{
    OnUiThread([&] {
        const DialogTemplate* t = GetUiDialogTemplate(dialog);
        UiRect strip{};
        for (int i = 0; t != nullptr && i < t->itemCount; ++i) {
            if (t->items[i].kind == DIALOG_ITEM_TAB) strip = t->items[i].rect;
        }
        for (int i = 0; i < 60; ++i) SimulateFltkClick(dialog, strip.right - 9, strip.top + 8);
        // The last tab is the first one met from the arrows leftwards.
        for (int x = strip.right - 37; x > strip.left && GetDialogListSelection(dialog, IDC_TABLE_TABS) == 0; x -= 4)
            SimulateFltkClick(dialog, x, strip.top + 8);
        SyncFltkDisplay();
        char label[32] = "";
        GetDialogItemText(dialog, IDC_OFFSET_LABEL_0 + 1, label, sizeof label);
        if (GetDialogListSelection(dialog, IDC_TABLE_TABS) != 49 || std::string(label) != "D981")
            faults->push_back("the last tab of the offset table shows page " +
                              std::to_string(GetDialogListSelection(dialog, IDC_TABLE_TABS)) + " with " + label);
    });
}

// --- Message boxes ------------------------------------------------------------------------------------

// The open message box (a dialog of no program template), or null.
intptr_t FindMessageBoxOnUi(void*)
{
    WindowHandle windows[128];
    const int count = ListUiWindows(windows, 128);
    for (int i = 0; i < count && i < 128; ++i) {
        if (GetUiDialogTemplate(windows[i]) != nullptr && GetDialogTemplateId(windows[i]) < 0 &&
            IsUiWindowVisible(windows[i]))
            return reinterpret_cast<intptr_t>(windows[i]);
    }
    return 0;
}

// What an open box shows: its width, the text of its body and its Cancel button's word.
struct ShownBox {
    int width = 0;
    std::string body;
    std::string cancel;
};

// Shows a box on a thread of its own (as the simulation thread does), reads it (saving its picture as
// picture, unless that is empty), and answers OK.
ShownBox ShowAndReadBox(const std::function<void()>& show, const std::string& picture)
{
    std::thread asker(show);
    intptr_t box = 0;
    test_waits::WaitUntil([&] { return (box = RunOnUiThread(FindMessageBoxOnUi, nullptr)) != 0; }, 10);
    if (box != 0 && !picture.empty()) {
        OnUiThread([] { SyncFltkDisplay(); });
        SaveScreenPart(LocateDialog(reinterpret_cast<WindowHandle>(box)), picture);
    }
    ShownBox shown;
    struct Read {
        WindowHandle box;
        ShownBox* shown;
    } read = {reinterpret_cast<WindowHandle>(box), &shown};
    RunOnUiThread(
        [](void* context) -> intptr_t {
            Read* r = static_cast<Read*>(context);
            if (r->box == nullptr) return 0;
            UiRect client{};
            GetUiClientRect(r->box, &client);
            r->shown->width = client.right - client.left;
            const DialogTemplate* t = GetUiDialogTemplate(r->box);
            for (int i = 0; t != nullptr && i < t->itemCount; ++i) {
                if (t->items[i].kind == DIALOG_ITEM_STATIC && t->items[i].caption != nullptr)
                    r->shown->body = t->items[i].caption;
                if (t->items[i].id == IDCANCEL && t->items[i].caption != nullptr)
                    r->shown->cancel = t->items[i].caption;
            }
            return ClickDialogItem(r->box, IDOK);
        },
        &read);
    asker.join();
    EXPECT_NE(box, 0) << "no message box came up";
    return shown;
}

// The width of a title in a title bar's font, taken as bold a size above the dialogs'.
int TitleWidth(const std::string& title)
{
    int width = 0;
    OnUiThread([&] {
        fl_font(FL_HELVETICA_BOLD, kFltkFontSize + 1);
        width = static_cast<int>(fl_width(title.c_str()));
    });
    return width;
}

// The widest alarm text of the interface's language: every text of the catalogue, and in Japanese the
// texts of a mounted set's tool change (alarm 5's is the longest of those).
std::string WidestAlarmText(int english, int* code, int* toolChange)
{
    std::string widest;
    for (int c = 1; c < 400; ++c) {
        char en[ALARM_TEXT_SIZE], ja[ALARM_TEXT_SIZE];
        if (!FormatAlarmTexts(c, en, ja)) continue;
        const std::string text = english ? en : ja;
        if (TitleWidth(text) > TitleWidth(widest)) widest = text, *code = c;
    }
    *toolChange = 0;
    char change[ALARM_TEXT_SIZE];
    std::snprintf(change, sizeof change, "工具交換(T00→T%02d)中にT%02dの工具側テーパー部が干渉しました",
                  g_SpindleToolNumber, g_SpindleToolNumber);
    if (!english && TitleWidth(change) > TitleWidth(widest)) widest = change, *code = 5, *toolChange = 1;
    return widest;
}

// The box of the widest alarm is wide enough for its caption beside the window manager's icon and
// buttons, and writes the caption above the path where no window manager draws a title bar; a caption
// wider than the screen is written whole at the head of the text, and a long path without blanks is
// broken so that the box stays on the screen; in English its Cancel button says CANCEL, as the
// dialogs' do.
void CheckMessageBoxes(int english, std::vector<std::string>* faults)
{
    // Lines break at blanks, which they then leave out: the texts are compared without blanks.
    auto solid = [](std::string text) {
        std::string kept;
        for (char c : text) {
            if (c != '\n' && c != ' ') kept += c;
        }
        return kept;
    };
    const char* folder = std::getenv("QUMBRA_DIALOG_PICTURES");
    const std::string pictures = folder != nullptr ? std::string(folder) + (english ? "/en_box_" : "/ja_box_") : "";
    int code = 0, toolChange = 0;
    const std::string caption = WidestAlarmText(english, &code, &toolChange);
    const std::string path = "/home/user/programs/finishing/op20_finish.nc";
    OnUiThread([&] {
        g_ToolChangeInProgress = toolChange;
        g_PreviousTool = 0;
    });
    ShownBox alarm = ShowAndReadBox([&] { ShowAlarm(g_MainWindow, 0, path.c_str(), code); },
                                    pictures.empty() ? "" : pictures + "alarm.png");
    OnUiThread([] { g_ToolChangeInProgress = 0; });
    ShownMessageBox shown{};
    GetShownMessageBox(CountShownMessageBoxes() - 1, &shown);
    std::string title = shown.caption;
    while (!title.empty() && title.back() == '\n') title.pop_back();
    if (title != caption)
        faults->push_back("alarm " + std::to_string(code) + " showed \"" + title + "\", not \"" + caption + "\"");
    if (alarm.width < TitleWidth(caption) + 100)
        faults->push_back("the box of \"" + caption + "\" is " + std::to_string(alarm.width) +
                          " pixels wide for a caption of " + std::to_string(TitleWidth(caption)));
    int windowManager = 0;
    OnUiThread([&] { windowManager = IsFltkWindowManagerRunning(); });
    if (windowManager ? alarm.body != path : solid(alarm.body) != solid(caption) + solid(path))
        faults->push_back("the alarm's box says \"" + alarm.body + "\"");

    std::string longCaption;
    while (TitleWidth(longCaption) < 1200) longCaption += caption + " ";
    const std::string longPath = "/tmp/" + std::string(300, 'x') + ".nc";
    ShownBox wide = ShowAndReadBox(
        [&] { ShowUiMessageBox(g_MainWindow, longPath.c_str(), longCaption.c_str(), MB_OKCANCEL | MB_TOPMOST); },
        pictures.empty() ? "" : pictures + "long.png");
    const std::string body = solid(wide.body);
    if (english && wide.cancel != "&CANCEL") faults->push_back("the box's Cancel button says " + wide.cancel);
    if (wide.width > 1024)
        faults->push_back("a box of a long caption is " + std::to_string(wide.width) + " pixels wide");
    if (body.find(solid(longCaption)) == std::string::npos || body.find(longPath) == std::string::npos)
        faults->push_back("the box of a long caption does not show it whole: \"" + wide.body + "\"");
}

void TourEveryDialog(int english)
{
    DemoFolder demo(english);
    WriteCubeStl(demo.folder.File("part.stl"));
    InFolder inside(demo.folder.path);
    const char* picturesFolder = std::getenv("QUMBRA_DIALOG_PICTURES");
    std::vector<std::string> faults;
    const int exitCode = RunProgramWatching([&] {
        for (const TourStop& stop : kTour) {
            if (stop.presetFile != nullptr) PresetFileDialogAnswer(1, demo.folder.File(stop.presetFile).c_str(), 1, 0);
            PostCommand(stop.command);
            if (stop.templateId == 0) {
                const std::string saved = demo.folder.File(stop.presetFile);
                for (int i = 0; i < kDialogGuard && std::system(("test -s '" + saved + "'").c_str()) != 0; ++i)
                    SleepMs(25);
                continue;
            }
            WindowHandle dialog = WaitForDialog(stop.templateId);
            if (dialog == nullptr) {
                faults.push_back("dialog " + std::to_string(stop.templateId) + " did not open");
                continue;
            }
            LayoutCall call = {dialog, english, {}};
            RunOnUiThread(CheckLayoutOnUi, &call);
            for (const std::string& fault : call.faults)
                faults.push_back(std::to_string(stop.templateId) + ": " + fault);
            if (picturesFolder != nullptr) {
                SaveScreenPart(LocateDialog(dialog), std::string(picturesFolder) + (english ? "/en_" : "/ja_") +
                                                         std::to_string(stop.templateId) + ".png");
            }
            if (stop.templateId == 272) CheckRadioRedraw(dialog, demo.folder.path);
            if (stop.templateId == 218) CheckSwatchFrames(dialog, demo.folder.path);
            if (stop.templateId == 234) CheckTabScrolling(dialog, &faults);
            if (stop.modeless)
                PostCommand(stop.command);
            else
                RunOnUiThread(CloseDialogOnUi, dialog);
            for (int i = 0; i < kDialogGuard && RunOnUiThread(FindDialogOnUi, const_cast<int*>(&stop.templateId)) != 0;
                 ++i)
                SleepMs(25);
        }
        CheckMessageBoxes(english, &faults);
    });
    EXPECT_EQ(exitCode, 0);
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

TEST(DialogsOnDisplay, LaidOutInJapanese)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (DialogsUnderXvfb starts it)";
    TourEveryDialog(0);
}

TEST(DialogsOnDisplay, LaidOutInEnglish)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (DialogsUnderXvfb starts it)";
    TourEveryDialog(1);
}

}  // namespace
