// Templates of the offset tables, control point, check settings and version dialogs, the command menu
// panel and the work origin note. The tables' rows are laid out by loops, once, on the first call.
#include <vector>

#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_tables.h"
#include "resources/dialog_template_groups.h"

namespace {

// Set on the item that opens a run: the first radio of each radio set, and each machine-check
// row's label and first radio. Items after it with 0 belong to that run until the next item that
// carries it.
const unsigned GROUP = DIALOG_ITEM_GROUP_START;
// Carried by every edit field built in this file, and by no item of another kind.
const unsigned NUMBER = DIALOG_ITEM_NUMBER;

// The items laid out by loops, kept for the program's life.
struct TableTemplates {
    // The Add functions fill these before templates is built. templates then holds pointers from
    // data(), so none of these vectors may be appended to or cleared afterwards, or those pointers
    // would dangle.
    std::vector<DialogItemTemplate> offsetItems, workItems, machineCheckItems;
    // The eight dialog templates handed out by TableDialogTemplates, in the order they are listed
    // in Templates.
    std::vector<DialogTemplate> templates;
};

// Appends, in order, the tab strip, two columns of ten rows, then the check box and OK and Cancel.
// Each row has a label, a value edit and a wear edit, so the total is 1 + 2 × (2 + 30) + 3 = 68
// items. Row numbers r run 1 to 10 in column 0 and 11 to 20 in column 1, so each id family uses
// its _0 base plus 1 to 20.
void AddOffsetTable(std::vector<DialogItemTemplate>& items)
{
    items.push_back({IDC_TABLE_TABS, DIALOG_ITEM_TAB, {10, 8, 630, 34}, "", 0});
    for (int column = 0; column < 2; ++column) {
        // Column 0 starts at x 20 and column 1 at 330. A column's wear edit ends at x + 270, that
        // is 290 and 600, inside the tab strip's right edge of 630.
        const int x = 20 + 310 * column;
        items.push_back(
            {IDC_OFFSET_CAPTION_1 + 2 * column, DIALOG_ITEM_STATIC, {x + 60, 40, x + 160, 58}, "補正値", 0});
        items.push_back({IDC_WEAR_CAPTION_1 + 2 * column, DIALOG_ITEM_STATIC, {x + 170, 40, x + 270, 58}, "摩耗量", 0});
        for (int row = 1; row <= 10; ++row) {
            // Example: column 1, row 10 gives r = 20 and y = 40 + 260 = 300, so the last row spans
            // 300 to 322, just above the check box at 332. An eleventh row would span 326 to 348
            // and overlap that check box.
            const int r = row + 10 * column;
            const int y = 40 + 26 * row;
            items.push_back({IDC_OFFSET_LABEL_0 + r, DIALOG_ITEM_STATIC, {x, y, x + 55, y + 22}, "", 0});
            items.push_back({IDC_OFFSET_VALUE_0 + r, DIALOG_ITEM_EDIT, {x + 60, y, x + 160, y + 22}, "", NUMBER});
            items.push_back({IDC_OFFSET_WEAR_0 + r, DIALOG_ITEM_EDIT, {x + 170, y, x + 270, y + 22}, "", NUMBER});
        }
    }
    items.push_back({IDC_MODIFY_CTL_FILE, DIALOG_ITEM_CHECKBOX, {20, 332, 300, 352}, "CTLファイルを修正する", 0});
    // The buttons' right edge of 630 and bottom of 354 fit inside the 640 × 362 size that
    // Templates gives this dialog.
    items.push_back({IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {430, 328, 520, 354}, "OK", 0});
    items.push_back({IDCANCEL, DIALOG_ITEM_BUTTON, {535, 328, 630, 354}, "&CANCEL", 0});
}

// Appends the tab strip, three column captions and five axis letters. Then come ten rows of a
// select check box, a take button and five edits, the external origin row, and the check box with
// OK and Cancel: 1 + 3 + 5 + 70 + 1 + 5 + 3 = 88 items.
void AddWorkTable(std::vector<DialogItemTemplate>& items)
{
    // One caption per axis column, indexed by a from 0 to 4 in the same order as the field and
    // external-origin loops.
    static const char* const kLetters[5] = {"X ", "Y ", "Z ", "A ", "B "};
    // The tab strip is 680 wide here against 630 in the offset table; each is its dialog's width
    // less 10.
    items.push_back({IDC_TABLE_TABS, DIALOG_ITEM_TAB, {10, 8, 680, 34}, "", 0});
    items.push_back({IDC_WORK_CAPTION_STATE, DIALOG_ITEM_STATIC, {20, 40, 100, 58}, "選択", 0});
    items.push_back({IDC_WORK_CAPTION_STYLUS, DIALOG_ITEM_STATIC, {100, 40, 160, 58}, "測定点", 0});
    items.push_back({IDC_WORK_CAPTION_SELECTION, DIALOG_ITEM_STATIC, {170, 40, 470, 58}, "ワーク座標", 0});
    for (int a = 0; a < 5; ++a) {
        // Axis columns start at 170 and step by 100, so axis 4 spans 570 to 665, inside the 680
        // tab edge. The same formula is repeated in the row and origin loops, and it must stay
        // identical there for the fields to line up under their letters.
        const int x = 170 + 100 * a;
        items.push_back({IDC_AXIS_LETTER_X + a, DIALOG_ITEM_STATIC, {x, 60, x + 95, 78}, kLetters[a], 0});
    }
    for (int k = 1; k <= 10; ++k) {
        // Row 1 starts at y 82, below the axis letters that end at 78; row 10 spans 316 to 338.
        const int y = 56 + 26 * k;
        items.push_back({IDC_WORK_SELECT_0 + k, DIALOG_ITEM_CHECKBOX, {20, y, 100, y + 22}, "", 0});
        items.push_back({IDC_WORK_SET_0 + k, DIALOG_ITEM_BUTTON, {100, y, 160, y + 22}, "取得", 0});
        for (int a = 0; a < 5; ++a) {
            const int x = 170 + 100 * a;
            // Fields are numbered row by row: row 1 axis X is IDC_WORK_FIELD_1 + 0, row 2 axis Y
            // is + 6, and row 10 axis B is + 49. The table therefore uses fifty consecutive ids.
            items.push_back({IDC_WORK_FIELD_1 + 5 * (k - 1) + a, DIALOG_ITEM_EDIT, {x, y, x + 95, y + 22}, "", NUMBER});
        }
    }
    // 56 + 286 + 10 = 352, the slot a row 11 would take (342) pushed down by 10. Everything below
    // is placed from this y, so the check box sits at 392 to 412 and the buttons at 388 to 414,
    // under the dialog height of 440.
    const int y = 56 + 26 * 11 + 10;
    items.push_back({IDC_WORK_CAPTION_ORIGIN, DIALOG_ITEM_STATIC, {20, y, 165, y + 22}, "ワーク原点オフセット:", 0});
    // The first four origin ids follow IDC_EXTERNAL_X consecutively, but the fifth is
    // IDC_EXTERNAL_R2 rather than IDC_EXTERNAL_X + 4. The array lets one loop place all five under
    // the axis columns.
    const int external[5] = {IDC_EXTERNAL_X, IDC_EXTERNAL_X + 1, IDC_EXTERNAL_X + 2, IDC_EXTERNAL_X + 3,
                             IDC_EXTERNAL_R2};
    for (int a = 0; a < 5; ++a) {
        const int x = 170 + 100 * a;
        items.push_back({external[a], DIALOG_ITEM_EDIT, {x, y, x + 95, y + 22}, "", NUMBER});
    }
    items.push_back({IDC_MODIFY_CTL_FILE, DIALOG_ITEM_CHECKBOX, {20, y + 40, 300, y + 60}, "CTLファイルを修正する", 0});
    items.push_back({IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {480, y + 36, 570, y + 62}, "OK", 0});
    items.push_back({IDCANCEL, DIALOG_ITEM_BUTTON, {585, y + 36, 680, y + 62}, "&CANCEL", 0});
}

// One row of the machine checks: the target's label starts the row's radio group.
struct MachineCheckRow {
    int label;
    const char* target;
    int firstButton;  // ignore; abort and pause follow
};

// Rows are listed top to bottom as displayed. The element counts 5, 5, 4, 5 and 6 are repeated as
// literals in AddMachineChecks, so a row added here must also be counted there or it is silently
// left out.
const MachineCheckRow kToolRows[] = {
    {1476, "VICE", 1467}, {1477, "TABLE2", 1470}, {1478, "TABLE1", 1473}, {1479, "TABLE", 1483}, {1480, "BASIC", 1486}};
const MachineCheckRow kArborRows[] = {
    {1481, "VICE", 1489}, {1482, "TABLE2", 1492}, {1519, "TABLE1", 1495}, {1520, "TABLE", 1498}, {1521, "BASIC", 1501}};
const MachineCheckRow kHead2Rows[] = {
    {1504, "WORK", 1534}, {1505, "VICE", 1537}, {1506, "TABLE", 1540}, {1507, "BASIC", 1543}};
const MachineCheckRow kHead1Rows[] = {
    {1508, "WORK", 1546}, {1509, "VICE", 1549}, {1510, "TABLE1", 1552}, {1511, "TABLE", 1555}, {1512, "BASIC", 1561}};
const MachineCheckRow kHeadRows[] = {{1513, "WORK", 1564},   {1514, "VICE", 1567},  {1515, "TABLE2", 1570},
                                     {1516, "TABLE1", 1579}, {1517, "TABLE", 1582}, {1518, "BASIC", 1585}};

// Appends a group box sized to its rows, then a label and three radios per row. The box is 26 + 24
// × count tall, for example 146 for five rows. Row i's top is y + 20 + 24 × i, so the last row
// ends 10 units above the box's bottom. rows must hold at least count entries.
void AddMachineCheckGroup(std::vector<DialogItemTemplate>& items, int box, const char* caption,
                          const MachineCheckRow* rows, int count, int x, int y)
{
    items.push_back({box, DIALOG_ITEM_GROUP_BOX, {x, y, x + 330, y + 26 + 24 * count}, caption, 0});
    for (int i = 0; i < count; ++i) {
        const int top = y + 20 + 24 * i;
        const MachineCheckRow& row = rows[i];
        // Both the label and the ignore radio carry GROUP, so each row's three radios are kept
        // apart from the previous row's.
        items.push_back({row.label, DIALOG_ITEM_STATIC, {x + 10, top, x + 80, top + 20}, row.target, GROUP});
        items.push_back({row.firstButton, DIALOG_ITEM_RADIO, {x + 85, top, x + 160, top + 20}, "無視", GROUP});
        items.push_back({row.firstButton + 1, DIALOG_ITEM_RADIO, {x + 165, top, x + 240, top + 20}, "中断", 0});
        items.push_back({row.firstButton + 2, DIALOG_ITEM_RADIO, {x + 245, top, x + 325, top + 20}, "一時停止", 0});
    }
}

// Places five groups, each 330 wide, with boxes 1522 to 1526. TOOL, ARBOR and HEAD sit at x 10;
// HEAD2 and HEAD1 sit at x 350. The six-row HEAD box at y 292 is 170 tall and ends at 462, and OK
// and Cancel end at 466 within the height of 476. The total is 5 boxes + 4 × 25 row items + 2 =
// 107 items.
void AddMachineChecks(std::vector<DialogItemTemplate>& items)
{
    AddMachineCheckGroup(items, 1522, "TOOL vs", kToolRows, 5, 10, 8);
    AddMachineCheckGroup(items, 1523, "ARBOR vs", kArborRows, 5, 10, 150);
    AddMachineCheckGroup(items, 1524, "HEAD2 vs", kHead2Rows, 4, 350, 8);
    AddMachineCheckGroup(items, 1525, "HEAD1 vs", kHead1Rows, 5, 350, 126);
    AddMachineCheckGroup(items, 1526, "HEAD vs", kHeadRows, 6, 10, 292);
    items.push_back({IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {480, 440, 570, 466}, "OK", 0});
    items.push_back({IDCANCEL, DIALOG_ITEM_BUTTON, {585, 440, 680, 466}, "&CANCEL", 0});
}

// A radio pair choosing work or machine coordinates, then five axis rows. Each row has a label
// (ids 1189 to 1193) and an edit (ids 156 to 160). The label ids 1189 to 1191 reappear in
// kOriginNoteItems, which builds a separate dialog.
const DialogItemTemplate kControlPointItems[] = {
    {IDC_CONTROL_POINT_WORK, DIALOG_ITEM_RADIO, {20, 10, 170, 30}, "ワーク座標", GROUP},
    {IDC_CONTROL_POINT_MACHINE, DIALOG_ITEM_RADIO, {190, 10, 340, 30}, "機械座標", 0},
    {1189, DIALOG_ITEM_STATIC, {20, 40, 70, 60}, "X :", 0},
    {156, DIALOG_ITEM_EDIT, {80, 40, 220, 60}, "", NUMBER},
    {1190, DIALOG_ITEM_STATIC, {20, 66, 70, 86}, "Y :", 0},
    {157, DIALOG_ITEM_EDIT, {80, 66, 220, 86}, "", NUMBER},
    {1191, DIALOG_ITEM_STATIC, {20, 92, 70, 112}, "Z :", 0},
    {158, DIALOG_ITEM_EDIT, {80, 92, 220, 112}, "", NUMBER},
    {1192, DIALOG_ITEM_STATIC, {20, 118, 70, 138}, "A :", 0},
    {159, DIALOG_ITEM_EDIT, {80, 118, 220, 138}, "", NUMBER},
    {1193, DIALOG_ITEM_STATIC, {20, 144, 70, 164}, "B :", 0},
    {160, DIALOG_ITEM_EDIT, {80, 144, 220, 164}, "", NUMBER},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {250, 110, 340, 136}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {250, 142, 340, 168}, "&CANCEL", 0},
};

