// The program's command line: the request variables it fills (what the automation thread carries out
// later through the frame's menu commands, and what the settings reader must keep), and the parser that
// reads the line once at start-up. The parser performs nothing itself.
#pragma once
#include "machine_setup/settings/command_line_values.h"
#include "nc/interpreter_state.h"
#include "platform/os/paths.h"  // kPathSize: every path the command line fills

const int CMD_ARGUMENT_SIZE = 1024;  // a file argument while it is assembled word by word
const int CMD_LINE_SIZE = 8192;      // the whole command line, terminating zero included

// Run modes of -X1 .. -X6 (g_CmdRunMode).
enum CmdRunMode {
    CMD_RUN_NONE = 0,
    CMD_RUN_SELECT = 1,       // select the NC program only
    CMD_RUN_REAL = 2,         // real cutting
    CMD_RUN_SKIP = 3,         // skip cutting
    CMD_RUN_RESULT = 4,       // cut and show result
    CMD_RUN_BATCH = 5,        // cut and show result, batch run
    CMD_RUN_SILENT_BATCH = 6  // the same without user interface
};

// Written by the user-interface thread while the line is parsed (before any window exists); read by the
// settings reader, start-up and the frame; consumed and cleared by the automation thread.
extern int g_CmdMacroGiven;         // 1: a macro file was named (g_MacroFilePath)
extern int g_CmdNcGiven;            // 1: an NC program was named (g_NcFilePath, empty when none opened)
extern int g_CmdRunMode;            // CmdRunMode
extern int g_CmdNoAutoStock;        // 1: select the NC program without defining the optimal stock
extern int g_CmdQuietResults;       // 1: report in quiet form, tool-length results not opened
extern int g_CmdQuietInterference;  // 1: the interference list is not opened at the end of the run
extern int g_CmdBatchRun;           // 1 in run modes 5 and 6
extern int g_CmdReportMode;         // report request: 0 none, 1, 5 or 6
extern int g_CmdReportAfterCut;     // 1: the report follows the cut
extern int g_CmdSaveWork;           // save kind 1 DME, 2 STL text, 3 STL binary, 4 STL big-endian; 0 none
extern int g_CmdMoveWork;           // work edit requests (1 requested)
extern int g_CmdRotateWork;
extern int g_CmdPaint;          // 1 paint the whole work, 2 remove the paint
extern int g_CmdStripPen;       // pen 1 to 19 to strip, 16 all pens; 0 none
extern int g_CmdNoMenu;         // 1: frame without menu, command menu panel and tool panel
extern int g_CmdProcessor;      // processor for the user-interface thread; -1 none
extern int g_MainWindowIconic;  // 1 while the frame is (or starts) minimised
// g_NcFilePath: nc/interpreter_state.h.
extern int g_AutomationPending;  // 1: the automation thread has requests to carry out

// Paths and values the command line fixes directly (owned here).
extern char g_WorkFilePath[kPathSize];  // work file to load (empty: none)
extern char g_CmdNcName[kPathSize];     // the first NC argument that did not open, as written
// Why the requests of the line are refused (g_CmdRefusal), with what g_CmdMalformedArgument then holds.
enum CmdRefusal {
    CMD_REFUSED_NONE = 0,
    CMD_REFUSED_MALFORMED = 1,         // a malformed switch ("-D(abc)", "-O\"x.dme", "-O,", "-Oa,v2.dme")
    CMD_REFUSED_NAME_TOO_LONG = 2,     // a file name longer than its path holds: the name
    CMD_REFUSED_NOTHING_TO_RUN = 3,    // a cutting run without an NC program (nor a macro): the run switch
    CMD_REFUSED_EDIT_AND_RUN = 4,      // a work edit beside a cutting run: the run switch
    CMD_REFUSED_NC_MISSING = 5,        // an NC program named beside another that opened does not open: it
    CMD_REFUSED_SECOND_SAVE = 6,       // a second -O: the second switch as written
    CMD_REFUSED_SECOND_PROGRAM = 7,    // a second NC program: its name as written
    CMD_REFUSED_SECOND_MACRO = 8,      // a second macro: its name as written
    CMD_REFUSED_SAVE_WITHOUT_CUT = 9,  // -O without a cutting run, a macro or a work alone: -X1 or the file
    CMD_REFUSED_RUN_MODE = 10,         // -X with a digit that is no run mode: the switch as written
    CMD_REFUSED_UNKNOWN_SWITCH = 11,   // a switch the program does not know: as written
    CMD_REFUSED_SECOND_EDIT = 12,      // a second work edit (-XM, -XR, -XP, -XD): the second as written
    CMD_REFUSED_GIVEN_TWICE = 13       // a second -I, -IC, -T, -C, -M, -D, -K, -S, -P, -G, -F, -(, -X<n> or -V,
                                       // or a second file argument of a kind, also beside its switch: the
                                       // second as written
};
extern int g_CmdRefusal;
// The argument the refusal names, as written (a malformed switch, a name that does not fit, "-X6");
// empty when the line's requests stand.
extern char g_CmdMalformedArgument[CMD_LINE_SIZE];
// g_WorkSavePath (where the -O request saves the work): simulation/run_state.h.
extern char g_MacroFilePath[kPathSize];  // macro file to run
extern char g_BasicModelTitle[64];       // file name of g_BasicModelPath
extern double g_MoveWorkVector[3];       // -XM vector
extern int g_RotateAxis;                 // -XR axis 0 X, 1 Y, 2 Z
extern double g_RotateAngle;             // -XR angle in degrees
extern int g_WorkPlacementOverride;      // one-shot coordinates: -1 unset, 1 work, 0 machine
extern int g_SavePlacementOverride;
#include "work_model/basic_model.h"  // g_BasicModelPlacementOverride
extern int g_PanelFontHeight;        // -F font height of the panels; 0 automatic

