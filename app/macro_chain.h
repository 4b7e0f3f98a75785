// The macros that run through EXEC, one inside the other. Macro thread (and the start-up, before the
// macro thread starts).
#pragma once

// The macro file at path is the one about to run (before its thread starts, while no other thread of
// the process runs): the programs it starts through EXEC learn that it runs, through the environment.
// A macro that a program started through EXEC by this macro, or by a macro that started this one,
// runs again (a macro that runs itself), or that nests too deep, is refused when it runs.
void EnterMacroChain(const char* path);
// 1 when the macro entered last is one of the chain it was started from, or the chain nests too deep:
// it is refused when it runs.
int IsMacroRunningItself();
