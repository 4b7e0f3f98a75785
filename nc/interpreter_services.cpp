// The shell and view values the interpreter reads, with their headless start values, and the calls
// that go through the hooks the shell and the view install.
#include "nc/interpreter_state.h"

// Stays -1 until the shell picks a reader plug-in. ResetInterpreterState counts the program as
// started at once when this is 0 or more.
int g_ActiveReaderPlugin = -1;
int g_EditorOpen = 0;
int g_EditorFollowsRun = 0;
int g_ReportCheckRunning = 0;
char g_NcFilePath[kPathSize] = {};
int g_ShowWorkCoordinates = 0;
int g_ShowExtentsInWorkCoordinates = 0;
double g_PathToolTipPoint[3] = {};
// Zero-initialized, so every hook is null and each call below does nothing until the shell or the
// view installs that hook.
InterpreterUiHooks g_InterpreterUiHooks = {};

void EditorFollowRunLine(int editorKind, int lineNumber)
{
    // Each call tests its own hook, so the shell and the view may install only some. Arguments go
    // to the hook unchanged and nothing comes back.
    if (g_InterpreterUiHooks.editorFollowRunLine) g_InterpreterUiHooks.editorFollowRunLine(editorKind, lineNumber);
}

void EditorJumpToLine(int editorKind, int lineNumber, int third)
{
    if (g_InterpreterUiHooks.editorJumpToLine) g_InterpreterUiHooks.editorJumpToLine(editorKind, lineNumber, third);
}

void BeginPanelDraw(WindowHandle window)
{
    if (g_InterpreterUiHooks.beginPanelDraw) g_InterpreterUiHooks.beginPanelDraw(window);
}

void EndPanelDraw(WindowHandle window)
{
    if (g_InterpreterUiHooks.endPanelDraw) g_InterpreterUiHooks.endPanelDraw(window);
}

void DrawAxisLabelColumn()
{
    if (g_InterpreterUiHooks.drawAxisLabelColumn) g_InterpreterUiHooks.drawAxisLabelColumn();
}

void DrawMeasurePointPanel()
{
    if (g_InterpreterUiHooks.drawMeasurePointPanel) g_InterpreterUiHooks.drawMeasurePointPanel();
}

void DrawWorkExtentsPanel()
{
    if (g_InterpreterUiHooks.drawWorkExtentsPanel) g_InterpreterUiHooks.drawWorkExtentsPanel();
}

void UpdateMenuChecks()
{
    if (g_InterpreterUiHooks.updateMenuChecks) g_InterpreterUiHooks.updateMenuChecks();
}
