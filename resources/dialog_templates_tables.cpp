// Templates of the offset tables, control point, check settings and version dialogs.
#include "resources/dialog_template_groups.h"

DialogTemplateGroup TableDialogTemplates()
{
    return {nullptr, 0};
}