// Four group boxes, each followed by its radios. The first radio under each box carries GROUP, so
// each box's choices form their own set. Within a box the radios are listed by position, not by
// id; for example, 1346 is the first box's third choice.
const DialogItemTemplate kCutCheckItems[] = {
    {1337, DIALOG_ITEM_GROUP_BOX, {10, 8, 330, 100}, "早送り(G00)切削チェック", 0},
    {1338, DIALOG_ITEM_RADIO, {20, 28, 320, 46}, "しない/強制切削", GROUP},
    {1339, DIALOG_ITEM_RADIO, {20, 50, 320, 68}, "する/中断", 0},
    {1346, DIALOG_ITEM_RADIO, {20, 72, 320, 90}, "する/一時停止", 0},
    {1340, DIALOG_ITEM_GROUP_BOX, {340, 8, 660, 144}, "アーバ/テーパチェック", 0},
    {1341, DIALOG_ITEM_RADIO, {350, 28, 650, 46}, "しない/無視", GROUP},
    {1342, DIALOG_ITEM_RADIO, {350, 50, 650, 68}, "しない/強制切削", 0},
    {1343, DIALOG_ITEM_RADIO, {350, 72, 650, 90}, "しない/必要長さ出力", 0},
    {1344, DIALOG_ITEM_RADIO, {350, 94, 650, 112}, "する/中断", 0},
    {1354, DIALOG_ITEM_RADIO, {350, 116, 650, 134}, "する/一時停止", 0},
    {1345, DIALOG_ITEM_GROUP_BOX, {10, 152, 330, 266}, "有効刃長チェック", 0},
    {1347, DIALOG_ITEM_RADIO, {20, 172, 320, 190}, "しない/強制切削", GROUP},
    {1348, DIALOG_ITEM_RADIO, {20, 194, 320, 212}, "しない/必要高さ出力", 0},
    {1349, DIALOG_ITEM_RADIO, {20, 216, 320, 234}, "する/中断", 0},
    {1355, DIALOG_ITEM_RADIO, {20, 238, 320, 256}, "する/一時停止", 0},
    {1350, DIALOG_ITEM_GROUP_BOX, {340, 152, 660, 266}, "切り屑/縦・R加工チェック", 0},
    {1351, DIALOG_ITEM_RADIO, {350, 172, 650, 190}, "しない/強制切削", GROUP},
    {1352, DIALOG_ITEM_RADIO, {350, 194, 650, 212}, "しない/必要幅・高さ出力", 0},
    {1353, DIALOG_ITEM_RADIO, {350, 216, 650, 234}, "する/中断", 0},
    {1356, DIALOG_ITEM_RADIO, {350, 238, 650, 256}, "する/一時停止", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {460, 276, 550, 302}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {565, 276, 660, 302}, "&CANCEL", 0},
};

