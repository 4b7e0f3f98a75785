// The push and pop of the sub-program call stack that the call and return blocks perform.
#pragma once

// Call of the in-memory sub-program with O number (or OSP name, when not null). NC alarm 18 when the
// stack is full; NC alarm 11 when the number or name is not indexed.
void CallMemorySubprogram(int number, const char* ospName);
// Records in g_SubprogramSearch that the program's own text was searched for the sub-program with O
// number (or OSP name, when not null) and did not hold it.
void NoteProgramSearched(int number, const char* ospName);
// Call of a sub-program file by name (joined to g_SubprogramFolder); with OSP a name without a type
// is also tried with the type ".SSB"; with fallbackNumber >= 0 and below 1000 the name "O%04d" is
// tried when none opens. NC alarm 18 when the stack is full; NC alarm 11 when no file opens, with the
// files tried in g_SubprogramSearch.
void CallSubprogramFile(const char* name, int fallbackNumber);
// A call that cannot be carried out (no sub-program can be run from it): NC alarm 11, or 18 when the
// stack is full. With the alarm, g_SubprogramSearch becomes the record of the sub-program name
// looked for as kind (SubprogramSearchKind) tells.
void RefuseSubprogramCall(int kind, const char* name);
// A call beyond the deepest level (the stack is full): NC alarm 18. The program is not run on without
// the sub-program it called; a sub-program that calls itself ends here.
void RefuseNestedCall();
// Call of the sub-program that begins at block N label of the program's own file (M97 P): the file
// read as a sub-program level from that block on to its M99. NC alarm 11 when no block of the file
// has that number (the level's end comes first), 18 when the stack is full.
void CallLocalSubprogram(int label);
// The level just called runs repeat times in all (an L word of the call, an OSP CALL's Q).
void SetLevelRepeats(int level, int repeat);
// The end of a level (its return or its text's end): 1 when it is to run again and was started anew
// from its beginning (its repeat count not yet used up), 0 when it is to be left.
int RepeatSubprogramLevel(int level);
// A local sub-program level (M97) whose file ended before its block N came: the search ends, and NC
// alarm 11 names the block. 1 when level was such a level.
int RefuseUnfoundLocalSubprogram(int level);
// Return to the calling level (M99, OSP RTS); nothing at depth 0. A level with runs left starts anew.
void ReturnFromSubprogram();
// A new level is read from line (its counter's start: a sub-program's start line, 0 for a file, the
// caller's counter on a return): the run's line marks g_LastRedrawLine and g_LastInterference2Line
// take it, so that the level's first lines count as new.
void SetLevelStartLine(int line);
// Leaves every sub-program level at once, however the pass ended (its end, an alarm, an abort): each
// level's file is closed and its slot cleared, the depth becomes 0 and the sub-file progress is hidden.
void CloseSubprogramFiles();
