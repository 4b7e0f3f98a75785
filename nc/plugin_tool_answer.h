// The tool answer of the reader and NC tool plug-ins: the block of values a library writes for a tool,
// made from a tool record and applied back to one. Shared by reader_plugin.cpp and nc_tool_plugin.cpp.
#pragma once
#include "nc/reader_plugin.h"

struct PluginToolAnswer {
    int type;  // type code: below 100 the ToolTypeCode, 100 and above a coded type
    float diameter;
    float radius[4];    // corner radius, second radius, bottom angle, tip flat diameter
    float e;            // corner-centre radius
    float f;            // corner-centre height
    float bottomAngle;  // written by some libraries; the radius block's [2] is used
    float angle[2];     // side angle, top diameter
    float extra[2];     // vertical inset (T-slot head length), neck diameter
    float cuttingLength;
    char name[PLUGIN_TOOL_NAME_SIZE];
    float positioningLength;
    int pen;
};

// The answer block filled from tool (so values a library leaves alone keep the tool's), an empty name,
// and the given positioning length and pen.
void FillToolAnswer(const ToolRecord& tool, float positioningLength, int pen, PluginToolAnswer* answer);
// The ToolTypeCode an answer's type code gives, or -1 when the system cannot build such a tool (a
// negative or unknown code, or a tool made from a DXF outline or an STL body, which a plug-in
// cannot hand over).
int PluginToolType(int code);
// Applies answer to tool: type, dimensions and name (the old name freed). 0, leaving tool alone, when
// the answer's type cannot be built.
int ApplyToolAnswer(const PluginToolAnswer& answer, ToolRecord* tool);