// Fixed captions use -1 as their id, while each static with empty text carries a named id.
const DialogItemTemplate kVersionItems[] = {
    {IDC_VERSION_PRODUCT, DIALOG_ITEM_STATIC, {20, 10, 400, 30}, "QUMBRA5000", 0},
    {IDC_VERSION_TEXT, DIALOG_ITEM_STATIC, {20, 34, 400, 54}, "Version 5.0", 0},
    {IDC_VERSION_OS, DIALOG_ITEM_STATIC, {20, 58, 400, 78}, "", 0},
    {-1, DIALOG_ITEM_GROUP_BOX, {10, 84, 400, 170}, "Memory", 0},
    {-1, DIALOG_ITEM_STATIC, {160, 100, 270, 118}, "Total(KB)", 0},
    {-1, DIALOG_ITEM_STATIC, {280, 100, 390, 118}, "Free(KB)", 0},
    {-1, DIALOG_ITEM_STATIC, {20, 122, 150, 140}, "Physical", 0},
    {IDC_VERSION_PHYSICAL_TOTAL, DIALOG_ITEM_STATIC, {160, 122, 270, 140}, "", 0},
    {IDC_VERSION_PHYSICAL_FREE, DIALOG_ITEM_STATIC, {280, 122, 390, 140}, "", 0},
    {-1, DIALOG_ITEM_STATIC, {20, 144, 150, 162}, "Virtual", 0},
    {IDC_VERSION_PAGE_TOTAL, DIALOG_ITEM_STATIC, {160, 144, 270, 162}, "", 0},
    {IDC_VERSION_PAGE_FREE, DIALOG_ITEM_STATIC, {280, 144, 390, 162}, "", 0},
    {-1, DIALOG_ITEM_STATIC, {20, 180, 150, 198}, "Top Level Windows", 0},
    {IDC_VERSION_WINDOWS, DIALOG_ITEM_STATIC, {160, 180, 270, 198}, "", 0},
    {-1, DIALOG_ITEM_STATIC, {20, 202, 150, 220}, "Work Size", 0},
    {IDC_VERSION_WORK_SIZE, DIALOG_ITEM_STATIC, {160, 202, 270, 220}, "", 0},
    {-1, DIALOG_ITEM_STATIC, {280, 202, 390, 220}, "(KB)", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {300, 230, 400, 256}, "OK", 0},
};

