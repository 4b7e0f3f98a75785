// Definitions of the program-wide values the work model reads, with their program start values.
#include "work_model/work_values.h"

int g_DmeSelect = 0;
int g_StlWorkAxisCode = 0;
int g_ImportInWorkCoordinates = 0;
int g_StlFilter = 0;
char g_StlMatrixText[64] = "";
double g_InitialSizeMinCorner[3] = {0.0, 0.0, 0.0};
double g_InitialSizeMaxCorner[3] = {100.0, 100.0, 30.0};
double g_MinimumWorkPitch = 0.01;
double g_WorkPitch = 0.0;
double g_WorkPitchSetting = 1.0;
int g_AutoWorkPitch = 0;
int g_AutoPitchCells = DEFAULT_AUTO_PITCH_CELLS;
double g_MovePitch = 0.0;
int g_AutoMovePitch = 0;
double g_AutoMovePitchFactor = 1.0;

// Model edit settings: no initializer, ResetDisplaySettings (machine_setup/settings) writes the start values.
double g_OffsetValue;
int g_DifferenceArea;
double g_DifferenceMargin;
double g_DifferenceMarginBuilt;
int g_DifferenceUsesPen;
int g_DifferencePen;
int g_DifferenceKeepSameColour;
double g_DifferenceOffset;
int g_DifferenceTargetGiven;
int g_DifferenceTargetPen;

// Controller definition
int g_InputIncrement = 1000;
