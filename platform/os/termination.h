// Requests from outside to end the program: SIGTERM (a service manager, kill) and SIGINT (Ctrl+C at a
// terminal). Once one is caught, an unattended run treats it as its abort key: the cutting run ends at
// its next step, no further step starts, no rewrite through a temporary name is committed (the
// temporary file is removed and the target stays as it was), and the program exits with -1. A second
// signal of either kind takes the system's default action and ends the program at once.
#pragma once

// Installs the handlers of SIGTERM and SIGINT; a signal the program was started with ignored (a job
// started in the background by a shell, nohup) stays ignored. 1, or 0 when the system refused.
int CatchTerminationSignals();
// The signal caught (SIGTERM or SIGINT), 0 while none came. Any thread.
int GetTerminationSignal();
// "SIGTERM" or "SIGINT" for the signal caught, "" while none came.
const char* GetTerminationSignalName();
// Forgets a caught signal and gives both signals their default action again (tests).
void ResetTerminationSignals();
