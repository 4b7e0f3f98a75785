// The inputs the command line and the settings name, checked once the settings and the definition
// files are read at start-up: a malformed argument, a settings file named by -I that cannot be read
// (unless a window session without requests names a new one, which is written at exit), a tool
// table, controller or machine definition that the command line or the settings name and that cannot
// be read or holds nothing usable, a part model of the machine definition that cannot be read, and a
// basic model the command line (-K) or the settings name that cannot be read. The same checks follow a
// definition file a macro loads. UI thread.
#pragma once

// Reports every problem (a record of the macro log in an unattended run, else a message box; a
// definition file that is missing is left to the frame's change watch there, which names it at the
// first paint, and a part model to the box the machine reader showed). Returns 1 when the requests of
// the command line may be carried out, 0 when they must not (the requests then count as not done).
// Before the automation thread exists.
int CheckStartupInputs();

// The definition files a macro loads (LOAD_TTL, LOAD_CTL, LOAD_MTL).
enum DefinitionFileKind { DEFINITION_TOOL_TABLE = 0, DEFINITION_CONTROLLER = 1, DEFINITION_MACHINE = 2 };
// What reading the definition file of kind on request came to, after its reload command: missing 1
// when the file could not be read (the command's result). Reports each problem as ReportFailedRequest
// does, the file's own and those of the part models the machine definition (read again by the
// controller and machine reloads) names. Returns 1 when the file can be used, 0 when the request was
// not done (noted as such).
int CheckLoadedDefinitionFile(int kind, int missing);

// A cut (of a macro) that needs a tool table, controller or machine definition no one named (not on the
// command line, in the settings or by a macro's load): each is reported as not done, and 1 is returned;
// 0 when all three are named. The command line's own cutting run is refused so at start-up.
int RefuseRunWithoutDefinitions();

// The values of file that its reader refused (a colour file dropped on the frame), each named by its
// line and key as at start-up. Returns 1 when there were none.
int CheckRefusedValuesOf(const char* file);
