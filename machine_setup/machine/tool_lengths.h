// The two lengths of the current tool that the kinematics and the machine position read: declared
// here, below the tools, so that the machine code needs nothing above it. The tool code writes them
// (the profile's length when it builds the profile, tool_profile.h; the length shift when a tool is
// selected, current_tool.h; both include this header), on the thread that runs the interpreter.
#pragma once

extern double g_ToolLength;        // g_ToolHolderOffset + g_ToolProfileTop; 0 without tool
extern float g_CurrentToolLength;  // length shift that programmed positions refer to