// Only statics and no buttons. The three value statics use IDC_NOTE_X, + 1 and + 2, beside labels
// sharing the control point dialog's ids.
const DialogItemTemplate kOriginNoteItems[] = {
    {IDC_NOTE_HEAD, DIALOG_ITEM_STATIC, {10, 8, 290, 26}, "制御基準点は", 0},
    {IDC_NOTE_WORDING, DIALOG_ITEM_STATIC, {10, 28, 290, 46}, "機械座標系と同一です。", 0},
    {1189, DIALOG_ITEM_STATIC, {20, 50, 50, 68}, "X :", 0},
    {IDC_NOTE_X, DIALOG_ITEM_STATIC, {55, 50, 160, 68}, "", 0},
    {1190, DIALOG_ITEM_STATIC, {20, 70, 50, 88}, "Y :", 0},
    {IDC_NOTE_X + 1, DIALOG_ITEM_STATIC, {55, 70, 160, 88}, "", 0},
    {1191, DIALOG_ITEM_STATIC, {20, 90, 50, 108}, "Z :", 0},
    {IDC_NOTE_X + 2, DIALOG_ITEM_STATIC, {55, 90, 160, 108}, "", 0},
    {IDC_NOTE_TAIL, DIALOG_ITEM_STATIC, {10, 112, 290, 130}, "(機械座標値)", 0},
};

