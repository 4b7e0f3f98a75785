// The display name of a tool by its type.
#include "machine_setup/tools/tool_type_name.h"

#include <cstdio>

#include "platform/ui/shell_services.h"

namespace {

const char* Pick(const char* english, const char* japanese) { return g_EnglishUi ? english : japanese; }

// The name of the tool's type; an oval tool whose radial semi-axis passes its radius is an oval-R mill.
const char* TypeName(const ToolRecord& t)
{
    if (t.type == TOOL_OVAL && t.cornerCentreRadius > t.diameter / 2.0f) {
        return Pick("Oval-R Mill", "複合楕円ミル");
    }
    const ToolTypeTraits& traits = GetToolTypeTraits(t.type);
    return Pick(traits.english, traits.japanese);
}

}  // namespace

void GetToolTypeName(const ToolRecord* tool, char* text, int size)
{
    if (text == nullptr || size <= 0) return;
    const char* name = tool == nullptr || !tool->defined                ? Pick("No Tool", "工具無し")
                       : tool->name != nullptr && tool->name[0] != '\0' ? tool->name
                                                                        : TypeName(*tool);
    std::snprintf(text, static_cast<size_t>(size), "%s", name);
}
