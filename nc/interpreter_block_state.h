// The interpreter's values of the block being made that only nc/ reads: the arc geometry and the arc
// words, whether the block gave an axis word, the change of the tool axis over the block, the
// end-of-record line and the HEIDENHAIN DR. The drivers take a block's values from its motion record
// (nc/nc_motion.h), which FetchNextMotion and FinishBlockMotion fill from these; tests that put a
// block in place by hand set them here. Written and read by the driver's thread (see
// nc/interpreter_state.h).
#pragma once

// Reading
extern int g_EorBlock;  // 1 when the line just fetched is an end-of-record line

// Axis words and the tool axis
extern int g_MoveChanged;               // 1 when the block gave an axis word
extern double g_ToolAxisChange[3];      // tool-vector mode and wire taper: change of the tool axis over the block
extern double g_HeidenhainRadiusDelta;  // DR of the last HEIDENHAIN tool call

// Arc geometry and arc words
extern double g_ArcCentre[3];          // centre of the arc (program coordinates)
extern double g_ArcStartDirection[3];  // unit vector centre -> start in the plane
extern double g_ArcEndDirection[3];    // unit vector centre -> end
extern double g_ArcNormal[3];          // unit normal of the arc plane
extern double g_ArcSideDirection[3];   // normal x start direction
extern double g_ArcStartRadius;        // start radius; the R word lands here (negative: longer arc)
extern double g_ArcEndRadius;
extern double g_ArcRise;             // helical rise along the normal
extern double g_ArcLength;           // mean radius x sweep
extern int g_ArcMirrorPending;       // arc direction not yet swapped by the mirror
extern double g_ArcCentreWords[3];   // I, J, K of the block (cleared per block except HEIDENHAIN)
extern int g_IjkGiven;               // the block gave I, J or K
extern int g_ArcRadiusGiven;         // the block gave an arc radius (FANUC family: it wins over I, J, K)
extern int g_ArcDefinitionKind;      // 1 by I/J/K, 2 by radius
extern double g_IjkAccumulators[3];  // sums of the incremental arc letters
extern double g_WireArcWords[3];     // wire machine: upper-guide arc words
extern int g_WireTaperMode;          // wire machine taper mode
extern double g_PolarAngle;          // HEIDENHAIN polar angle of the circle centre
extern double g_PolarEndAngle;       // HEIDENHAIN PA / IPA
extern double g_PolarRadius;         // HEIDENHAIN PR / IPR
