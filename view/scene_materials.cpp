// The view's drawing materials from the colour settings, and the rebuilds that a change of colours asks
// for. The work blocks' own rebuild belongs to the work display.
#include "view/scene_materials.h"

#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/view_settings_services.h"
#include "platform/ui/gl_calls.h"
#include "platform/ui/repaint_requests.h"
#include "view/work_display.h"

// One material per pen colour, indexed like g_PenColours. UpdateSceneMaterials remakes all of
// them, while ApplyChangedColours remakes only the entries whose colour or flags changed.
SceneMaterial g_PenMaterials[PEN_COLOUR_COUNT];
SceneMaterial g_PaintMaterial;
SceneMaterial g_BaseModelMaterial;
SceneMaterial g_TopPathMaterial;
SceneMaterial g_TopPath2Material;
SceneMaterial g_ConstructionMaterial;
SceneMaterial g_ToolTopMaterial;
SceneMaterial g_ToolSideMaterial;
SceneMaterial g_ArborMaterial;
SceneMaterial g_HeadPartMaterials[HEAD_COLOUR_COUNT];
SceneMaterial g_TablePartMaterials[TABLE_COLOUR_COUNT];
SceneMaterial g_ViceMaterial;
SceneMaterial g_BasicModelsMaterial;
// Opaque black until MakeBackground first runs. RenderScene passes these four floats straight to
// GlClearColor.
float g_BackgroundColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// Row 0 (red) is also the colour of the zoom rectangle in DrawZoomRectangle.
const float g_AxisColours[6][4] = {
    {1.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.5f, 0.5f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f},
    {0.5f, 1.0f, 0.5f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 1.0f, 1.0f},
};

// Red is taken from the lowest byte, green from the next and blue from the third; the top byte is
// ignored. Example: 0x00FF8000 gives red 0, green 128/255 ≈ 0.502, blue 1.0, and returns 255.
int ColourToRgbaFloat(ColourValue colour, float alpha, SceneMaterial* material)
{
    material->rgba[0] = static_cast<float>(colour & 0xFFu) / 255.0f;
    material->rgba[1] = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    material->rgba[2] = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
    material->rgba[3] = alpha;
    return static_cast<int>((colour >> 16) & 0xFFu);
}

namespace {

// Converts through a local material so the same byte order applies, then copies all four floats;
// the background alpha is always 1.
void MakeBackground()
{
    SceneMaterial background;
    ColourToRgbaFloat(g_BackgroundColourSetting, 1.0f, &background);
    for (int k = 0; k < 4; ++k) g_BackgroundColour[k] = background.rgba[k];
}

// The rebuild flag of a head colour's lists.
unsigned char* HeadListFlag(int index)
{
    if (index == HEAD_COLOUR_HEAD1) return &g_RebuildHead1PartList;
    if (index == HEAD_COLOUR_HEAD2) return &g_RebuildHead2PartList;
    return &g_RebuildHeadPartLists;
}

// Same split for the table: TABLE1 and TABLE2 have their own flags, and every other index rebuilds
// all table part lists.
unsigned char* TableListFlag(int index)
{
    if (index == TABLE_COLOUR_TABLE1) return &g_RebuildTable1PartList;
    if (index == TABLE_COLOUR_TABLE2) return &g_RebuildTable2PartList;
    return &g_RebuildTablePartLists;
}

}  // namespace

// Unconditional: every material is remade and no rebuild flag is touched. The alpha is grouped by
// part: work and paint use g_WorkAlpha, tools g_ToolAlpha, and the machine parts g_MachineAlpha.
void UpdateSceneMaterials()
{
    for (int i = 0; i < PEN_COLOUR_COUNT; ++i) ColourToRgbaFloat(g_PenColours[i], g_WorkAlpha, &g_PenMaterials[i]);
    ColourToRgbaFloat(g_PaintColour, g_WorkAlpha, &g_PaintMaterial);
    ColourToRgbaFloat(g_BaseColour, g_BaseAlpha, &g_BaseModelMaterial);
    ColourToRgbaFloat(g_TopPathColour, 1.0f, &g_TopPathMaterial);
    ColourToRgbaFloat(g_TopPath2Colour, 1.0f, &g_TopPath2Material);
    ColourToRgbaFloat(g_ConstructionColour, 1.0f, &g_ConstructionMaterial);
    ColourToRgbaFloat(g_ToolTopColour, g_ToolAlpha, &g_ToolTopMaterial);
    ColourToRgbaFloat(g_ToolSideColour, g_ToolAlpha, &g_ToolSideMaterial);
    ColourToRgbaFloat(g_ArborColour, g_ToolAlpha, &g_ArborMaterial);
    for (int i = 0; i < HEAD_COLOUR_COUNT; ++i)
        ColourToRgbaFloat(g_HeadColours[i], g_MachineAlpha, &g_HeadPartMaterials[i]);
    for (int i = 0; i < TABLE_COLOUR_COUNT; ++i) {
        ColourToRgbaFloat(g_TableColours[i], g_MachineAlpha, &g_TablePartMaterials[i]);
    }
    ColourToRgbaFloat(g_ViceColour, g_MachineAlpha, &g_ViceMaterial);
    ColourToRgbaFloat(g_BasicColour, g_MachineAlpha, &g_BasicModelsMaterial);
    MakeBackground();
}

