// The difference painting: every end of the work is compared with the matching ray of the offset model
// of the basic model (difference_offset_model.h); the ends that depart from it by more than the margin
// are marked, the colour of an earlier painting is cleared when asked, and the marked ends (or, with an
// emphasis radius, every end near one) get the difference pen or the paint mark. The settings are the
// g_Difference... values of work_values.h. Only attribute bytes of the work's current level change.
#pragma once
#include "platform/ui/ui_types.h"
#include "work_model/stl/stl_import_placement.h"
#include "work_model/dexel/undo_levels.h"
#include "work_model/work_model.h"

// 1 when model (the basic model or its offset model) lies on work's grid as the painting reads it: the
// same pitch, every axis g_BasicModelMargin... nodes wider on both sides, its origin that many pitches
// below the work's, and arrays.
int DoesModelFitWorkGrid(const WorkModel* work, const WorkModel* model);

// Makes the basic model fit the current work: when it is empty or lies on another grid (the work was
// offset or replaced since), it is loaded again from path onto work's grid (LoadBasicModelStl with
// frame). Returns 1 when it fits, 0 when there is no path, or the load's code.
int PrepareBasicModelForWork(WindowHandle owner, WorkModel* basicModel, const char* path, const WorkModel* work,
                             const ImportFrame* frame);

// Paints the difference of work against basicModel (steps: offset model, marks, clearing, painting).
// Returns 1 when painted. Returns 0 after a message box (owned by g_MainWindow) when the basic model
// does not fit the work's grid, the offset model could not be built or the marks could not be
// allocated: the work is then unchanged. A work without arrays: 0, no message.
int PaintDifference(WorkModel* work, const WorkModel* basicModel);

// Paints every marked end (marks: one byte per end, not 0 = marked) with the difference colour;
// with a target pen only ends that carry it.
void ApplyDifferenceMarks(WorkModel* work, const AttributeSnapshot* marks);
// For every marked end, PaintEndsNearPoint at it with radius.
void PaintDifferenceEmphasis(WorkModel* work, double radius, const AttributeSnapshot* marks);
// Gives the difference colour to every end within radius of point (the work's own frame, that of its
// node coordinates and ends), whatever its pen.
void PaintEndsNearPoint(WorkModel* work, const double point[3], double radius);
// Clears the paint mark of every end whose pen is g_DifferenceTargetPen.
void ClearTargetPenPaint(WorkModel* work);
