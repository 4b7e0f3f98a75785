// The progress display's ties to the NC input: the unit of the main channel for NC programs (bytes of
// the NC file, bytes of the program held in memory, or blocks counted by a reader plug-in), and the
// totals, stop state and caption setting the channels (platform/ui/progress.h) read from above.
#pragma once
#include <cstdint>

#include "platform/ui/ui_types.h"

// What the channels ask (g_ProgressHooks, installed at start-up with the "PROGRESS NAME" setting as the
// caption): the total of kind 2, the reader plug-in's blocks of file, or of kind 1000, the main
// program held in memory (0: unknown); the length of the sub-program being called when it is held in
// memory (0: take the file's size); 1 while the run waits at a stop block.
uint64_t NcProgressKindTotal(int kind, const char* file);
uint64_t NcProgressSubprogramTotal(const char* file);
int IsNcStopPending();

// Starts the main channel for the NC input: with a reader plug-in, its blocks (no progress at all when
// it cannot count them); else the program held in memory when it has sub-programs, else the file size.
void BeginNcProgress(WindowHandle window, const char* file, const char* japaneseText, const char* englishText);
// UpdateProgress and EndProgress, unless a reader plug-in that cannot count its blocks reads the input.
void UpdateNcProgress(int force);
void EndNcProgress();
