// The dialog templates by group: each group's file holds the templates of one family of dialogs, and
// GetDialogTemplate looks through them all.
#pragma once
#include "platform/ui/dialog.h"

struct DialogTemplateGroup {
    const DialogTemplate* templates;
    int count;
};

DialogTemplateGroup WorkCommandDialogTemplates();  // work save, definitions, edits, painting, pitch
DialogTemplateGroup ToolPanelDialogTemplates();    // tool panel and jog
DialogTemplateGroup DisplayDialogTemplates();      // colours, display, start-up state, movies
DialogTemplateGroup TableDialogTemplates();        // offset tables, control point, checks, version

#define DIALOG_ITEM_COUNT(items) static_cast<int>(sizeof(items) / sizeof((items)[0]))
