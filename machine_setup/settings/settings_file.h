// The settings file "qumbra.ini": where it is found, the program's folders, the reading of every key at
// start-up in its fixed order (sections "Table", "NCdata", "OUTPUTdata", "ExecEditor", "ExecSelf",
// "Video", "Mouse", "Save" here; "DMEdata" and "Define" through the work, colour and display settings).
#pragma once
#include "platform/os/paths.h"  // kPathSize: every path buffer

// Every variable below is written by the user-interface thread: at start-up by ReadIniSettings, later
// by dialogs, menus and macros. Folder texts end as the file gives them; g_CurrentFolder and
// g_ProgramFolder always end in a separator.

// --- Files and folders ----------------------------------------------------------------------------
extern char g_IniFilePath[kPathSize];         // settings file used by every read and at exit
extern char g_CurrentFolder[kPathSize];       // current folder at start-up
extern char g_ProgramFolder[kPathSize];       // folder of the program file
extern char g_ProgramFilePath[kPathSize];     // the program file (to start the program again)
extern char g_HelpIndexPath[kPathSize];       // help start page
extern char g_TtlFolder[kPathSize];           // "Target_TTLdir"
extern char g_CtlFolder[kPathSize];           // "Target_CTLdir"
extern char g_MtlFolder[kPathSize];           // "Target_MTLdir"
extern char g_ToolTableFilePath[kPathSize];   // tool table ("TOOL_TABLE" or the command line)
extern char g_ControllerFilePath[kPathSize];  // controller ("CONTROLLER_TABLE" or the command line)
extern char g_MachineFilePath[kPathSize];     // machine ("MACHINE_TABLE" or the command line)
extern char g_NcFolder[kPathSize];            // start folder of the NC file dialog

// --- "OUTPUTdata" ---------------------------------------------------------------------------------
extern char g_LogFolder[kPathSize];     // macro log
extern char g_LengthFolder[kPathSize];  // tool-length results
extern char g_VerifyFolder[kPathSize];  // verification report
extern char g_VerifySuffix[10];         // extension of the verification report
extern int g_LengthCreateAppend;        // 1 = append to an existing tool-length result
extern int g_VerifyCreateAppend;        // 1 = append to an existing verification report
extern int g_LengthNamingMode;          // 0 fixed names, 1 "FIXED", 2 "AUTO" (after the NC file)
extern int g_VerifyNamingAuto;          // 2 = named after the NC file (start 1)

// --- "ExecEditor", "ExecSelf" ---------------------------------------------------------------------
extern char g_EditorProgram[kPathSize];  // external editor
extern char g_EditorOption[kPathSize];   // its arguments ("%1" the file, "%2" the line)
extern int g_ExecMacroNumber;            // editor jump macro number
extern char g_ExecMacroName[kPathSize];  // editor jump macro file
extern int g_EditorSelectOpen;           // 1 = open the editor when an NC file is chosen
extern int g_CloseEditorAtEnd;           // 1 = close the editor at exit
extern char g_TtlEditor[kPathSize];      // editors of the tool table, controller, machine,
extern char g_CtlEditor[kPathSize];      // settings and report-template files
extern char g_MtlEditor[kPathSize];
extern char g_IniEditor[kPathSize];
extern char g_DefEditor[kPathSize];
extern char g_ExecSelfOption[kPathSize];  // command-line option when the program starts itself

// --- "Video", "Mouse", "Save" ---------------------------------------------------------------------
extern char g_VideoFolder[kPathSize];  // movie folder
extern int g_VideoNameAuto;            // 1 = name the movie after the NC file
extern int g_VideoLapDialog;           // 1 = the floating panels stay on screen for a frame
// The moments a movie frame is taken at during a run (0/1; "TIMING" switches one on at start, the movie
// settings dialog any of them); g_MovieOptions is their sum, and a run records only while it is above 0.
// Written by the UI thread while no run goes on; the simulation thread reads them at a run's start.
extern int g_MovieFrameOnToolChange;
extern int g_MovieFrameOnAxisChange;
extern int g_MovieFrameEachBlock;
extern int g_MovieFrameOnUpdate;
extern int g_MovieOptions;
extern int g_MoveSwitchRButtonDown;  // 1 = the view moves while the right button is down
extern int g_WheelZoomReverse;       // 1 = the wheel zooms the other way
extern int g_SaveDisplay;            // "Save" flags: which groups are written at exit
extern int g_SaveWorkColour;
extern int g_SaveToolColour;
extern int g_SaveMachineColour;
extern int g_SaveLineColour;
extern int g_SaveBackground;
extern int g_WindowX;  // saved frame placement (-1: none)
extern int g_WindowY;
extern int g_WindowHeight;
extern int g_WindowWidth;
extern int g_SaveShowCmd;           // saved show state
extern int g_ShowCommandMenuPanel;  // show the command menu panel
extern int g_ShowToolPanel;         // show the tool panel

// --- Paths ----------------------------------------------------------------------------------------
// The first settings key (or name the command line gave) whose path the reader could not hold whole:
// the path was not taken, the key's default stands; empty when every path fit. The start-up checks
// report it (UI thread, at start-up).
extern char g_SettingsPathTooLong[kPathSize];
// Notes what named a path that does not fit (the first note stands; a longer text is shown cut).
void NoteSettingsPathTooLong(const char* what);
// The full path of name: itself when it starts at the root, else completed from the current folder
// ("" when it does not fit).
void GetFullPathOfName(const char* name, char* out, int outSize);
// Resolves a definition or model file name: a name holding a separator is taken as a full path; else
// folder + name when that opens, else the name in the current folder when that opens, else
// g_ProgramFolder + name when that opens. A file whose extension differs only in letter case counts as
// the name (extensions compare without regard to case). Found nowhere: folder + name (the current
// folder's when folder is empty), the place a message about the missing file names. Returns 1, or 0
// with out "" when the path does not fit.
int LocateDataFile(const char* folder, const char* name, char* out, int outSize);

// --- Reading --------------------------------------------------------------------------------------
// Reads the settings file once at start-up (after the command line, before the definition files):
// LocateIniFile with the process's current folder and program path, then ReadIniSettingsFile.
void ReadIniSettings();
// First steps: g_CurrentFolder, g_ProgramFilePath and g_ProgramFolder from the given texts (a program
// path without a folder gives the current folder), g_IniFilePath (g_CmdIniFile as a path when it holds
// a separator, else in the current folder, else in the program folder) and g_HelpIndexPath.
void LocateIniFile(const char* currentFolder, const char* programFilePath);
// Every key of g_IniFilePath in the settings order; missing file or keys give the defaults.
void ReadIniSettingsFile();
