// The recorded 2D drawing of windows: a recording collects operations with the drawing state they
// were made in, and its end replaces one layer of the window's model under the drawing lock and asks
// the backend to draw the window again (the same request as the panel cells').
#include <mutex>
#include "platform/ui/ui_internal.h"

// A recording in progress. BeginUiDrawing allocates it and EndUiDrawing deletes it, so the handle
// must not be used after End.
struct UiDrawing {
    UiWindow* window;
    int layer;
    // A whole operation used as a template. AddOp copies it, so each recorded operation carries
    // the pen, text and clip that were current when it was added.
    DrawingOp state;  // pen, fill, text and clip of the next operation
    std::vector<DrawingOp> ops;
};

namespace {

// Taken only after g_UiCore.lock has been released, so this file never holds both locks at once.
std::mutex s_DrawingLock;  // guards every DrawingModel

// A new operation of kind with the recording's current state.
DrawingOp* AddOp(DrawingHandle drawing, int kind)
{
    // The returned pointer points into the vector, so it stays valid only until the next
    // push_back; every caller fills the operation's own fields at once.
    drawing->ops.push_back(drawing->state);
    DrawingOp* op = &drawing->ops.back();
    op->kind = kind;
    return op;
}

}  // namespace

DrawingHandle BeginUiDrawing(WindowHandle window, int layer)
{
    // Layers run from 0 to 63; -1 is accepted only by CopyUiDrawing.
    if (layer < 0 || layer >= kDrawingMaxLayers) return nullptr;
    UiWindow* w = FindLiveWindow(window);
    if (w == nullptr) return nullptr;
    UiDrawing* drawing = new UiDrawing();
    drawing->window = w;
    drawing->layer = layer;
    DrawingOp& state = drawing->state;
    // Kind 0 is not a DrawingOpKind; AddOp always overwrites it.
    state.kind = 0;
    state.penStyle = PS_SOLID;
    state.penColour = 0;
    state.fillColour = 0;
    state.rect = UiRect{0, 0, 0, 0};
    state.radius = 0;
    state.startDegrees = 0.0;
    state.sweepDegrees = 0.0;
    state.textColour = 0;
    state.fontHeight = kDrawingDefaultFontHeight;
    state.align = DT_LEFT | DT_TOP;
    state.clipped = 0;
    state.clip = UiRect{0, 0, 0, 0};
    return drawing;
}

int EndUiDrawing(DrawingHandle drawing)
{
    if (drawing == nullptr) return 0;
    UiWindow* w = drawing->window;
    DrawingModel* model = nullptr;
    {
        // The model is created on the first EndUiDrawing for the window, in the same hold of the
        // core lock that checks alive.
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        if (w->alive) {
            if (!w->drawing) w->drawing = std::make_unique<DrawingModel>();
            model = w->drawing.get();
        }
    }
    if (model != nullptr) {
        std::lock_guard<std::mutex> guard(s_DrawingLock);
        // Swapping moves the recording into the layer and the layer's old operations into the
        // recording, which delete then frees; an empty recording thus clears the layer.
        model->layers[drawing->layer].swap(drawing->ops);
    }
    delete drawing;
    // A window that died after BeginUiDrawing gets neither the new layer nor a redraw request.
    if (model == nullptr) return 0;
    NoteUiWindowChange(w, UI_CHANGE_PANEL, -1);
    return 1;
}

void SelectUiPen(DrawingHandle drawing, int style, unsigned colour)
{
    if (drawing == nullptr) return;
    drawing->state.penStyle = style;
    drawing->state.penColour = colour;
}

void SetUiTextColour(DrawingHandle drawing, unsigned colour)
{
    if (drawing != nullptr) drawing->state.textColour = colour;
}

void SetUiFontHeight(DrawingHandle drawing, int pixels)
{
    // For example, 0 or -4 gives kDrawingDefaultFontHeight, which is 13.
    if (drawing != nullptr) drawing->state.fontHeight = pixels > 0 ? pixels : kDrawingDefaultFontHeight;
}

void SetUiClipRect(DrawingHandle drawing, const UiRect* rect)
{
    if (drawing == nullptr) return;
    drawing->state.clipped = rect != nullptr;
    // A null rect also zeroes clip, so every unclipped operation carries the same clip value.
    drawing->state.clip = rect != nullptr ? *rect : UiRect{0, 0, 0, 0};
}

void DrawUiLine(DrawingHandle drawing, int x0, int y0, int x1, int y1)
{
    // A line is stored as a two-point DRAWING_LINES operation, not as a kind of its own.
    const UiPoint points[2] = {{x0, y0}, {x1, y1}};
    DrawUiPolyline(drawing, points, 2);
}

void DrawUiPolyline(DrawingHandle drawing, const UiPoint* points, int count)
{
    if (drawing == nullptr || points == nullptr || count < 2) return;
    AddOp(drawing, DRAWING_LINES)->points.assign(points, points + count);
}

void DrawUiArc(DrawingHandle drawing, int centreX, int centreY, int radius, double startDegrees, double sweepDegrees)
{
    // Only the radius is checked; any start or sweep angle is stored as given.
    if (drawing == nullptr || radius <= 0) return;
    DrawingOp* op = AddOp(drawing, DRAWING_ARC);
    op->points.assign(1, UiPoint{centreX, centreY});
    op->radius = radius;
    op->startDegrees = startDegrees;
    op->sweepDegrees = sweepDegrees;
}

void FillUiRect(DrawingHandle drawing, const UiRect* rect, unsigned colour)
{
    if (drawing == nullptr || rect == nullptr) return;
    DrawingOp* op = AddOp(drawing, DRAWING_FILL_RECT);
    // The colour goes only into this operation; the recording's state keeps its own fillColour, 0,
    // for later operations.
    op->rect = *rect;
    op->fillColour = colour;
}

void FillUiPolygon(DrawingHandle drawing, const UiPoint* points, int count, unsigned colour)
{
    if (drawing == nullptr || points == nullptr || count < 3) return;
    DrawingOp* op = AddOp(drawing, DRAWING_POLYGON);
    op->points.assign(points, points + count);
    op->fillColour = colour;
}

void DrawUiText(DrawingHandle drawing, const UiRect* rect, const char* text, unsigned align)
{
    // An empty text records nothing. The text is copied into the operation's std::string, so the
    // caller's buffer need not outlive the call.
    if (drawing == nullptr || rect == nullptr || text == nullptr || text[0] == '\0') return;
    DrawingOp* op = AddOp(drawing, DRAWING_TEXT);
    op->rect = *rect;
    op->text = text;
    op->align = align;
}

int CopyUiDrawing(WindowHandle window, int layer, std::vector<DrawingOp>* ops)
{
    if (ops == nullptr) return 0;
    // Cleared before any check, so every 0 return except one for a null ops leaves it empty.
    ops->clear();
    if (layer < -1 || layer >= kDrawingMaxLayers) return 0;
    UiWindow* w = FindLiveWindow(window);
    if (w == nullptr) return 0;
    DrawingModel* model = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_UiCore.lock);
        model = w->drawing.get();
    }
    // A live window that has never finished a recording has no model and yields 0.
    if (model == nullptr) return 0;
    std::lock_guard<std::mutex> guard(s_DrawingLock);
    // Layer -1 copies layers 0 to 63 in order; layer 5 copies only layer 5.
    int first = layer < 0 ? 0 : layer;
    int last = layer < 0 ? kDrawingMaxLayers - 1 : layer;
    for (int i = first; i <= last; ++i) ops->insert(ops->end(), model->layers[i].begin(), model->layers[i].end());
    return static_cast<int>(ops->size());
}
