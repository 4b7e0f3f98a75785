// The replay of a window's recorded 2D drawing (platform/ui/window_drawing.h) with FLTK's drawing
// calls, on top of the window's panel cells.
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <cmath>
#include <vector>
#include "platform/ui/fltk/fltk_internal.h"
#include "platform/ui/window_drawing.h"

namespace {

Fl_Color ColourOf(unsigned colourRef) { return static_cast<Fl_Color>(ToFltkColour(colourRef)); }

// Sets the pen of op; 0 when it draws no line.
int ApplyPen(const DrawingOp& op)
{
    if (op.penStyle == PS_NULL) return 0;
    fl_color(ColourOf(op.penColour));
    fl_line_style(op.penStyle == PS_DOT ? FL_DOT : FL_SOLID, 1);
    return 1;
}

Fl_Align AlignOf(unsigned align)
{
    int result = FL_ALIGN_INSIDE | FL_ALIGN_CLIP;
    if ((align & DT_RIGHT) != 0)
        result |= FL_ALIGN_RIGHT;
    else if ((align & DT_CENTER) == 0)
        result |= FL_ALIGN_LEFT;
    if ((align & DT_BOTTOM) != 0)
        result |= FL_ALIGN_BOTTOM;
    else if ((align & DT_VCENTER) == 0)
        result |= FL_ALIGN_TOP;
    return static_cast<Fl_Align>(result);
}

void DrawLines(const DrawingOp& op, int ox, int oy)
{
    if (!ApplyPen(op)) return;
    for (size_t i = 1; i < op.points.size(); ++i) {
        fl_line(ox + op.points[i - 1].x, oy + op.points[i - 1].y, ox + op.points[i].x, oy + op.points[i].y);
    }
}

void DrawArc(const DrawingOp& op, int ox, int oy)
{
    if (!ApplyPen(op) || op.points.empty()) return;
    int diameter = 2 * op.radius;
    double from = op.sweepDegrees >= 0 ? op.startDegrees : op.startDegrees + op.sweepDegrees;
    double to = from + std::fabs(op.sweepDegrees);
    fl_arc(ox + op.points[0].x - op.radius, oy + op.points[0].y - op.radius, diameter, diameter, from, to);
}

void DrawPolygon(const DrawingOp& op, int ox, int oy)
{
    fl_color(ColourOf(op.fillColour));
    fl_begin_complex_polygon();
    for (const UiPoint& p : op.points) fl_vertex(ox + p.x, oy + p.y);
    fl_end_complex_polygon();
    if (!ApplyPen(op)) return;
    for (size_t i = 0; i < op.points.size(); ++i) {
        const UiPoint& a = op.points[i];
        const UiPoint& b = op.points[(i + 1) % op.points.size()];
        fl_line(ox + a.x, oy + a.y, ox + b.x, oy + b.y);
    }
}

void DrawText(const DrawingOp& op, int ox, int oy)
{
    fl_font(FL_HELVETICA, op.fontHeight);
    fl_color(ColourOf(op.textColour));
    fl_draw(op.text.c_str(), ox + op.rect.left, oy + op.rect.top, op.rect.right - op.rect.left,
            op.rect.bottom - op.rect.top, AlignOf(op.align), nullptr, 0);
}

}  // namespace

void DrawFltkWindowDrawing(WindowHandle window, int ox, int oy)
{
    std::vector<DrawingOp> ops;
    if (CopyUiDrawing(window, -1, &ops) == 0) return;
    for (const DrawingOp& op : ops) {
        if (op.clipped) {
            fl_push_clip(ox + op.clip.left, oy + op.clip.top, op.clip.right - op.clip.left,
                         op.clip.bottom - op.clip.top);
        }
        switch (op.kind) {
        case DRAWING_LINES: DrawLines(op, ox, oy); break;
        case DRAWING_ARC: DrawArc(op, ox, oy); break;
        case DRAWING_FILL_RECT:
            if (op.rect.right > op.rect.left && op.rect.bottom > op.rect.top) {
                fl_rectf(ox + op.rect.left, oy + op.rect.top, op.rect.right - op.rect.left,
                         op.rect.bottom - op.rect.top, ColourOf(op.fillColour));
            }
            break;
        case DRAWING_POLYGON: DrawPolygon(op, ox, oy); break;
        case DRAWING_TEXT: DrawText(op, ox, oy); break;
        default: break;
        }
        if (op.clipped) fl_pop_clip();
    }
    fl_line_style(0);
}
