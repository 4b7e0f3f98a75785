// The program's dialogs on a real X display, as a user meets them. DialogsUnderXvfb starts this program
// again under xvfb-run with QUMBRA_DIALOGS_UNDER_XVFB=1; the DialogsOnDisplay tests run the program
// itself there, on a copy of the demo:
// - every dialog of the menus, in Japanese and in English (with the message file), is opened and the
//   texts of its controls measured as the window draws them: no text runs into another control or out
//   of the dialog, a group's caption stands clear of the controls inside, no Cancel button says
//   "キャンセル" in English; swatches are framed, and radio buttons drawn again keep their pixels;
// - (NumberFields...) decimals typed with xdotool into the number fields reach what each dialog stores;
// - (MessageBoxes...) a message box is wide enough for the longest alarm text as its caption.
// With QUMBRA_DIALOG_PICTURES set to a folder, the layout tour also saves a picture of every dialog there.
#include <gtest/gtest.h>

#include <FL/fl_draw.H>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "platform/os/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/event_core.h"
#include "platform/ui/fltk/fltk_backend.h"
#include "platform/ui/fltk/fltk_internal.h"
#include "platform/ui/message_box.h"
#include "platform/ui/shell_services.h"
#include "platform/ui/ui_backend.h"
#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_work_edits.h"
#include "resources/menu_command_ids.h"
#include "tests/app/app_test_support.h"
#include "tests/e2e/program_watch.h"
#include "tests/png_picture.h"
#include "tests/xvfb_rerun.h"

