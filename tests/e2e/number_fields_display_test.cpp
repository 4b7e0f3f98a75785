// Number fields of the program's dialogs on a real X display, typed into as a user types. The outer test
// starts this program again under xvfb-run with QUMBRA_NUMBER_FIELDS_UNDER_XVFB=1; there the program runs
// on a copy of the demo and, for every dialog with number fields (control point, work offset, move, XYZ
// cut, rotation, difference painting, D offsets, work coordinates, pitch, STL read settings, the three
// work definitions), xdotool clicks into each field and types "12.5", "-0.25", "1e-3" and "100+2.5" in
// turn: each field must then hold what was typed (the work coordinate table, which evaluates a field
// when it is left, the result). Then values are typed, and each field in turn gets a text that is no
// number read whole ("10*", an emptied field, "1.2.3", "1/0"): OK keeps the dialog open, a box names the
// text, and nothing is stored. Then OK is clicked with the values, and what the program stored is read
// back: its settings, the work it built or changed (its extents), the controller file's MEMORY lines;
// "100+2.5" is stored as 102.5 everywhere. The work offset dialog also takes a paste, with the blanks
// and line end around it, and refuses a pasted "12,5" and typed letters whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "machine_setup/controller/offset_memories.h"
#include "machine_setup/machine/machine_position.h"
#include "machine_setup/settings/work_settings.h"
#include "platform/ui/message_box.h"
#include "resources/dialog_ids_tables.h"
#include "resources/dialog_ids_work_edits.h"
#include "resources/dialog_ids_work_save_painting.h"
#include "resources/dialog_templates.h"
#include "resources/menu_command_ids.h"
#include "tests/e2e/dialog_watch.h"
#include "tests/xvfb_rerun.h"
#include "work_model/edits/xyz_cut.h"
#include "work_model/pens_paint.h"
#include "work_model/stl/stl_import_options.h"
#include "work_model/work_model.h"
#include "work_model/work_values.h"
#include "tests/test_waits.h"

