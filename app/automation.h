// The automation thread that carries out the command-line requests (a macro file named on the command
// line runs on it through RunMacroFile, macro_file.h). What the requests came to is kept in
// request_outcome.h and becomes the program's exit code.
#pragma once

// The automation thread's procedure (argument unused; result 0).
int RunStartupAutomation(void* argument);
