// The steps every command that makes, replaces or removes the current work shares: discarding the old
// work with its display and cut lists, dropping the basic model, fitting the view's scale to the work
// and marking everything drawn from the work for rebuilding. UI thread.
#pragma once
#include "platform/ui/ui_types.h"

extern double g_WorkViewExtents[3];  // per axis: the larger of the work's size and its reach from the origin

// The scene scale (and, when the full view fits the work, the fitting zoom) and the default part
// size from the current work's extents.
void FitViewToWork();
// Marks every display block of the current work changed and the lists drawn around the work for
// rebuilding.
void FinishNewWork();
// After a new work: FitViewToWork, FinishNewWork and, unless silent, the view centred on the target
// at the fitting zoom.
void ShowNewWork();
// Frees the current work (when it holds one): its display lists (with the view's context made current
// when there is one), the mesh cut's lists, its arrays and list-name table; then drops the basic model
// when one is loaded (DropBasicModel without the notice).
void DiscardCurrentWork(WindowHandle frame);
// Frees the basic model and its offset copy, greys the difference painting and empties the model's
// name and title. With notify set the user is first told to choose the basic model again (in an
// unattended run a record of the macro log).
void DropBasicModel(WindowHandle frame, int notify);
