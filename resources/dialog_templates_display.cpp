// Templates of the colour, display, start-up state and movie dialogs.
#include "resources/dialog_template_groups.h"

#include "platform/ui/ui_constants.h"
#include "resources/dialog_ids_movie.h"

namespace {

const DialogItemTemplate kMovieSettingsItems[] = {
    {IDC_MOVIE_TIMING_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 8, 330, 86}, "1コマのタイミング", 0},
    {IDC_MOVIE_TOOL_CHANGE, DIALOG_ITEM_CHECKBOX, {25, 28, 170, 48}, "工具交換", 0},
    {IDC_MOVIE_AXIS_CHANGE, DIALOG_ITEM_CHECKBOX, {175, 28, 320, 48}, "軸方向変化", 0},
    {IDC_MOVIE_EACH_BLOCK, DIALOG_ITEM_CHECKBOX, {25, 56, 170, 76}, "1ブロック", 0},
    {IDC_MOVIE_UPDATE, DIALOG_ITEM_CHECKBOX, {175, 56, 320, 76}, "描画更新", 0},
    {IDC_MOVIE_NAME_GROUP, DIALOG_ITEM_GROUP_BOX, {10, 94, 330, 172}, "ファイル名", 0},
    {IDC_MOVIE_FILE_NAME, DIALOG_ITEM_STATIC, {25, 114, 320, 134}, "", 0},
    {IDC_MOVIE_AUTO_NAME, DIALOG_ITEM_CHECKBOX, {25, 142, 170, 162}, "自動命名", 0},
    {IDC_MOVIE_KEEP_PANELS, DIALOG_ITEM_CHECKBOX, {175, 142, 320, 162}, "ダイアログ表示", 0},
    {IDOK, DIALOG_ITEM_DEFAULT_BUTTON, {130, 184, 225, 210}, "OK", 0},
    {IDCANCEL, DIALOG_ITEM_BUTTON, {235, 184, 330, 210}, "キャンセル", 0},
};

const DialogTemplate kDisplayTemplates[] = {
    {DIALOG_MOVIE_SETTINGS, "動画保存設定(暫定仕様)", 340, 220, kMovieSettingsItems,
     DIALOG_ITEM_COUNT(kMovieSettingsItems), 0},
};

}  // namespace

DialogTemplateGroup DisplayDialogTemplates()
{
    return {kDisplayTemplates, DIALOG_ITEM_COUNT(kDisplayTemplates)};
}
