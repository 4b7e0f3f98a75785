// The state of the frame's menu items: the items that need a work, the check marks that mirror the
// settings, and the menus greyed while a run is in progress.
#include "app/message_file.h"

#include "app/plugins.h"
#include "machine_setup/controller/controller_definition.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/settings/work_settings.h"
#include "nc/interpreter_state.h"
#include "platform/ui/menu.h"
#include "platform/ui/shell_services.h"
#include "machine_setup/machine/modal_values.h"
#include "machine_setup/settings/command_line_values.h"
#include "machine_setup/settings/view_settings_services.h"
#include "resources/menu_command_ids.h"
#include "work_model/work_state.h"

namespace {

// The items that need a work (the difference painting also needs a basic model).
const int kWorkEditItems[] = {IDM_DELETE_DISABLE_ENABLE_WORK,
                              IDM_SAVE_WORK,
                              IDM_ROTATE_WORK,
                              IDM_MOVE_WORK,
                              IDM_OFFSET_WORK,
                              IDM_XYZ_VALUE_CUT,
                              IDM_PAINT_ALL,
                              IDM_STRIP_PAINT,
                              IDM_STRIP_PEN_COLOUR,
                              IDM_BASIC_MODEL};
const int kDifferencePaintItem = IDM_DIFFERENCE_PAINTING;

// Positions of the menu bar's popups.
const int kNcDataMenu = 0;
const int kWorkMenu = 1;
const int kRunMenu = 2;
const int kSettingFilesMenu = 3;
const int kDisplayMenu = 4;
const int kWorkMenuKeptPosition = 5;
const int kColourSettingsPosition = 5;
const int kMovieSettingsItem = IDM_MOVIE_SETTINGS;

void CheckItem(MenuHandle menu, int id, int on) { CheckUiMenuItem(menu, id, on ? MF_CHECKED : MF_UNCHECKED); }

void SetPosition(MenuHandle popup, int position, unsigned state)
{
    if (popup != nullptr && position >= 0) EnableUiMenuItem(popup, position, MF_BYPOSITION | state);
}

void SetAllPositions(MenuHandle popup, int except, unsigned state)
{
    const int count = popup != nullptr ? CountUiMenuItems(popup) : 0;
    for (int position = 0; position < count; ++position) {
        if (position != except) SetPosition(popup, position, state);
    }
}

// The positions a run greys and its end enables again.
void SetRunMenus(MenuHandle menu, unsigned state)
{
    MenuHandle ncData = GetUiSubMenu(menu, kNcDataMenu);
    for (int position = 0; position <= 2; ++position) SetPosition(ncData, position, state);
    SetAllPositions(GetUiSubMenu(menu, kWorkMenu), kWorkMenuKeptPosition, state);
    MenuHandle run = GetUiSubMenu(menu, kRunMenu);
    const int runPositions[] = {0, 1, 2, 6, 7};
    for (int position : runPositions) SetPosition(run, position, state);
    SetAllPositions(GetUiSubMenu(menu, kSettingFilesMenu), -1, state);
    SetPosition(GetUiSubMenu(menu, kDisplayMenu), kColourSettingsPosition, state);
    EnableUiMenuItem(menu, kMovieSettingsItem, MF_BYCOMMAND | state);
    // The control point and the work coordinates are the run's until it ends, even at a stop.
    EnableUiMenuItem(menu, IDM_CONTROL_POINT, MF_BYCOMMAND | state);
    EnableUiMenuItem(menu, IDM_WORK_COORDINATE_SYSTEMS, MF_BYCOMMAND | state);
}

}  // namespace

void EnableWorkEditMenu(MenuHandle menu, unsigned state)
{
    if (menu == nullptr) return;
    for (int id : kWorkEditItems) EnableUiMenuItem(menu, id, MF_BYCOMMAND | state);
    if (g_BasicModelPath[0] != '\0') EnableUiMenuItem(menu, kDifferencePaintItem, MF_BYCOMMAND | state);
}

void UpdateMenuChecks(MenuHandle menu)
{
    if (menu == nullptr) return;
    CheckItem(menu, IDM_PATH_CONSTRUCTION_POINTS, g_ShowConstructionPoints);
    CheckItem(menu, IDM_TOOL_PATH, g_ShowToolPath);
    CheckItem(menu, IDM_TOOL_PATH_LINEAR, g_ShowLinearToolPath);
    const int centreItem = g_ToolCentreMode == 0   ? IDM_TOOL_CENTRE_NORMAL
                           : g_ToolCentreMode == 1 ? IDM_TOOL_CENTRE_FORCED_1
                                                   : IDM_TOOL_CENTRE_FORCED_2;
    for (int id = IDM_TOOL_CENTRE_NORMAL; id <= IDM_TOOL_CENTRE_FORCED_2; ++id) CheckItem(menu, id, id == centreItem);
    for (int id = IDM_STOP_NON_STOP; id <= IDM_STOP_AT_DEFINED_POSITIONS; ++id) CheckItem(menu, id, 0);
    CheckItem(menu, IDM_STOP_NON_STOP + LoadRunFlag(g_StopMode), 1);
    CheckItem(menu, IDM_REAL_ROTARY_MOTION, g_RealRotation);
    CheckItem(menu, IDM_REAL_RAPID_MOTION, g_RealRapid);
    if (g_NcComPlugin != nullptr) CheckItem(menu, IDM_NC_COM_PLUGIN, g_UseNcComPlugin == 0);
    CheckItem(menu, 213, g_ShowCommandMenuPanel);
    CheckItem(menu, IDM_TOOL_PANEL, g_ShowToolPanel);
    CheckItem(menu, IDM_AXIS_TRIAD, g_ShowAxisTriad);
    CheckItem(menu, IDM_PERSPECTIVE, g_Perspective);
}

void DisableMenusForRun(WindowHandle frame, MenuHandle menu)
{
    if (menu == nullptr) return;
    SetRunMenus(menu, MF_GRAYED);
    DrawUiMenuBar(frame);
}

void EnableMenusAfterRun(WindowHandle frame, MenuHandle menu)
{
    if (menu == nullptr) return;
    SetRunMenus(menu, MF_ENABLED);
    MenuHandle run = GetUiSubMenu(menu, kRunMenu);
    const int count = run != nullptr ? CountUiMenuItems(run) : 0;
    const int fromEnd[] = {14, 13, 11, 1};
    for (int back : fromEnd) SetPosition(run, count - back, MF_ENABLED);
    // The work menu's positions were enabled as a whole: the items that need a work (or a basic model)
    // are greyed again when there is none.
    if (!g_WorkDefined) EnableWorkEditMenu(menu, MF_GRAYED);
    if (!g_WorkDefined || g_BasicModelPath[0] == '\0') {
        EnableUiMenuItem(menu, kDifferencePaintItem, MF_BYCOMMAND | MF_GRAYED);
    }
    DrawUiMenuBar(frame);
}
