// Templates of the work save, definitions, edits, painting and pitch dialogs.
#include "resources/dialog_template_groups.h"

DialogTemplateGroup WorkCommandDialogTemplates()
{
    return {nullptr, 0};
}
