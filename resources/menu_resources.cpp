// The menu bar 109, accelerator table 109 and the string table. The English captions are those of the
// message file "qumbra5000.mes" shipped beside the program (same order; a test keeps them together).
#include "resources/menu_command_ids.h"
#include "resources/menu_resources.h"

#include <cstdio>

namespace {

// Short aliases for the flag bits, so that each row of the table below fits on one line.
const unsigned P = MF_POPUP;
const unsigned S = MF_SEPARATOR;
const unsigned G = MF_GRAYED;

// A flat list in display order. A popup row at depth d opens the container for the rows at depth d
// + 1 that follow it, until the next popup at depth d. Only the Japanese caption reaches the built
// menu. The two consecutive separators in the cutting popup become two separator items.
const MenuResourceItem kMainMenu[] = {
    {0, P, 0, "NCデータ(&N)", "NC Data(&N)"},
    {1, 0, IDM_SELECT_NC_DATA, "選択（&S）", "Select(&S)"},
    {1, 0, IDM_SELECT_NC_DATA_AND_DEFINE_STOCK, "選択して最適被切削材定義(&W)", "Select and Define Optimal Stock(&W)"},
    {1, G, IDM_VERIFICATION_REPORT, "帳票出力（&V）", "Verification Report(&V)"},
    {1, S, 0, "", ""},
    {1, G, IDM_EDIT_NC_IN_EDITOR, "エディター編集(&E)", "Edit in Editor(&E)"},
    {1, S, 0, "", ""},
    {1, 0, IDM_EXIT, "終了（&X）", "Exit(&X)"},
    {0, P, 0, "被切削材(&W)", "Work(&W)"},
    {1, 0, IDM_LOAD_WORK, "DME,DMF,STL,,,読み込み(&L)", "Load DME,DMF,STL,,,(&L)"},
    {1, G, IDM_SAVE_WORK, "DME,STL,,,保存(&S)", "Save DME,STL,,,(&S)"},
    {1, 0, IDM_DEFINE_WORK_BY_TWO_POINTS, "2点指示定義(&D)", "Define by Two Points(&D)"},
    {1, 0, IDM_DEFINE_WORK_FROM_ORIGIN, "ワーク座標原点基準定義(&W)", "Define from Work Origin(&W)"},
    {1, 0, IDM_DEFINE_CYLINDER_WORK, "円柱定義(&U)", "Define Cylinder(&U)"},
    {1, S, 0, "", ""},
    {1, 0, IDM_WORK_PITCH, "ピッチ（精度）指定(&P)", "Pitch (Accuracy)(&P)"},
    {1, G, IDM_DELETE_DISABLE_ENABLE_WORK, "削除/無効化/有効化(&N)", "Delete/Disable/Enable(&N)"},
    {1, S, 0, "", ""},
    {1, G, IDM_OFFSET_WORK, "オフセット(&O)", "Offset(&O)"},
    {1, G, IDM_ROTATE_WORK, "回転(&R)", "Rotate(&R)"},
    {1, G, IDM_MOVE_WORK, "移動(&M)", "Move(&M)"},
    {1, G, IDM_XYZ_VALUE_CUT, "XYZ値カット(&Z)", "XYZ Value Cut(&Z)"},
    {1, S, 0, "", ""},
    {1, G, IDM_PAINT_ALL, "ペンキの全面塗り(&A)", "Paint All(&A)"},
    {1, G, IDM_STRIP_PAINT, "ペンキをはがす(&C)", "Strip Paint(&C)"},
    {1, G, IDM_STRIP_PEN_COLOUR, "ペンの色をはがす(&E)", "Strip Pen Colour(&E)"},
    {1, S, 0, "", ""},
    {1, G, IDM_BASIC_MODEL, "基準形状指定(&B)", "Basic Model(&B)"},
    {1, G, IDM_DIFFERENCE_PAINTING, "差分塗り(&F)", "Difference Painting(&F)"},
    {1, 0, IDM_LOAD_VICE_MODEL, "バイス形状(STL)読み込み(&V)", "Load Vice Model (STL)(&V)"},
    {0, P, 0, "切削(&C)", "Cutting(&C)"},
    {1, G, IDM_REAL_CUTTING, "実切削(&R)", "Real Cutting(&R)"},
    {1, G, IDM_SKIP_CUTTING, "スキップ切削(&S)", "Skip Cutting(&S)"},
    {1, G, IDM_CUT_AND_SHOW_RESULT, "結果表示(&F or F5キー)", "Cut and Show Result(&F or F5)"},
    {1, S, 0, "", ""},
    {1, P, 0, "停止位置の指定(&N)", "Stop Position(&N)"},
    {2, 0, IDM_STOP_NON_STOP, "ノンストップ(&0)", "Non-stop(&0)"},
    {2, 0, IDM_STOP_AT_M00, "M00で停止(&1)", "At M00(&1)"},
    {2, 0, IDM_STOP_AT_M00_M01, "M00とM01で停止(&2)", "At M00 and M01(&2)"},
    {2, 0, IDM_STOP_SINGLE_BLOCK, "シングルブロック(&3)", "Single Block(&3)"},
    {2, 0, IDM_STOP_AT_DEFINED_POSITIONS, "定義位置で停止(&4)", "At Defined Positions(&4)"},
    {1, S, 0, "", ""},
    {1, G, IDM_TOOL_PATH, "パス表示(&P or F6キー)", "Tool Path(&P or F6)"},
    {1, G, IDM_TOOL_PATH_LINEAR, "回転成分を補間しないパス表示(&D or F7)",
     "Tool Path without Rotary Interpolation(&D or F7)"},
    {1, 0, IDM_PATH_CONSTRUCTION_POINTS, "パスの構成点表示(&C)", "Path Construction Points(&C)"},
    {1, S, 0, "", ""},
    {1, S, 0, "", ""},
    {1, P, 0, "工具先端点制御(&T)", "Tool Centre Point Control(&T)"},
    {2, 0, IDM_TOOL_CENTRE_NORMAL, "通常(&N)", "Normal(&N)"},
    {2, 0, IDM_TOOL_CENTRE_FORCED_1, "強制指定-タイプ1(&1)", "Forced Type 1(&1)"},
    {2, 0, IDM_TOOL_CENTRE_FORCED_2, "強制指定-タイプ2(&2)", "Forced Type 2(&2)"},
    {1, 0, IDM_OPTIONAL_BLOCK_SKIP, "オプショナルブロックスキップ設定(&B)", "Optional Block Skip(&B)"},
    {1, 0, IDM_REAL_ROTARY_MOTION, "回転動作実加工モード(&A)", "Real Rotary Motion Mode(&A)"},
    {1, 0, IDM_REAL_RAPID_MOTION, "早送り部実加工モード(&0)", "Real Rapid Motion Mode(&0)"},
    {1, S, 0, "", ""},
    {1, 0, IDM_RADIUS_OFFSETS, "工具径補正値設定(&K)", "Radius Offsets(&K)"},
    {1, 0, IDM_LENGTH_OFFSETS, "工具長補正値設定(&L)", "Length Offsets(&L)"},
    {1, 0, IDM_WORK_COORDINATE_SYSTEMS, "ワーク座標系設定(&W)", "Work Coordinate Systems(&W)"},
    {1, 0, IDM_CONTROL_POINT, "制御点座標値設定(&X)", "Control Point Coordinates(&X)"},
    {1, S, 0, "", ""},
    {1, 0, IDM_CUTTING_CHECK_SETTINGS, "切削干渉チェックの設定(&I)", "Cutting Check Settings(&I)"},
    {1, 0, IDM_MOVIE_SETTINGS, "動画保存設定(&V) - 暫定仕様", "Movie Settings(&V) - Provisional"},
    {0, P, 0, "設定ファイル(&F)", "Setting Files(&F)"},
    {1, 0, IDM_TOOL_TABLE_FILE, "工具設定ファイルの指定(&T) 編集:F2キー", "Tool Table File(&T) Edit:F2"},
    {1, 0, IDM_CONTROLLER_FILE, "コントローラー定義ファイルの指定(&C) 編集:F3キー", "Controller File(&C) Edit:F3"},
    {1, 0, IDM_MACHINE_FILE, "機械定義ファイルの指定(&M) 編集:F4キー", "Machine File(&M) Edit:F4"},
    {1, S, 0, "", ""},
    {1, 0, IDM_MACHINE_CHECK_SETTINGS, "構造物干渉チェックの設定(&S)", "Machine Check Settings(&S)"},
    {1, 0, IDM_STARTUP_STATE, "起動時の状態設定(&I)", "Start-up State(&I)"},
    {0, P, 0, "表示(&D)", "Display(&D)"},
    {1, 0, IDM_AXIS_TRIAD, "座標軸表示(&O)", "Axis Triad(&O)"},
    {1, 0, IDM_PERSPECTIVE, "遠近感(&@)", "Perspective(&@)"},
    {1, 0, IDM_DISPLAY_VISIBILITY, "表示ON/OFF/半透明制御(&P)", "Display On/Off/Semi-transparent(&P)"},
    {1, 0, IDM_COMMAND_MENU, "コマンドメニュー表示(&M)", "Command Menu(&M)"},
    {1, 0, IDM_TOOL_PANEL, "工具表示ダイアログ表示(&T)", "Tool Panel(&T)"},
    {1, 0, IDM_COLOURS, "色の設定(&W)", "Colours(&W)"},
    {0, P, 0, "ヘルプ(&H)", "Help(&H)"},
    {1, 0, IDM_HELP, "ヘルプ(&H or F1キー)", "Help(&H or F1)"},
    {1, 0, IDM_VERSION_INFO, "バージョン/環境情報(&V)", "Version and Environment(&V)"},
};

// Two keys lead to the same command, so either Alt+"?" or Alt+"/" opens the version dialog.
const AcceleratorEntry kMainAccelerators[] = {
    {FALT, '?', IDM_VERSION_INFO},
    {FALT, '/', IDM_VERSION_INFO},
};
// The count is written out rather than derived from the array, so it has to change with
// kMainAccelerators.
const AcceleratorTable kMainAcceleratorTable = {kMainAccelerators, 2};

// One string-table entry. Entries are found by a linear search on id, so the first entry with a
// given id wins.
struct StringResource {
    int id;
    const char* text;
};
const StringResource kStrings[] = {
    {STRING_CLASS_NAME, "QUMBRA5000"},
};

// A separator is tested first and a popup second. A plain item keeps only the grayed bit of the
// row's flags, with MF_STRING added, so any other bit in the table has no effect on it.
void AppendResourceItem(MenuHandle menu, const MenuResourceItem& item, MenuHandle subMenu)
{
    if (item.flags & MF_SEPARATOR) {
        AppendUiMenuItem(menu, MF_SEPARATOR, 0, nullptr);
    } else if (item.flags & MF_POPUP) {
        AppendUiSubMenu(menu, subMenu, item.japanese);
    } else {
        AppendUiMenuItem(menu, MF_STRING | (item.flags & MF_GRAYED), item.id, item.japanese);
    }
}

}  // namespace

