// Other programs: opening a file with the desktop's default application, starting a program with
// parameters, and running a program with one argument until it ends. On posix_spawn and xdg-open.
#pragma once
#include <string>

// The program's first step: a standard stream (descriptor 0, 1 or 2) the program was started without is
// opened on /dev/null, so that no file or pipe the program opens takes its number and gets the text
// meant for the stream; and a write into a pipe nobody reads any more (a standard error piped into a
// program that ended) fails with EPIPE instead of ending the program (SIGPIPE ignored; the programs it
// starts get the signal's default action back). Before any other thread starts.
void PrepareProcessStart();

// Opens path with the desktop's default application (xdg-open), detached: the call does not wait for it.
// "\" in the path is read as "/". Returns 1 when the opener was started, 0 when there is none (no
// xdg-open on the PATH) or it could not be started, -1 for a null or empty path.
int OpenWithDefaultApplication(const char* path);

// Starts program with its parameters, detached. parameters is one command-line text split into words at
// blanks and tabs, double quotes grouping words ("a b" is one word); null or empty means none. A program
// without "/" is looked up on the PATH. Returns 1 when started, 0 when it could not be, -1 for no program.
int StartProgram(const char* program, const char* parameters);

// Runs a command line, split into words as StartProgram splits its parameters (its first word the
// program, looked up as StartProgram does, the others its arguments), and waits for it without a time
// limit, or until the program that waits is asked to end (termination.h): the program is then sent
// SIGTERM and not waited for. *program (when not null) gets the program's word. Returns 1 when the
// program ran (its exit status, when exitCode is not null, goes to *exitCode; a program killed by a
// signal gives 128 + the signal), 0 when it could not be started, -1 for no program (a null or blank
// line), -2 when the wait ended on a request to end.
int RunCommandLineAndWait(const char* commandLine, std::string* program, int* exitCode);

// Looks name up as a program: a name with "/" is taken as a path, otherwise each folder of PATH is
// tried. Returns 1 with *path set when an executable file was found, else 0.
int FindProgramOnPath(const char* name, std::string* path);

// The value of the environment variable name: 1 with *value set, 0 (value emptied) when it is not set.
int ReadEnvironmentVariable(const char* name, std::string* value);
// Sets the environment variable name to value for this process and the programs it starts. Only while
// no other thread of the process runs (the environment is not guarded).
void SetEnvironmentVariable(const char* name, const char* value);
