// The external editor: opening the current NC program in it, closing it at exit, and opening the
// setting and definition files in the editors the settings name for them. The NC program's editor is
// a stand-in (editor_bridge_standin.cpp) until the editor bridge is built: it does nothing.
#pragma once
#include "platform/ui/ui_types.h"

// Opens g_NcFilePath in the configured editor (stand-in: nothing).
void OpenNcFileInEditor();
// Closes the external editor at exit (stand-in: nothing).
void CloseEditor(int editorKind);
// Opens file with the editor program (window: the owner; not used here). A file path holding a blank
// is passed in double quotes, so that it reaches the editor as one name. A program that cannot be
// started is not reported. Returns 1 when the program was started, 0 otherwise.
int LaunchEditorQuoted(WindowHandle window, const char* program, const char* file);
