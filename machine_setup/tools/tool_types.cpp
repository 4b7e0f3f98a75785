// The tool types' traits, one row per ToolTypeCode, and their look-up.
#include "machine_setup/tools/tool_types.h"

#include "machine_setup/tools/tool_table.h"

namespace {

// The unknown type's row says what the system does with a code it does not know: a revolved profile
// with the general name, which needs no diameter and takes every length line.
const ToolTypeTraits kToolTypes[] = {
    {TOOL_UNKNOWN, "Other Tool", "その他の工具", 0, 0, 0, 1, LENGTH_TWO_A, LENGTH_THREE_A, TOOL_CUT_PROFILE},
    {TOOL_GENERAL, "Other Tool", "その他の工具", 1, 1, 0, 1, LENGTH_TWO_A, LENGTH_THREE_A, TOOL_CUT_PROFILE},
    {TOOL_BALL, "Ball End mill", "ボールエンドミル", 1, 1, 1, 1, LENGTH_TWO_A, LENGTH_THREE_A, TOOL_CUT_BALL},
    {TOOL_FLAT, "Flat End mill", "フラットエンドミル", 1, 1, 0, 1, LENGTH_TWO_A, LENGTH_THREE_A, TOOL_CUT_FLAT},
    {TOOL_BULL, "Bull End mill", "ブルエンドミル", 1, 1, 0, 1, LENGTH_TWO_A, LENGTH_THREE_A, TOOL_CUT_PROFILE},
    {TOOL_TAPER_BALL, "Taper Ball End mill", "テーパーボールエンドミル", 1, 1, 1, 1, LENGTH_TWO_A, LENGTH_THREE_A,
     TOOL_CUT_PROFILE},
    {TOOL_VERTICAL, "Vertical Mill", "バーティカルミル", 1, 1, 0, 1, LENGTH_TWO, LENGTH_THREE, TOOL_CUT_FLAT},
    {TOOL_OVAL, "Oval Mill", "オーバルミル", 1, 1, 0, 1, LENGTH_TWO_A, LENGTH_THREE_A, TOOL_CUT_PROFILE},
    {TOOL_T_SLOT, "T-Throw", "Tスロー", 1, 1, 0, 1, LENGTH_TWO_A, LENGTH_THREE, TOOL_CUT_T_SLOT},
    {TOOL_SPHERE, "Other Tool", "その他の工具", 1, 1, 0, 1, LENGTH_TWO, LENGTH_THREE, TOOL_CUT_PROFILE},
    {TOOL_RADIUS, "Radius Mill", "ラジアスミル", 1, 1, 0, 1, LENGTH_TWO, LENGTH_THREE, TOOL_CUT_RADIUS},
    {TOOL_SCRIBING, "Kegaki Tool", "ケガキ工具", 0, 1, 0, 0, LENGTH_TWO_A, LENGTH_THREE_A, TOOL_CUT_PROFILE},
    {TOOL_DXF, "Import Dxf", "Import Dxf", 0, 0, 0, 1, LENGTH_TWO_A, LENGTH_THREE_A, TOOL_CUT_PROFILE},
    {TOOL_STL, "Import Tool", "Import Tool", 0, 0, 0, 1, LENGTH_TWO_A, LENGTH_THREE_A, TOOL_CUT_BODY},
};

}  // namespace

const ToolTypeTraits& GetToolTypeTraits(int type)
{
    for (const ToolTypeTraits& traits : kToolTypes) {
        if (traits.type == type) return traits;
    }
    return kToolTypes[0];
}

ToolTypeCode KnownToolType(int type) { return static_cast<ToolTypeCode>(GetToolTypeTraits(type).type); }