// The command menu panel: a column of 21 buttons; captions come from the panel texts.
const DialogItemTemplate kCommandPanelItems[] = {
    {165, DIALOG_ITEM_BUTTON, {4, 4, 84, 26}, "", 0},    {184, DIALOG_ITEM_BUTTON, {4, 28, 84, 50}, "", 0},
    {223, DIALOG_ITEM_BUTTON, {4, 52, 84, 74}, "", 0},   {218, DIALOG_ITEM_BUTTON, {4, 76, 84, 98}, "", 0},
    {222, DIALOG_ITEM_BUTTON, {4, 100, 84, 122}, "", 0}, {175, DIALOG_ITEM_BUTTON, {4, 124, 84, 146}, "", 0},
    {176, DIALOG_ITEM_BUTTON, {4, 148, 84, 170}, "", 0}, {177, DIALOG_ITEM_BUTTON, {4, 172, 84, 194}, "", 0},
    {178, DIALOG_ITEM_BUTTON, {4, 196, 84, 218}, "", 0}, {217, DIALOG_ITEM_BUTTON, {4, 220, 84, 242}, "", 0},
    {214, DIALOG_ITEM_BUTTON, {4, 244, 84, 266}, "", 0}, {215, DIALOG_ITEM_BUTTON, {4, 268, 84, 290}, "", 0},
    {216, DIALOG_ITEM_BUTTON, {4, 292, 84, 314}, "", 0}, {219, DIALOG_ITEM_BUTTON, {4, 316, 84, 338}, "", 0},
    {224, DIALOG_ITEM_BUTTON, {4, 340, 84, 362}, "", 0}, {182, DIALOG_ITEM_BUTTON, {4, 364, 84, 386}, "", 0},
    {183, DIALOG_ITEM_BUTTON, {4, 388, 84, 410}, "", 0}, {185, DIALOG_ITEM_BUTTON, {4, 412, 84, 434}, "", 0},
    {186, DIALOG_ITEM_BUTTON, {4, 436, 84, 458}, "", 0}, {221, DIALOG_ITEM_BUTTON, {4, 460, 84, 482}, "", 0},
    {220, DIALOG_ITEM_BUTTON, {4, 484, 84, 506}, "", 0},
};