namespace {

const char kInnerVariable[] = "QUMBRA_NUMBER_FIELDS_UNDER_XVFB";

TEST(NumberFieldsUnderXvfb, TypedDecimalsReachWhatEachDialogStores)
{
    const std::string skip = DisplayRunSkipReason(kInnerVariable, {"xdotool", "xclip"});
    if (!skip.empty()) GTEST_SKIP() << skip;
    CheckTestsUnderXvfb(kInnerVariable, "NumberFieldsOnDisplay.*", 1);
}

// --- The inner run -----------------------------------------------------------------------------------

// The texts typed into every field, and what the work coordinate table, which evaluates the one
// operation of a field when it is left, shows for each.
const char* const kTyped[4] = {"12.5", "-0.25", "1e-3", "100+2.5"};
const double kEvaluated[4] = {12.5, -0.25, 0.001, 102.5};
// The texts no field takes, one per field in turn: an operation without its second number, an emptied
// field, a number with two points, a division by 0.
const char* const kRefused[4] = {"10*", "", "1.2.3", "1/0"};

// A stored value read back and how near it must be: settings exactly, the work's extents within
// 0.001 mm.
struct Expect {
    double value;
    double tolerance;
};
Expect Exact(double value) { return {value, 1e-6}; }
Expect Near(double value) { return {value, 1e-3}; }

// Fields typed into together, with check boxes clicked before (to enable them) and after.
struct Phase {
    std::vector<int> clickBefore;
    std::vector<int> fields;
    std::vector<int> clickAfter;
};

struct NumberDialog {
    const char* name;
    int command;
    int templateId;
    const char* presetFile;                   // a file the command asks for first, or null
    std::function<void(WindowHandle)> setUp;  // on the UI thread once the dialog is open
    std::vector<Phase> phases;
    int evaluates;                    // 1: a field shows its evaluated text once left
    std::vector<const char*> stored;  // the texts typed before OK, field by field
    std::vector<int> clickBeforeOk;
    std::function<std::vector<double>()> readBack;  // on the UI thread once the command ended
    std::vector<Expect> expected;
};

void ClickIfEnabled(WindowHandle dialog, int id)
{
    if (IsDialogItemEnabled(dialog, id)) ClickDialogItem(dialog, id);
}

void CheckBox(WindowHandle dialog, int id, int on)
{
    if ((IsDialogButtonChecked(dialog, id) == BST_CHECKED) != (on != 0)) ClickDialogItem(dialog, id);
}

std::string FieldText(WindowHandle dialog, int id)
{
    std::string text;
    OnUiThread([&] {
        char buffer[256] = "";
        GetDialogItemText(dialog, id, buffer, sizeof buffer);
        text = buffer;
    });
    return text;
}

// The screen point in the middle of control id.
void ControlMiddle(WindowHandle dialog, int id, int* x, int* y)
{
    const ScreenRect where = LocateDialog(dialog);
    OnUiThread([&] {
        const DialogTemplate* t = GetUiDialogTemplate(dialog);
        for (int i = 0; t != nullptr && i < t->itemCount; ++i) {
            if (t->items[i].id != id) continue;
            *x = where.x + (t->items[i].rect.left + t->items[i].rect.right) / 2;
            *y = where.y + (t->items[i].rect.top + t->items[i].rect.bottom) / 2;
        }
    });
}

// The key names xdotool presses for text.
std::string KeysOf(const std::string& text)
{
    std::string keys;
    for (char c : text) {
        keys += ' ';
        switch (c) {
        case '.': keys += "period"; break;
        case '-': keys += "minus"; break;
        case '+': keys += "plus"; break;
        case '*': keys += "asterisk"; break;
        case '/': keys += "slash"; break;
        case ',': keys += "comma"; break;
        case ' ': keys += "space"; break;
        default: keys += c; break;
        }
    }
    return keys;
}

// xdotool's words for a click into the field, Ctrl+A (its text selected) and the keys of text (an empty
// text deletes the selection); a call can chain these for several fields (where "type" would take all
// the words after it as its text).
std::string TypeIntoField(WindowHandle dialog, int id, const std::string& text)
{
    int x = 0, y = 0;
    ControlMiddle(dialog, id, &x, &y);
    return " mousemove " + std::to_string(x) + " " + std::to_string(y) + " click --delay 1 1 key --delay 1 ctrl+a" +
           (text.empty() ? std::string(" BackSpace") : KeysOf(text));
}

// What the work coordinate table makes of a typed text when the field is left.
double Evaluated(const char* typed)
{
    for (int k = 0; k < 4; ++k) {
        if (std::string(typed) == kTyped[k]) return kEvaluated[k];
    }
    return std::strtod(typed, nullptr);
}

// 1 when the field holds the typed text; in an evaluating dialog a field already left may hold its
// evaluated number instead.
int FieldHolds(const std::string& text, const char* typed, int evaluates)
{
    if (text == typed) return 1;
    return evaluates && std::fabs(std::strtod(text.c_str(), nullptr) - Evaluated(typed)) < 1e-9;
}

// Waits until every field holds what was typed into it (the program takes the keys from the server in
// its own time); the fields that never do are added to faults.
void ExpectFieldsHold(const NumberDialog& d, WindowHandle dialog, const std::vector<int>& fields,
                      const std::vector<const char*>& typed, std::vector<std::string>* faults)
{
    std::vector<std::string> wrong;
    test_waits::WaitUntil(
        [&] {
            wrong.clear();
            for (size_t i = 0; i < fields.size(); ++i) {
                const std::string text = FieldText(dialog, fields[i]);
                if (!FieldHolds(text, typed[i], d.evaluates))
                    wrong.push_back(std::string(d.name) + ": field " + std::to_string(fields[i]) + " typed \"" +
                                    typed[i] + "\" holds \"" + text + "\"");
            }
            return wrong.empty();
        },
        30);
    faults->insert(faults->end(), wrong.begin(), wrong.end());
}

// Types texts into the fields of each phase, clicking its check boxes before and after.
void TypePhases(const NumberDialog& d, WindowHandle dialog, const std::function<const char*(size_t)>& textOf,
                std::vector<std::string>* faults)
{
    size_t index = 0;
    for (const Phase& phase : d.phases) {
        OnUiThread([&] {
            for (int id : phase.clickBefore) ClickDialogItem(dialog, id);
        });
        std::vector<const char*> typed;
        std::string words;
        for (int id : phase.fields) {
            typed.push_back(textOf(index++));
            words += TypeIntoField(dialog, id, typed.back());
        }
        EXPECT_EQ(Xdotool(words), 0) << words;
        ExpectFieldsHold(d, dialog, phase.fields, typed, faults);
        OnUiThread([&] {
            for (int id : phase.clickAfter) ClickDialogItem(dialog, id);
        });
    }
}

// The work offset field takes a pasted number without the blanks and line end around it, refuses a
// paste that is not a number ("12,5" would become 125) and typed letters, whole.
void CheckPaste(WindowHandle dialog, std::vector<std::string>* faults)
{
    int x = 0, y = 0;
    ControlMiddle(dialog, IDC_OFFSET_VALUE, &x, &y);
    const std::string click = " mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 key ctrl+a";
    const struct {
        const char* clipboard;  // null: no paste, type instead
        const char* typed;
        const char* holds;
    } cases[] = {
        {"  -0.25\n", nullptr, "-0.25"},
        {"12,5", nullptr, "-0.25"},
        {nullptr, "x", "-0.25"},
        {nullptr, "12.5mm", "12.5"},
    };
    for (const auto& c : cases) {
        if (c.clipboard != nullptr) {
            // xclip stays to serve the clipboard; its word at the display's end is not the test's.
            EXPECT_EQ(
                std::system(
                    ("printf '" + std::string(c.clipboard) + "' | xclip -selection clipboard 2> /dev/null").c_str()),
                0);
            EXPECT_EQ(Xdotool(click + " key ctrl+v"), 0);
        } else {
            EXPECT_EQ(Xdotool(click + " key --delay 2" + KeysOf(c.typed)), 0);
        }
        std::string text;
        test_waits::WaitUntil(
            [&] {
                text = FieldText(dialog, IDC_OFFSET_VALUE);
                return text == c.holds;
            },
            30);
        if (text != c.holds)
            faults->push_back(std::string("paste/typing ") + (c.clipboard ? c.clipboard : c.typed) +
                              ": field holds \"" + text + "\", expected \"" + c.holds + "\"");
    }
}

std::vector<double> Extents()
{
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    GetWorkExtents(&g_WorkModels[g_CurrentWorkIndex], low, high);
    return {low[0], low[1], low[2], high[0], high[1], high[2]};
}

// The numbers of the controller file's line "MEMORY <name>= ..." (none when there is no such line).
std::vector<double> MemoryLine(const std::string& path, const std::string& name)
{
    std::istringstream lines(ReadTextFile(path));
    std::string line;
    const std::string head = "MEMORY " + name + "=";
    while (std::getline(lines, line)) {
        if (line.rfind(head, 0) != 0) continue;
        std::vector<double> numbers;
        for (const char* p = line.c_str() + head.size(); *p != '\0';) {
            char* end = nullptr;
            const double value = std::strtod(p, &end);
            if (end != p) {
                numbers.push_back(value);
                p = end;
            } else {
                ++p;
            }
        }
        return numbers;
    }
    return {};
}

std::vector<double> Join(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<NumberDialog> NumberDialogs(const std::string& folder, std::vector<double>* before)
{
    const std::string ctl = folder + "/fanuc_demo.ctl";
    const int O = IDC_ORIGIN_AXIS_X, OY = IDC_ORIGIN_AXIS_Y, OZ = IDC_ORIGIN_AXIS_Z;
    return {
        {"control point",
         IDM_CONTROL_POINT,
         155,
         nullptr,
         [](WindowHandle d) { ClickIfEnabled(d, IDC_CONTROL_POINT_WORK); },
         {{{}, {156, 157, 158, 159, 160}, {}}},
         0,
         {"12.5", "-0.25", "100+2.5", "1e-3", "0"},
         {},
         [] {
             const double* p = g_ControlPoint.axis;
             return std::vector<double>{p[0], p[1], p[2], p[3], p[4]};
         },
         {Exact(12.5), Exact(-0.25), Exact(102.5), Exact(0.001), Exact(0)}},
        // The box 0..100 x 0..80 x -25..0 shrinks by 0.25 on every side.
        {"work offset",
         IDM_OFFSET_WORK,
         201,
         nullptr,
         [](WindowHandle d) { ClickDialogItem(d, IDC_OFFSET_NORMAL); },
         {{{}, {IDC_OFFSET_VALUE}, {}}},
         0,
         {"-0.25"},
         {},
         [] { return Join({g_OffsetValue}, Extents()); },
         {Exact(-0.25), Near(0.25), Near(0.25), Near(-24.75), Near(99.75), Near(79.75), Near(-0.25)}},
        {"move",
         IDM_MOVE_WORK,
         224,
         nullptr,
         nullptr,
         {{{}, {IDC_MOVE_X, IDC_MOVE_X + 1, IDC_MOVE_X + 2}, {}}},
         0,
         {"12.5", "-0.25", "1e-3"},
         {},
         [before] {
             const std::vector<double> now = Extents();
             std::vector<double> moved = {g_MoveWorkVector[0], g_MoveWorkVector[1], g_MoveWorkVector[2]};
             for (int k = 0; k < 6; ++k) moved.push_back(now[k] - (*before)[k]);
             return moved;
         },
         {Exact(12.5), Exact(-0.25), Exact(0.001), Near(12.5), Near(-0.25), Near(0.001), Near(12.5), Near(-0.25),
          Near(0.001)}},
        // After the move: 12.75..112.25 x 0..79.5 x -24.749..-0.249; X above 102.5, Y outside 0.001..12.5
        // and Z below -12.5 go.
        {"XYZ cut",
         IDM_XYZ_VALUE_CUT,
         216,
         nullptr,
         [](WindowHandle d) {
             CheckBox(d, IDC_XYZ_REMOVE_INSIDE, 0);
             ClickIfEnabled(d, IDC_MACHINE_COORDINATES);
         },
         {{{}, {IDC_XYZ_MAX_X, IDC_XYZ_MAX_Y, IDC_XYZ_MAX_Z, IDC_XYZ_MIN_X, IDC_XYZ_MIN_Y, IDC_XYZ_MIN_Z}, {}}},
         0,
         {"100+2.5", "12.5", "1e-3", "-0.25", "1e-3", "-12.5"},
         {},
         [] {
             const double* a = g_XyzCutMaxCorner;
             const double* b = g_XyzCutMinCorner;
             return Join({a[0], a[1], a[2], b[0], b[1], b[2]}, Extents());
         },
         {Exact(102.5), Exact(12.5), Exact(0.001), Exact(-0.25), Exact(0.001), Exact(-12.5), Near(12.75), Near(0.001),
          Near(-12.5), Near(102.5), Near(12.5), Near(-0.249)}},
        {"rotation",
         IDM_ROTATE_WORK,
         280,
         nullptr,
         nullptr,
         {{{}, {IDC_ROTATE_ANGLE}, {}}},
         0,
         {"12.5"},
         {},
         [] { return std::vector<double>{g_RotateAngle}; },
         {Exact(12.5)}},
        {"difference painting",
         IDM_DIFFERENCE_PAINTING,
         271,
         nullptr,
         nullptr,
         {{{}, {IDC_DIFF_MARGIN, IDC_DIFF_WIDTH}, {}}},
         0,
         {"1e-3", "12.5"},
         {},
         [] {
             return std::vector<double>{g_DifferenceMargin, g_DifferenceOffset};
         },
         {Exact(0.001), Exact(12.5)}},
        // D01 and D20 with their wear; the controller file's lines follow.
        {"D offsets",
         IDM_RADIUS_OFFSETS,
         234,
         nullptr,
         [](WindowHandle d) { CheckBox(d, IDC_MODIFY_CTL_FILE, 1); },
         {{{}, {IDC_OFFSET_VALUE_0 + 1, IDC_OFFSET_WEAR_0 + 1, IDC_OFFSET_VALUE_0 + 20, IDC_OFFSET_WEAR_0 + 20}, {}}},
         0,
         {"-0.25", "1e-3", "100+2.5", "12.5"},
         {},
         [ctl] {
             return Join(Join({g_ToolOffsetD[1], g_ToolOffsetD2[1], g_ToolOffsetD[20], g_ToolOffsetD2[20]},
                              MemoryLine(ctl, "D01")),
                         MemoryLine(ctl, "D20"));
         },
         {Exact(-0.25), Exact(0.001), Exact(102.5), Exact(12.5), Exact(-0.25), Exact(0.001), Exact(102.5),
          Exact(12.5)}},
        // G54 and the external offset; the table evaluates 100+2.5 when the field is left.
        {"work coordinates",
         IDM_WORK_COORDINATE_SYSTEMS,
         263,
         nullptr,
         [](WindowHandle d) { CheckBox(d, IDC_MODIFY_CTL_FILE, 1); },
         {{{},
           {IDC_WORK_FIELD_1, IDC_WORK_FIELD_1 + 1, IDC_WORK_FIELD_1 + 2, IDC_WORK_FIELD_1 + 3, IDC_WORK_FIELD_1 + 4,
            IDC_EXTERNAL_X, IDC_EXTERNAL_X + 1, IDC_EXTERNAL_X + 2, IDC_EXTERNAL_X + 3, IDC_EXTERNAL_R2},
           {}}},
         1,
         {"100+2.5", "-0.25", "1e-3", "0", "0", "12.5", "0", "0", "0", "0"},
         {},
         [ctl] {
             const double* g54 = g_WorkOffsets[1].axis;
             return Join({g54[0], g54[1], g54[2], g_WorkOffsets[0].axis[0]}, MemoryLine(ctl, "G54"));
         },
         {Exact(102.5), Exact(-0.25), Exact(0.001), Exact(12.5), Exact(102.5), Exact(-0.25), Exact(0.001), Exact(0),
          Exact(0)}},
        // Scale X by 12.5 about -0.25 and mirror Z about 0.001: the cube 0..10 becomes 2.875..127.875 in X
        // and -9.998..0.002 in Z.
        {"STL read settings",
         IDM_LOAD_WORK,
         DIALOG_STL_READ_SETTINGS,
         "part.stl",
         [](WindowHandle d) {
             ClickIfEnabled(d, IDC_READ_MACHINE_COORDINATES);
             for (int a = 0; a < 3; ++a) {
                 CheckBox(d, IDC_STL_SCALE_X + a, 1);
                 CheckBox(d, IDC_STL_MIRROR_X + a, 1);
             }
         },
         {{{},
           {IDC_STL_SCALE_FACTOR_X, IDC_STL_SCALE_FACTOR_X + 1, IDC_STL_SCALE_FACTOR_X + 2, IDC_STL_SCALE_CENTRE_X,
            IDC_STL_SCALE_CENTRE_X + 1, IDC_STL_SCALE_CENTRE_X + 2, IDC_STL_MIRROR_PLANE_X, IDC_STL_MIRROR_PLANE_X + 1,
            IDC_STL_MIRROR_PLANE_X + 2},
           {}}},
         0,
         {"12.5", "1", "1", "-0.25", "0", "0", "0", "0", "1e-3"},
         {IDC_STL_SCALE_X + 1, IDC_STL_SCALE_X + 2, IDC_STL_MIRROR_X, IDC_STL_MIRROR_X + 1},
         [] {
             const std::vector<double> e = Extents();
             return std::vector<double>{
                 g_StlScaleFactors[0], g_StlScaleCentre[0], g_StlMirrorPlanes[2], e[0], e[3], e[2], e[5]};
         },
         {Exact(12.5), Exact(-0.25), Exact(0.001), Near(2.875), Near(127.875), Near(-9.998), Near(0.002)}},
        // The automatic pitch's fields are typed while their check boxes are on, then the boxes go off.
        {"pitch",
         IDM_WORK_PITCH,
         139,
         nullptr,
         nullptr,
         {{{IDC_AUTO_WORK_PITCH, IDC_AUTO_MOVE_PITCH},
           {IDC_AUTO_PITCH_CELLS, IDC_MINIMUM_PITCH, IDC_MOVE_PITCH_RATIO},
           {IDC_AUTO_WORK_PITCH, IDC_AUTO_MOVE_PITCH}},
          {{}, {IDC_WORK_PITCH, IDC_MOVE_PITCH}, {}}},
         0,
         {"100+2", "1e-3", "1e-3", "12.5", "100+2.5"},
         {},
         [] {
             return std::vector<double>{static_cast<double>(g_AutoPitchCells), g_MinimumWorkPitch,
                                        g_AutoMovePitchFactor, g_WorkPitchSetting, g_MovePitch};
         },
         {Exact(102), Exact(0.001), Exact(0.001), Exact(12.5), Exact(102.5)}},
        // The box the corners give, built at pitch 0.25.
        {"two points",
         IDM_DEFINE_WORK_BY_TWO_POINTS,
         148,
         nullptr,
         [](WindowHandle d) { ClickIfEnabled(d, IDC_MACHINE_COORDINATES); },
         {{{},
           {IDC_MIN_CORNER_X, IDC_MIN_CORNER_X + 1, IDC_MIN_CORNER_X + 2, IDC_MAX_CORNER_X, IDC_MAX_CORNER_X + 1,
            IDC_MAX_CORNER_X + 2, IDC_WORK_PITCH},
           {}}},
         0,
         {"-0.25", "1e-3", "-12.5", "100+2.5", "12.5", "1e-3", "0.25"},
         {},
         [] {
             const double* a = g_InitialSizeMinCorner;
             const double* b = g_InitialSizeMaxCorner;
             return Join({a[0], a[1], a[2], b[0], b[1], b[2], g_WorkPitch}, Extents());
         },
         {Exact(-0.25), Exact(0.001), Exact(-12.5), Exact(102.5), Exact(12.5), Exact(0.001), Exact(0.25), Near(-0.25),
          Near(0.001), Near(-12.5), Near(102.5), Near(12.5), Near(0.001)}},
        {"work origin",
         IDM_DEFINE_WORK_FROM_ORIGIN,
         286,
         nullptr,
         nullptr,
         {{{},
           {O + ORIGIN_SIZE, O + ORIGIN_LOW_MARGIN, O + ORIGIN_HIGH_MARGIN, OY + ORIGIN_SIZE, OY + ORIGIN_LOW_MARGIN,
            OY + ORIGIN_HIGH_MARGIN, OZ + ORIGIN_SIZE, OZ + ORIGIN_LOW_MARGIN, OZ + ORIGIN_HIGH_MARGIN, IDC_WORK_PITCH},
           {}}},
         0,
         {"12.5", "1e-3", "100+2.5", "100+2.5", "-0.25", "12.5", "12.5", "-0.25", "1e-3", "0.5"},
         {},
         [] {
             std::vector<double> v;
             for (const auto& axis : g_StockValues) v.insert(v.end(), {axis[0], axis[1], axis[2]});
             v.push_back(g_WorkPitch);
             return v;
         },
         {Exact(12.5), Exact(0.001), Exact(102.5), Exact(102.5), Exact(-0.25), Exact(12.5), Exact(12.5), Exact(-0.25),
          Exact(0.001), Exact(0.5)}},
        {"cylinder",
         IDM_DEFINE_CYLINDER_WORK,
         278,
         nullptr,
         [](WindowHandle d) { ClickIfEnabled(d, IDC_MACHINE_COORDINATES); },
         {{{},
           {IDC_CYLINDER_BASE_X, IDC_CYLINDER_BASE_X + 1, IDC_CYLINDER_BASE_X + 2, IDC_CYLINDER_LENGTH,
            IDC_CYLINDER_OUTER, IDC_CYLINDER_INNER, IDC_WORK_PITCH},
           {}}},
         0,
         {"-0.25", "1e-3", "12.5", "100+2.5", "12.5", "1e-3", "0.5"},
         {},
         [] {
             const double* c = g_CylinderValues;
             return std::vector<double>{c[0], c[1], c[2], c[3], c[4], c[5], g_WorkPitch};
         },
         {Exact(-0.25), Exact(0.001), Exact(12.5), Exact(102.5), Exact(12.5), Exact(0.001), Exact(0.5)}},
    };
}

// Clicks OK as the user does.
void ClickOk(WindowHandle dialog)
{
    int x = 0, y = 0;
    ControlMiddle(dialog, IDOK, &x, &y);
    EXPECT_EQ(Xdotool(" mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"), 0);
}

// What the box that refused text must say, as the program words it in Japanese.
std::string RefusalText(const std::string& text)
{
    const char* takes = "数値、または + - * / のいずれかを間に置いた二つの数値を入力してください。";
    if (text.empty()) return std::string("欄が空です。") + takes;
    if (text == "1/0") return "「1/0」は0で割っています。";
    return "「" + text + "」は数値ではありません。" + takes;
}

// Each field of the dialog in turn (its phase's check boxes clicked around it) gets a refused text
// while the others hold the stored texts: OK must keep the dialog open, a box must name the text, and
// nothing may be stored; the field then gets its stored text back.
void CheckRefusals(const NumberDialog& d, WindowHandle dialog, std::vector<std::string>* faults)
{
    size_t index = 0, turn = 0;
    for (const Phase& phase : d.phases) {
        for (int id : phase.fields) {
            const std::string refused = kRefused[turn++ % 4];
            const std::string stored = d.stored[index++];
            const std::string name = std::string(d.name) + ": field " + std::to_string(id) + " \"" + refused + "\"";
            OnUiThread([&] {
                for (int click : phase.clickBefore) ClickDialogItem(dialog, click);
            });
            EXPECT_EQ(Xdotool(TypeIntoField(dialog, id, refused)), 0);
            std::vector<std::string> typing;
            ExpectFieldsHold(d, dialog, {id}, {refused.c_str()}, &typing);
            faults->insert(faults->end(), typing.begin(), typing.end());
            std::vector<double> before, after;
            int boxes = 0;
            OnUiThread([&] {
                before = d.readBack();
                ClearShownMessageBoxes();
                PresetMessageBoxAnswer(IDOK);
            });
            ClickOk(dialog);
            // The click is answered by a box, or (a fault) by the dialog closing.
            int templateId = d.templateId;
            test_waits::WaitUntil(
                [&] {
                    return RunOnUiThread([](void*) -> intptr_t { return CountShownMessageBoxes(); }, nullptr) > 0 ||
                           RunOnUiThread(FindDialogOnUi, &templateId) == 0;
                },
                20);
            ShownMessageBox box{};
            const int open = RunOnUiThread(FindDialogOnUi, &templateId) != 0;
            OnUiThread([&] {
                boxes = CountShownMessageBoxes();
                if (boxes > 0) GetShownMessageBox(boxes - 1, &box);
                after = d.readBack();
                ClearMessageBoxPresets();
            });
            if (!open) {
                faults->push_back(name + ": OK closed the dialog");
                return;
            }
            if (boxes != 1 || RefusalText(refused) != box.text)
                faults->push_back(name + ": " + std::to_string(boxes) + " boxes, the last \"" + box.text + "\"");
            if (before != after) faults->push_back(name + ": a value was stored");
            EXPECT_EQ(Xdotool(TypeIntoField(dialog, id, stored)), 0);
            ExpectFieldsHold(d, dialog, {id}, {stored.c_str()}, faults);
            OnUiThread([&] {
                for (int click : phase.clickAfter) ClickDialogItem(dialog, click);
            });
        }
    }
}

// One dialog: opened by its command, the four texts typed into every field in turn, the stored texts
// typed, each field refused in turn, OK clicked, and what the program stored read back once the
// dialog has gone.
void RunNumberDialog(const NumberDialog& d, const std::string& folder, std::vector<std::string>* faults)
{
    ClearMessageBoxPresets();
    for (int i = 0; i < 4; ++i) PresetMessageBoxAnswer(IDOK);  // "reflected at the next definition" and the like
    if (d.presetFile != nullptr) PresetFileDialogAnswer(1, (folder + "/" + d.presetFile).c_str(), 1, 0);
    PostCommand(d.command);
    int id = d.templateId;
    WindowHandle dialog = WaitForDialog(id);
    if (dialog == nullptr) {
        faults->push_back(std::string(d.name) + ": the dialog did not open");
        return;
    }
    if (d.setUp) OnUiThread([&] { d.setUp(dialog); });
    for (int pass = 0; pass < 4; ++pass)
        TypePhases(
            d, dialog, [pass](size_t) { return kTyped[pass]; }, faults);
    if (d.command == IDM_OFFSET_WORK) CheckPaste(dialog, faults);
    TypePhases(
        d, dialog, [&d](size_t i) { return d.stored[i]; }, faults);
    CheckRefusals(d, dialog, faults);
    OnUiThread([&] {
        for (int i = 0; i < 4; ++i) PresetMessageBoxAnswer(IDOK);
        for (int click : d.clickBeforeOk) ClickDialogItem(dialog, click);
    });
    ClickOk(dialog);
    const int gone = test_waits::WaitUntil([&] { return RunOnUiThread(FindDialogOnUi, &id) == 0; }, 20);
    if (!gone) {
        faults->push_back(std::string(d.name) + ": OK left the dialog open");
        OnUiThread([&] { ClickDialogItem(dialog, IDCANCEL); });
        return;
    }
    std::vector<double> stored;
    const int same = test_waits::WaitUntil(
        [&] {
            OnUiThread([&] { stored = d.readBack(); });
            int equal = stored.size() == d.expected.size();
            for (size_t i = 0; equal && i < stored.size(); ++i)
                equal = std::fabs(stored[i] - d.expected[i].value) <= d.expected[i].tolerance;
            return equal != 0;
        },
        30);
    if (!same) {
        std::string text = std::string(d.name) + ": stored";
        for (double v : stored) text += " " + std::to_string(v);
        text += ", expected";
        for (const Expect& e : d.expected) text += " " + std::to_string(e.value);
        faults->push_back(text);
    }
}

TEST(NumberFieldsOnDisplay, TypedDecimalsReachWhatEachDialogStores)
{
    if (!IsUnderXvfb(kInnerVariable)) GTEST_SKIP() << "runs under Xvfb only (NumberFieldsUnderXvfb starts it)";
    DemoFolder demo(0);
    WriteCubeStl(demo.folder.File("part.stl"));
    InFolder inside(demo.folder.path);
    std::vector<std::string> faults;
    std::vector<double> before;
    const std::vector<NumberDialog> dialogs = NumberDialogs(demo.folder.path, &before);
    const int exitCode = RunProgramWatching([&] {
        for (const NumberDialog& d : dialogs) {
            OnUiThread([&] { before = Extents(); });
            RunNumberDialog(d, demo.folder.path, &faults);
        }
    });
    EXPECT_EQ(exitCode, 0);
    std::string all;
    for (const std::string& fault : faults) all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

}  // namespace
