// The pitch dialog (139: work pitch, move pitch, each fixed or automatic) and the optional block skip
// dialog (236: levels /1 to /9), with the number fields every work dialog shares. UI thread.
// RunPitchDialog and RunOptionalBlockSkipDialog are declared in settings_dialogs.h.
#pragma once
#include <cstdint>
#include "platform/ui/ui_types.h"

intptr_t PitchDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);
intptr_t OptionalBlockSkipDialogProc(WindowHandle dialog, unsigned message, uintptr_t wParam, intptr_t lParam);

// After the Detail button of a definition dialog ran the pitch dialog with result: on OK the pitch
// takes effect at once when no work exists (the tool follows it), and the definition dialog's field
// 140 shows the setting again, enabled while the pitch is not automatic; in every case the panel's
// Pitch cell shows the pitch in effect.
void ApplyPitchSetting(WindowHandle definitionDialog, int pitchDialogResult);

// A ratio of the automatic move pitch a user may give: above 0 and finite (NaN fails); the work and
// move pitches: IsWorkPitchAcceptable and IsMovePitchAcceptable (work_model/work_creation.h).
int IsMovePitchRatioAcceptable(double ratio);
// Whether a work pitch and a move pitch can be taken: 1, or 0 with the texts that say why (English and
// Japanese): "The pitch is 0.0 or less." for a work pitch that is not acceptable or a negative move
// pitch, "The move pitch is less than 0.001." for one above 0 and below MIN_MOVE_PITCH.
int CheckPitches(double workPitch, double movePitch, const char** english, const char** japanese);
// "The pitch is 0.0 or less." with caption "Warning" (or their Japanese texts), owned by owner.
void ShowPitchRefusal(WindowHandle owner);
