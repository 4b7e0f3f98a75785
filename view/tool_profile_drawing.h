// The tool outline of the tool panel: the point lists of the outline's arcs, the outline with its
// marks and labels drawn into a rectangle of the panel, and the tool's description (the dimension
// fields beside the large outline and the panel's title).
#pragma once
#include <vector>
#include "machine_setup/tools/tool_table.h"
#include "platform/ui/window_drawing.h"

// Stock colours of the panel's drawing (0x00BBGGRR).
constexpr unsigned TOOL_PANEL_BLACK = 0x00000000u;
constexpr unsigned TOOL_PANEL_WHITE = 0x00FFFFFFu;
constexpr unsigned TOOL_PANEL_GREY = 0x00808080u;
constexpr unsigned TOOL_PANEL_LIGHT_GREY = 0x00C0C0C0u;
constexpr unsigned TOOL_PANEL_RED = 0x000000FFu;
constexpr unsigned TOOL_PANEL_CYAN = 0x00FFFF00u;

// Shape values of an outline arc (mm, radians): the arc of radius `radius` about (centreX, centreY),
// x from the tool axis, y up from the tip.
struct ToolArcShape {
    int type;        // ToolTypeCode: 9 full circle, 7 T-THROW end angle, 6 oval, else bottom to side angle
    double radius;   // corner radius R
    double centreX;  // corner centre (cx, cy)
    double centreY;
    double diameter;     // D (type 6)
    double bottomAngle;  // radians (other types)
    double sideAngle;    // radians (other types)
    double endAngle;     // radians (type 7)
};

// The point lists (integer pixel offsets, rounded half up after scaling; a point equal to the
// previous one is dropped; none when the start angle is not below the end angle). Each replaces out.
void BuildToolArcPoints(const ToolArcShape& shape, double scale, std::vector<UiPoint>* out);
void BuildConcaveCornerPoints(double centreX, double centreY, double c, double scale, std::vector<UiPoint>* out);
void BuildTipArcPoints(double radius, double diameter, double tipHeight, double scale, std::vector<UiPoint>* out);
void BuildTaperCornerPoints(double radius, double x0, double y0, double taperAngle, double scale,
                            std::vector<UiPoint>* out);

// Polylines through a point list from origin (x added, y subtracted); the reversed one mirrors the
// points (x subtracted) and runs from the last to the first.
void DrawPolylineForward(DrawingHandle drawing, UiPoint origin, int count, const UiPoint* points);
void DrawPolylineReversed(DrawingHandle drawing, UiPoint origin, int count, const UiPoint* points);

// Zoom of the panel's labels and fields (1.0, or the enlargement ratio) and the label box size. The
// user-interface thread owns these (the tool panel sets them as it is shown, enlarged or switched, and
// draws with them); no other thread reads them.
extern double g_ToolPanelZoom;
extern int g_ToolPanelEnlarged;
extern int g_ToolViewMode;  // 0 whole tool with holder, 1 up to the holder, 2 cutting end
extern int g_ToolFieldWidth;
extern int g_ToolFieldHeight;
extern int g_ToolLabelWidth;
extern int g_ToolLabelHeight;
extern const int g_ToolFieldBaseWidth;
extern const int g_ToolFieldBaseHeight;
extern const int g_ToolLabelBaseWidth;
extern const int g_ToolLabelBaseHeight;

// Draws the current tool's outline (SelectCurrentTool made tool `number` current) into target with its
// marks and labels; nothing in silent mode or for an undefined tool. An outline without extent draws
// only its labels.
void DrawToolProfile(DrawingHandle drawing, const UiRect& target, int number, const ToolRecord& tool,
                     const ToolLengthRecord* length, const ArborRecord* arbor, double toolLength, int pen);

// One dimension field of the description: a label index (-1: text only) and its value.
struct ToolDescriptionField {
    int label;  // index into the dimension labels, or -1
    double value;
    const char* text;  // format when label is -1 ("D=%6.2f", "Import Dxf", ...)
};
// The fields of a tool's description, top to bottom (dimension fields of the type, then the length
// record's, then the arbor column apart in arborFields).
void CollectToolDescriptionFields(const ToolRecord& tool, const ToolLengthRecord* length, const ArborRecord* arbor,
                                  std::vector<ToolDescriptionField>* fields,
                                  std::vector<ToolDescriptionField>* arborFields);
// Draws the fields beside the outline rectangle (panel cells of window) and sets the panel's title.
void FormatToolDescription(WindowHandle window, const UiRect& outline, const ToolRecord& tool,
                           const ToolLengthRecord* length, const ArborRecord* arbor);
// The title of the panel for the spindle tool: type name, arbor note, " in " path, move pitch, " *".
void ComposeToolPanelTitle(const ToolRecord& tool, int arborInUse, char* text, int size);
// Dimension labels (25 of them): the shell's table of the interface language, or the built-in ones.
const char* GetToolDimensionLabel(int index);
// The shell's table: set when the frame makes the view (InstallViewShellHooks), read on the
// user-interface thread.
extern const char (*g_ToolDimensionLabelTable)[16];
