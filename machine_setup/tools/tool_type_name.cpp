// The display name of a tool by its type.
#include "machine_setup/tools/tool_type_name.h"

#include <cstdio>

#include "platform/ui/shell_services.h"

namespace {

const char* Pick(const char* english, const char* japanese) { return g_EnglishUi ? english : japanese; }

const char* TypeName(const ToolRecord& t)
{
    switch (t.type) {
    case TOOL_BALL: return Pick("Ball End mill", "ボールエンドミル");
    case TOOL_FLAT: return Pick("Flat End mill", "フラットエンドミル");
    case TOOL_BULL: return Pick("Bull End mill", "ブルエンドミル");
    case TOOL_TAPER_BALL: return Pick("Taper Ball End mill", "テーパーボールエンドミル");
    case TOOL_VERTICAL: return Pick("Vertical Mill", "バーティカルミル");
    case TOOL_OVAL:
        return t.cornerCentreRadius > t.diameter / 2.0f ? Pick("Oval-R Mill", "複合楕円ミル")
                                                        : Pick("Oval Mill", "オーバルミル");
    case TOOL_T_SLOT: return Pick("T-Throw", "Tスロー");
    case TOOL_RADIUS: return Pick("Radius Mill", "ラジアスミル");
    case TOOL_SCRIBING: return Pick("Kegaki Tool", "ケガキ工具");
    case TOOL_DXF: return "Import Dxf";
    case TOOL_STL: return "Import Tool";
    default: return Pick("Other Tool", "その他の工具");
    }
}

}  // namespace

void GetToolTypeName(const ToolRecord* tool, char* text, int size)
{
    if (text == nullptr || size <= 0) return;
    const char* name = tool == nullptr || !tool->defined ? Pick("No Tool", "工具無し")
                       : tool->name != nullptr && tool->name[0] != '\0' ? tool->name
                                                                         : TypeName(*tool);
    std::snprintf(text, static_cast<size_t>(size), "%s", name);
}
