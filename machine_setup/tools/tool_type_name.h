// The display name of a tool: its own name, or the name of its type in the interface language. The
// tool panel's title and the tool-length result file use it.
#pragma once
#include "machine_setup/tools/tool_table.h"

// Writes the name of tool into text (size bytes, always terminated): "No Tool" for an undefined tool
// (or null), the tool's own name when it has one, else its type name.
void GetToolTypeName(const ToolRecord* tool, char* text, int size);