// Only MENU_MAIN is known. The count comes from the array's size, so adding rows needs no other
// change. count must point to writable memory, since it is written on both paths.
const MenuResourceItem* GetMenuResourceItems(int id, int* count)
{
    // An unknown id still sets *count to 0, so callers may loop on the count without checking the
    // pointer.
    if (id != MENU_MAIN) {
        *count = 0;
        return nullptr;
    }
    *count = static_cast<int>(sizeof kMainMenu / sizeof kMainMenu[0]);
    return kMainMenu;
}

MenuHandle LoadMenuResource(int id)
{
    int count = 0;
    const MenuResourceItem* items = GetMenuResourceItems(id, &count);
    if (items == nullptr) return nullptr;
    MenuHandle bar = CreateUiMenu();
    // levels[d] is the menu that rows of depth d go into. levels[0] is the bar, and the deeper
    // levels start empty until a popup row opens them.
    MenuHandle levels[3] = {bar, nullptr, nullptr};
    for (int i = 0; i < count; ++i) {
        const MenuResourceItem& item = items[i];
        // Rows are skipped silently when their depth is outside 0..2 or their parent popup is not
        // open. An example is a depth-2 row that comes before any depth-1 popup of the current
        // top-level menu.
        if (item.depth < 0 || item.depth > 2 || levels[item.depth] == nullptr) continue;
        // Only depths 0 and 1 get a new popup, because a popup at depth 2 would have no deeper
        // level to fill.
        MenuHandle subMenu = (item.flags & MF_POPUP) && item.depth < 2 ? CreateUiPopupMenu() : nullptr;
        AppendResourceItem(levels[item.depth], item, subMenu);
        if (subMenu != nullptr) {
            levels[item.depth + 1] = subMenu;
            // A new top-level popup closes the nested popup of the previous one. Without this, its
            // depth-2 rows could land in another menu's submenu. For example, the five
            // stop-position rows go into "Stop Position", and levels[2] is cleared when "Setting
            // Files" opens.
            if (item.depth == 0) levels[2] = nullptr;
        }
    }
    return bar;
}

const AcceleratorTable* LoadAcceleratorTable(int id)
{
    // The pointer refers to a static table, so the caller must not free it and may keep it.
    return id == ACCELERATORS_MAIN ? &kMainAcceleratorTable : nullptr;
}

// For size < 1 the function returns 0 and leaves text untouched. Otherwise text is emptied first,
// so an unknown id yields "" and a return of 0.
int LoadStringResource(int id, char* text, int size)
{
    if (size < 1) return 0;
    text[0] = '\0';
    for (const StringResource& entry : kStrings) {
        if (entry.id == id) {
            // snprintf returns the full length even when it truncates.
            const int length = std::snprintf(text, size, "%s", entry.text);
            // The return value is the number of bytes actually stored. For example, with size 5
            // and "QUMBRA5000", snprintf returns 10, writes four characters plus the terminator,
            // and this line returns 4.
            return length < size ? length : size - 1;
        }
    }
    return 0;
}