// Reads the whole command line (the text after the program name) into the variables above and those of
// machine_setup/settings/command_line_values.h, the STL import options, the box, cylinder, start point
// and pitches. Nothing is reported here; a malformed switch, a name that does not fit, a second -O, a
// cutting run with nothing to cut or an NC program named beside another but not found is kept in
// g_CmdRefusal and g_CmdMalformedArgument (the first of them) and drops every request of the line
// (start-up reports it). The switches after a refused argument are still read, so that a batch run
// (-X5, -X6) stays one. No name is ever kept cut short.
void ParseCommandLine(const char* commandLine);
// The command line of argv[1..argc-1] as one text in which every argument holding a blank stays one
// argument, whatever its first character: a file name is put in double quotes ("/nc/my prog.nc"); a
// file switch keeps its letters and its options outside (-T"my tools.ttl",5 -O"out 1.stl",b), an STL
// axis suffix stays behind the quote ("my part.stl"+Z), a number list stays as written. Returns 1, or
// 0 when it does not fit in outSize.
int JoinCommandLineArguments(int argc, char** argv, char* out, int outSize);

// Reads the work-file argument of -D (kind 1) or -K (kind 2) starting at *position into path (kPathSize
// bytes): name, axis suffix and the options ",W", ",M", ",MX<n>", ",S...". *position ends on the
// argument's last character. Returns 1, 0 when it is malformed or the name does not fit (kept as the
// refusal).
int ParseWorkFileArgument(const char* line, int* position, char* path, int kind);
// Reads the save argument of -O starting at *position into path (kPathSize bytes) and sets g_CmdSaveWork;
// *position ends behind the argument. Returns 1, 0 when it is malformed or the name does not fit (kept
// as the refusal; g_CmdSaveWork and path are then left as they were).
int ParseSaveFileArgument(const char* line, int* position, char* path);
// Reads a difference argument ("+0.5HP", "-1N3K,0.2") into the difference settings: P or no pen paints
// with the paint colour, a pen number is read whole ("H20" is pen 20, which the painting refuses).
// Returns 1 when more text follows the argument, else 0.
int ParseDifferenceArgument(const char* text);
// 1 when text is one difference argument whole, blanks after it allowed: [+|-]margin, H or N, then P, a
// pen number or nothing, an optional K and an optional ",offset" (margin and offset plain decimal
// numbers); 0 for anything else ("abc", "0.1xN3", "+0.1HP,", the margin alone "+0.1"), which is then
// refused.
int IsWholeDifferenceArgument(const char* text);
// The whole target of the shortcut (here: a symbolic link) at path, a relative target joined to the
// link's own folder; "" when path is no shortcut or it cannot be read. The caller refuses a target
// that does not fit its path buffer with a message naming it.
std::string ResolveShellLink(const char* path);

// Puts every request variable (also the command-line results of command_line_values.h) back to its program start value.
void ResetCommandLineRequests();