// Builds every table's items and templates once and returns the same object on every call. Both
// function-local statics are initialised only on the first call. C++11 makes that initialisation
// thread-safe, so concurrent first callers wait instead of building twice.
TableTemplates& Templates()
{
    static TableTemplates s_Templates;
    // The lambda runs only as the initialiser of s_Built, so the three vectors are filled before
    // templates takes their data() pointers. Reversing that order would store pointers to empty or
    // later reallocated buffers.
    static const bool s_Built = [] {
        TableTemplates& t = s_Templates;
        AddOffsetTable(t.offsetItems);
        AddWorkTable(t.workItems);
        AddMachineChecks(t.machineCheckItems);
        // Narrows size_t to int for the template's count field; fixed arrays use DIALOG_ITEM_COUNT
        // instead.
        const auto count = [](const std::vector<DialogItemTemplate>& items) { return static_cast<int>(items.size()); };
        // Each size leaves a margin past the lowest, rightmost item. For example, the work table
        // is 690 × 440 for buttons ending at 680, 414, and the machine checks are 690 × 476 for
        // buttons ending at 680, 466.
        t.templates = {
            {DIALOG_VERSION_INFO, "バージョン情報", 410, 266, kVersionItems, DIALOG_ITEM_COUNT(kVersionItems), 0},
            {DIALOG_CONTROL_POINT, "制御点", 350, 178, kControlPointItems, DIALOG_ITEM_COUNT(kControlPointItems), 0},
            {DIALOG_ORIGIN_NOTE, "制御基準点", 300, 138, kOriginNoteItems, DIALOG_ITEM_COUNT(kOriginNoteItems), 0},
            {DIALOG_COMMAND_MENU_PANEL, "メニュー", 88, 510, kCommandPanelItems, DIALOG_ITEM_COUNT(kCommandPanelItems),
             0},
            {DIALOG_OFFSET_TABLE, "工具補正値設定", 640, 362, t.offsetItems.data(), count(t.offsetItems), 0},
            {DIALOG_WORK_COORDINATES, "ワーク座標設定", 690, 440, t.workItems.data(), count(t.workItems), 0},
            {DIALOG_CUT_CHECK_SETTINGS, "干渉チェック", 670, 312, kCutCheckItems, DIALOG_ITEM_COUNT(kCutCheckItems), 0},
            {DIALOG_MACHINE_CHECK_SETTINGS, "機械干渉チェック", 690, 476, t.machineCheckItems.data(),
             count(t.machineCheckItems), 0},
        };
        return true;
    }();
    (void)s_Built;
    return s_Templates;
}

}  // namespace

// Returns a pointer into the static vector together with its size, 8. The pointer stays valid for
// the program's life because the vector is never changed after the first call.
DialogTemplateGroup TableDialogTemplates()
{
    TableTemplates& t = Templates();
    return {t.templates.data(), static_cast<int>(t.templates.size())};
}