// previous holds the settings before the change, and the globals hold the new ones. Lists are
// flagged only where the part they colour is being displayed, so a hidden part is left for later.
// Work blocks are marked once, at the end, however many pens changed.
void ApplyChangedColours(const ColourSettings* previous)
{
    const ColourSettings* p = previous;
    int workBlocks = 0;
    for (int i = 0; i < PEN_COLOUR_COUNT; ++i) {
        // A change of a pen's flags alone also remakes its material and marks the work blocks.
        if (p->penColours[i] != g_PenColours[i] || p->penColourFlags[i] != g_PenColourFlags[i]) {
            workBlocks = 1;
            ColourToRgbaFloat(g_PenColours[i], g_WorkAlpha, &g_PenMaterials[i]);
        }
        // The second pen flags only affect the tool path list, and only while it is shown.
        if (p->penColourFlags2[i] != g_PenColourFlags2[i] && g_ShowToolPath) g_RebuildToolPathList = 1;
    }
    if (p->paintColour != g_PaintColour) {
        workBlocks = 1;
        ColourToRgbaFloat(g_PaintColour, g_WorkAlpha, &g_PaintMaterial);
    }
    if (p->baseColour != g_BaseColour) {
        g_RebuildBasicModelList = 1;
        ColourToRgbaFloat(g_BaseColour, g_BaseAlpha, &g_BaseModelMaterial);
    }
    const int topPath = p->topPathColour != g_TopPathColour;
    const int topPath2 = p->topPath2Colour != g_TopPath2Colour;
    const int construction = p->constructionColour != g_ConstructionColour;
    if (topPath) ColourToRgbaFloat(g_TopPathColour, 1.0f, &g_TopPathMaterial);
    if (topPath2) ColourToRgbaFloat(g_TopPath2Colour, 1.0f, &g_TopPath2Material);
    if (construction) ColourToRgbaFloat(g_ConstructionColour, 1.0f, &g_ConstructionMaterial);
    // The construction colour is used by both path lists, so it can flag either one.
    if ((topPath || construction) && g_ShowToolPath) g_RebuildToolPathList = 1;
    if ((topPath2 || construction) && g_ShowLinearToolPath) g_RebuildLinearToolPathList = 1;
    // Three parallel arrays, so that one loop handles the tool top, tool side and arbor.
    const ColourValue toolBefore[3] = {p->toolTopColour, p->toolSideColour, p->arborColour};
    const ColourValue toolNow[3] = {g_ToolTopColour, g_ToolSideColour, g_ArborColour};
    SceneMaterial* toolMaterials[3] = {&g_ToolTopMaterial, &g_ToolSideMaterial, &g_ArborMaterial};
    for (int i = 0; i < 3; ++i) {
        if (toolBefore[i] == toolNow[i]) continue;
        ColourToRgbaFloat(toolNow[i], g_ToolAlpha, toolMaterials[i]);
        if (g_ToolDisplayMode != PART_DISPLAY_OFF) g_RebuildToolList = 1;
    }
    // Any mode other than OFF counts as shown, semitransparent included.
    const int machineShown = g_MachineDisplayMode != PART_DISPLAY_OFF;
    for (int i = 0; i < HEAD_COLOUR_COUNT; ++i) {
        if (p->headColours[i] == g_HeadColours[i]) continue;
        ColourToRgbaFloat(g_HeadColours[i], g_MachineAlpha, &g_HeadPartMaterials[i]);
        if (machineShown) *HeadListFlag(i) = 1;
    }
    for (int i = 0; i < TABLE_COLOUR_COUNT; ++i) {
        if (p->tableColours[i] == g_TableColours[i]) continue;
        ColourToRgbaFloat(g_TableColours[i], g_MachineAlpha, &g_TablePartMaterials[i]);
        if (machineShown) *TableListFlag(i) = 1;
    }
    if (p->viceColour != g_ViceColour) {
        ColourToRgbaFloat(g_ViceColour, g_MachineAlpha, &g_ViceMaterial);
        if (machineShown) g_RebuildViceModelsList = 1;
    }
    if (p->basicColour != g_BasicColour) {
        ColourToRgbaFloat(g_BasicColour, g_MachineAlpha, &g_BasicModelsMaterial);
        if (machineShown) g_RebuildMachineBasicModelsList = 1;
    }
    if (p->backgroundColourSetting != g_BackgroundColourSetting) MakeBackground();
    if (workBlocks) MarkWorkBlocksForRebuild();
}

// The same colour is set as diffuse and ambient for both faces; specular is not set here.
void SetSceneMaterial(const SceneMaterial* material)
{
    GlMaterialfv(UI_GL_FRONT_AND_BACK, UI_GL_DIFFUSE, material->rgba);
    GlMaterialfv(UI_GL_FRONT_AND_BACK, UI_GL_AMBIENT, material->rgba);
}
