// Templates of the tool panel's dialogs.
#include "resources/dialog_template_groups.h"

DialogTemplateGroup ToolPanelDialogTemplates()
{
    return {nullptr, 0};
}