namespace {

const char kInnerVariable[] = "QUMBRA_DIALOGS_UNDER_XVFB";

TEST(DialogsUnderXvfb, EveryDialogIsLaidOutInBothLanguages)
{
    if (IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "this is the run under Xvfb";
    if (!HasXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed";
    if (std::system("command -v import > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick is not installed";
    CheckTestsUnderXvfb(kInnerVariable, "DialogsOnDisplay.LaidOutInJapanese", 1);
    CheckTestsUnderXvfb(kInnerVariable, "DialogsOnDisplay.LaidOutInEnglish", 1);
}

// --- The inner runs ----------------------------------------------------------------------------------

const UiBackend* OpenDisplay(int silent)
{
    if (silent || !OpenFltkDisplay()) return nullptr;
    return GetFltkBackend();
}

// A folder with a copy of the demo; English adds the message file.
struct DemoFolder {
    TempFolder folder;
    explicit DemoFolder(int english)
    {
        const std::string demo = std::string(QUMBRA_SOURCE_DIR) + "/examples/";
        for (const char* name : {"qumbra.ini", "demo.ttl", "fanuc_demo.ctl", "vmc3.mtl"}) {
            EXPECT_EQ(std::system(("cp '" + demo + name + "' '" + folder.path + "/'").c_str()), 0) << name;
        }
        if (english) {
            const std::string mes = std::string(QUMBRA_SOURCE_DIR) + "/resources/qumbra5000.mes";
            EXPECT_EQ(std::system(("cp '" + mes + "' '" + folder.path + "/'").c_str()), 0);
        }
    }
};

// Runs the program with the demo's box work in folder while watch runs on its own thread, once the
// frame shows the work; the frame is closed after watch returns.
int RunProgramWatching(const std::function<void()>& watch)
{
    std::atomic<int> shown{0};
    std::thread watcher([&] {
        for (int i = 0; i < 300 && !shown; ++i) {
            SleepMs(50);
            if (RunOnUiThread([](void*) -> intptr_t { return IsProgramFrameUp() && g_WorkDefined ? 1 : 0; }, nullptr))
                shown = 1;
        }
        if (shown) watch();
        CloseProgramFrame();
    });
    const int exitCode = RunProgram("-Iqumbra.ini -D(100,80,0,0,0,-25)", SW_SHOWNORMAL, OpenDisplay);
    watcher.join();
    CloseFltkDisplay();
    EXPECT_EQ(shown.load(), 1);
    return exitCode;
}

intptr_t PostCommandOnUi(void* command)
{
    return PostUiMessage(g_MainWindow, WM_COMMAND, static_cast<uintptr_t>(*static_cast<int*>(command)), 0);
}

void PostCommand(int command) { RunOnUiThread(PostCommandOnUi, &command); }

// The shown dialog made from template id, or null.
intptr_t FindDialogOnUi(void* id)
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

WindowHandle WaitForDialog(int id)
{
    for (int i = 0; i < 200; ++i) {
        const intptr_t dialog = RunOnUiThread(FindDialogOnUi, &id);
        if (dialog != 0) {
            RunOnUiThread([](void*) -> intptr_t { SyncFltkDisplay(); return 0; }, nullptr);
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

ScreenRect LocateDialog(WindowHandle dialog)
{
    struct Call {
        WindowHandle dialog;
        ScreenRect rect;
    } call = {dialog, {}};
    RunOnUiThread([](void* context) -> intptr_t {
        Call* c = static_cast<Call*>(context);
        UiRect client{};
        GetUiClientRect(c->dialog, &client);
        c->rect.w = client.right - client.left;
        c->rect.h = client.bottom - client.top;
        return GetFltkClientOrigin(c->dialog, &c->rect.x, &c->rect.y);
    }, &call);
    return call.rect;
}

int SaveScreenPart(const ScreenRect& r, const std::string& path)
{
    const std::string command = "import -window root -crop " + std::to_string(r.w) + "x" + std::to_string(r.h) + "+" +
                                std::to_string(r.x) + "+" + std::to_string(r.y) + " '" + path + "' 2> /dev/null";
    return std::system(command.c_str()) == 0;
}

// --- The layout check --------------------------------------------------------------------------------

// The part of a dialog one control draws in: its frame, or where its text stands.
struct Ink {
    UiRect rect;
    std::string what;
};

std::string Describe(int id, const char* text) { return std::to_string(id) + " \"" + (text != nullptr ? text : "") + "\""; }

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
                if (control.id != -1 && GetDialogItemColour(dialog, control.id, &colour)) inks.push_back({r, Describe(control.id, "swatch")});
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
        default:
            inks.push_back({r, Describe(control.id, hasText ? label : "control")});
            break;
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
        if (GetDialogItemText(call->dialog, IDCANCEL, text, sizeof text) > 0 && std::string(text).find("キャンセル") != std::string::npos)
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

// A small closed box, 10 mm a side, as an STL file.
void WriteCubeStl(const std::string& path)
{
    static const int kFaces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                      {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    static const double kCorners[8][3] = {{0, 0, 0},   {10, 0, 0},  {10, 10, 0},  {0, 10, 0},
                                          {0, 0, 10},  {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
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

// Radio buttons drawn again keep their pixels: the checked first radio button of the cutting check
// settings is clicked again and again, and each click shows the whole group again.
void CheckRadioRedraw(WindowHandle dialog, const std::string& folder)
{
    const ScreenRect where = LocateDialog(dialog);
    const std::string before = folder + "/radios_before.png", after = folder + "/radios_after.png";
    ASSERT_TRUE(SaveScreenPart(where, before));
    RunOnUiThread([](void* context) -> intptr_t {
        WindowHandle d = static_cast<WindowHandle>(context);
        const int checked = IsDialogButtonChecked(d, 1338) == BST_CHECKED ? 1338 : 1339;
        for (int i = 0; i < 6; ++i) {
            ClickDialogItem(d, checked);
            SyncFltkDisplay();
        }
        return 0;
    }, dialog);
    ASSERT_TRUE(SaveScreenPart(where, after));
    Picture first, second;
    ASSERT_EQ(ReadPng(before, &first), 1);
    ASSERT_EQ(ReadPng(after, &second), 1);
    EXPECT_EQ(CountDifferingPixels(first, second), 0) << "radio buttons drawn again changed their pixels";
    std::remove(before.c_str());
    std::remove(after.c_str());
}

// Every colour swatch of the colour settings stands out of the dialog by its frame, whatever its colour
// (pen 3's grey is the dialog's own): its top-left edge or its bottom-right edge differs from its middle.
void CheckSwatchFrames(WindowHandle dialog, const std::string& folder)
{
    const std::string path = folder + "/swatches.png";
    ASSERT_TRUE(SaveScreenPart(LocateDialog(dialog), path));
    Picture picture;
    ASSERT_EQ(ReadPng(path, &picture), 1);
    std::remove(path.c_str());
    struct Swatches {
        WindowHandle dialog;
        std::vector<UiRect> rects;
    } swatches = {dialog, {}};
    RunOnUiThread([](void* context) -> intptr_t {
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
    }, &swatches);
    ASSERT_GT(swatches.rects.size(), 20u);
    auto same = [](const unsigned char* p, const unsigned char* q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; };
    for (const UiRect& r : swatches.rects) {
        const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
        const unsigned char* middle = picture.At(midX, midY);
        EXPECT_FALSE(same(picture.At(r.left, midY), middle) && same(picture.At(midX, r.bottom - 1), middle))
            << "swatch at " << RectText(r) << " has no frame";
    }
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
                for (int i = 0; i < 200 && std::system(("test -s '" + saved + "'").c_str()) != 0; ++i) SleepMs(25);
                continue;
            }
            WindowHandle dialog = WaitForDialog(stop.templateId);
            if (dialog == nullptr) {
                faults.push_back("dialog " + std::to_string(stop.templateId) + " did not open");
                continue;
            }
            LayoutCall call = {dialog, english, {}};
            RunOnUiThread(CheckLayoutOnUi, &call);
            for (const std::string& fault : call.faults) faults.push_back(std::to_string(stop.templateId) + ": " + fault);
            if (picturesFolder != nullptr) {
                SaveScreenPart(LocateDialog(dialog), std::string(picturesFolder) + (english ? "/en_" : "/ja_") +
                                                         std::to_string(stop.templateId) + ".png");
            }
            if (stop.templateId == 272) CheckRadioRedraw(dialog, demo.folder.path);
            if (stop.templateId == 218) CheckSwatchFrames(dialog, demo.folder.path);
            if (stop.modeless) PostCommand(stop.command);
            else RunOnUiThread(CloseDialogOnUi, dialog);
            for (int i = 0; i < 100 && RunOnUiThread(FindDialogOnUi, const_cast<int*>(&stop.templateId)) != 0; ++i) SleepMs(20);
        }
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
