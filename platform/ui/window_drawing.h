// 2D drawing of a window: pens in a colour, lines, polylines, arcs, filled rectangles and polygons,
// texts and a clip rectangle, recorded (any thread) into numbered layers of the window's drawing. A
// recording replaces its layer and asks for a redraw; the backend replays every layer in order over
// the window's panel cells, and tests read the recorded operations. Coordinates are client pixels,
// x to the right, y down; colours are 0x00BBGGRR.
#pragma once
#include <string>
#include <vector>
#include "platform/ui/event_core.h"

constexpr int kDrawingMaxLayers = 64;
constexpr int kDrawingDefaultFontHeight = 13;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;  // no line at all (a polygon without outline)

// Placement of a text in its rectangle (one line, cut at the rectangle): one horizontal and one
// vertical flag.
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;

struct UiPoint {
    int x;
    int y;
};

enum DrawingOpKind {
    DRAWING_LINES = 1,      // polyline through points (two points: one line)
    DRAWING_ARC = 2,        // circular arc: centre points[0], radius, start and sweep angles
    DRAWING_FILL_RECT = 3,  // rect filled with fillColour, no outline
    DRAWING_POLYGON = 4,    // points filled with fillColour, outlined with the pen
    DRAWING_TEXT = 5,       // text in rect with textColour, fontHeight, align
};

// One recorded operation, with the drawing state it was made in.
struct DrawingOp {
    int kind;      // DrawingOpKind
    int penStyle;  // PS_*: lines, arcs, polygon outlines
    unsigned penColour;
    unsigned fillColour;
    std::vector<UiPoint> points;
    UiRect rect;
    int radius;           // arcs
    double startDegrees;  // arcs: counter-clockwise from the positive x axis as seen on the screen
    double sweepDegrees;  // arcs: counter-clockwise when positive
    std::string text;     // UTF-8
    unsigned textColour;
    int fontHeight;  // pixels
    unsigned align;  // DT_*
    int clipped;     // 1: only clip is drawn on
    UiRect clip;
};

struct UiDrawing;  // a recording in progress (one thread uses it)
typedef UiDrawing* DrawingHandle;

// Starts recording layer (0 to kDrawingMaxLayers - 1) of window; the state starts as a solid black
// pen, black text of kDrawingDefaultFontHeight and no clip. Null for a dead window or a bad layer.
DrawingHandle BeginUiDrawing(WindowHandle window, int layer);
// Replaces the layer with the recording (an empty recording clears it), asks for a redraw and frees
// the handle. Returns 1, 0 when the window died meanwhile (the recording is dropped).
int EndUiDrawing(DrawingHandle drawing);

// Drawing state of the recording (every call ignores a null handle).
void SelectUiPen(DrawingHandle drawing, int style, unsigned colour);
void SetUiTextColour(DrawingHandle drawing, unsigned colour);
void SetUiFontHeight(DrawingHandle drawing, int pixels);        // 0 or less: the default
void SetUiClipRect(DrawingHandle drawing, const UiRect* rect);  // null: no clip

void DrawUiLine(DrawingHandle drawing, int x0, int y0, int x1, int y1);
void DrawUiPolyline(DrawingHandle drawing, const UiPoint* points, int count);  // fewer than 2: nothing
void DrawUiArc(DrawingHandle drawing, int centreX, int centreY, int radius, double startDegrees, double sweepDegrees);
void FillUiRect(DrawingHandle drawing, const UiRect* rect, unsigned colour);
void FillUiPolygon(DrawingHandle drawing, const UiPoint* points, int count, unsigned colour);  // fewer than 3: nothing
void DrawUiText(DrawingHandle drawing, const UiRect* rect, const char* text, unsigned align);

// Copies the operations of layer (-1: every layer, in order) under the lock. Returns their count,
// 0 for a dead window.
int CopyUiDrawing(WindowHandle window, int layer, std::vector<DrawingOp>* ops);
