// The program-wide values the work model reads: the work settings its creation and its file readers
// use, the settings of the model edits (offset distance, difference painting), and the controller's
// least input increment the hit tests scale by. The user-interface thread
// writes them (the settings reader at start-up, the work and pitch dialogs, the command line, macros);
// the simulation thread only reads them. Values are the program start values unless a reset writes them. The work frame the
// ".DME" / ".DMF" / ".STL" readers place a work in is not here: callers hand it in.
#pragma once

const int DEFAULT_AUTO_PITCH_CELLS = 20000;

// --- Work settings (settings file sections "DMEdata" and "Define"; machine_setup/settings) ----------
extern int g_DmeSelect;                   // 1 = work-file commands offer ".DME" (start 0)
extern int g_StlWorkAxisCode;             // single-direction STL work: +-1 X, +-2 Y, +-3 Z, 0 none
extern int g_ImportInWorkCoordinates;     // 1 = loaded works are placed in work coordinates
extern int g_StlFilter;                   // 1 = smooth single rays after a one-direction STL work is read
extern char g_StlMatrixText[64];          // "STL MATRIX": placement file read when an STL file becomes the work
extern double g_InitialSizeMinCorner[3];  // default box work: minimum corner X, Y, Z
extern double g_InitialSizeMaxCorner[3];  // default box work: maximum corner X, Y, Z
extern double g_MinimumWorkPitch;         // smallest work pitch accepted; 0 or less: none
extern double g_WorkPitch;                // dexel pitch in effect (0 until set: command line or settings)
extern double g_WorkPitchSetting;         // dexel pitch requested
extern int g_AutoWorkPitch;               // 1 = the work pitch is chosen automatically
extern int g_AutoPitchCells;              // grid-point limit of the automatic choice
extern double g_MovePitch;                // tool move pitch (0 until set)
extern int g_AutoMovePitch;               // 1 = the move pitch follows the work pitch
extern double g_AutoMovePitchFactor;      // factor of that rule

// --- Model edit settings (section "Define"; machine_setup/settings writes them, its reset the start values) --
extern double g_OffsetValue;            // distance the work offset command proposes ("OFFSET VALUE", 5.0)
extern int g_DifferenceArea;            // 1 PLUS: mark what lies outside the grown basic model; -1 MINUS:
                                        // what lies inside the shrunk one (start 1)
extern double g_DifferenceMargin;       // the basic model is grown or shrunk by this (start 0.1)
extern double g_DifferenceMarginBuilt;  // margin the difference offset model was built with (start 0.1)
extern int g_DifferenceUsesPen;         // 1 = marked ends get g_DifferencePen, 0 the paint mark
extern int g_DifferencePen;             // 1 to 15 (start 1)
extern int g_DifferenceKeepSameColour;  // 0 = an earlier difference colour stays; else it is cleared first (start 1)
extern double g_DifferenceOffset;       // above 0: ends within this distance of a marked end are painted too
extern int g_DifferenceTargetGiven;     // 1 = only ends that carry g_DifferenceTargetPen are painted
extern int g_DifferenceTargetPen;       // 1 to 15 (start 1)

// --- Controller definition (machine_setup/controller) -------------------------------------------------
extern int g_InputIncrement;  // "UNIT": least input increment as a divisor (1000)
