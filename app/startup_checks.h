// The inputs the command line and the settings name, checked once the settings and the definition
// files are read at start-up: a malformed argument, a settings file named by -I that cannot be read
// (unless a window session without requests names a new one, which is written at exit), and a tool
// table, controller or machine definition that the command line or the settings name and that cannot
// be read or holds nothing usable. UI thread, before the automation thread exists.
#pragma once

// Reports every problem (a record of the macro log in an unattended run, else a message box; a
// definition file that is missing is left to the frame's change watch there, which names it at the
// first paint). Returns 1 when the requests of the command line may be carried out, 0 when they must
// not (the requests then count as not done).
int CheckStartupInputs();
