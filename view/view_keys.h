// The keys of the 3D view beyond the window procedure's entry (HandleViewKeyDown, view_window.h): the
// display-mode cycles, the position exchanges and the fragment removal, which tests and the frame's
// commands reach directly. UI thread.
#pragma once
#include "machine_setup/machine/machine_position.h"
#include "platform/ui/ui_types.h"
#include "view/picking.h"

// 1 while the command menu panel sends a key: the key then does not re-centre at the cursor.
extern int g_PanelKeySource;

// A new undo level of the current work holding it as it is (the B key, the start of a run): the
// level's list names copied, the cutting views and the point list moved to it. When the level cannot
// be made whole the work stays at the level it had. Returns 1 when pushed, 0 otherwise.
int PushCurrentWorkUndoLevel();

// One step of a part display cycle: ON to OFF, OFF to semi-transparent, that to ON; a step onto
// semi-transparent gives ON when the part's alpha is exactly 0 or 1 (nothing to show through).
int NextPartDisplayMode(int mode, float alpha);

// Exchanges the control point, machine position, active work offset, tool tip and tool axis with
// state, value by value (pressing the key again swaps back); the rotary cosines and sines follow.
void ExchangeMachinePositions(SavedMachineState* state);

// Delete and Shift+Delete at a pick: keepPicked 0 deletes the piece of the work connected to the hit,
// 1 keeps only that piece. hit null: nothing lies under the cursor and nothing changes. An undo level
// is pushed first when undo levels are configured, so that C brings the piece back; when it cannot be
// pushed the work stays as it was. Returns the fill's result (FRAGMENT_*), 0 for no hit.
int RemovePickedFragment(WindowHandle view, int keepPicked, const double* point, const PickHit* hit);
