// Templates of the colour, display, start-up state and movie dialogs.
#include "resources/dialog_template_groups.h"

DialogTemplateGroup DisplayDialogTemplates()
{
    return {nullptr, 0};
}
