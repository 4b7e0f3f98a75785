// The tool types: their codes and one row of traits per type, from which the tool table, the current
// tool, the NC tool libraries, the cutting kernel and the tool panel take what differs by type. A code
// the system does not know reads as TOOL_UNKNOWN, a row of its own: a switch on KnownToolType lists
// every type and has no default.
#pragma once

// ToolTypeCode
enum ToolTypeCode {
    TOOL_UNKNOWN = -1,  // tool 0 made undefined; any code the system does not know
    TOOL_GENERAL = 0,   // CUTTER (general), DRILL, BULL with r < 0
    TOOL_BALL = 1,
    TOOL_FLAT = 2,
    TOOL_BULL = 3,
    TOOL_TAPER_BALL = 4,
    TOOL_VERTICAL = 5,
    TOOL_OVAL = 6,
    TOOL_T_SLOT = 7,  // T-THROW
    TOOL_SPHERE = 8,
    TOOL_RADIUS = 9,
    TOOL_SCRIBING = 99,  // KEGAKI
    TOOL_DXF = 990,      // IMPORT-TOOL
    TOOL_STL = 999       // IMPORT
};

// ToolRayCut: how the cutting kernel cuts one ray with the tool.
enum ToolRayCut {
    TOOL_CUT_BALL,     // the ball end (CutBall)
    TOOL_CUT_FLAT,     // the flat end and cylinder (CutFlat)
    TOOL_CUT_T_SLOT,   // the disc of a T-slot cutter (CutTSlot)
    TOOL_CUT_RADIUS,   // the radius mill (CutRadiusMill)
    TOOL_CUT_PROFILE,  // any other revolved profile: the general cut, or the hollow corner's with r < 0
    TOOL_CUT_BODY      // the STL body: the mesh cut, not ray by ray
};

struct ToolTypeTraits {
    int type;             // ToolTypeCode
    const char* english;  // the type's name, shown for a tool without a name of its own
    const char* japanese;
    int fromDimensions;  // 1: its shape is made from its dimensions and needs a diameter above 0
    int fromLibrary;     // 1: a reader or NC tool library's answer may give this type
    int ballCentre;      // 1: the centre of its ball end lies one corner radius above the tip
    int lengthLines;     // 1: LENGTH and ARBOR lines define its length and holder (not a scribing tool)
    int length2aKind;    // ToolLengthKind a LENGTH2A line gives it
    int length3aKind;    // ToolLengthKind a LENGTH3A line gives it
    int rayCut;          // ToolRayCut
};

// type as a ToolTypeCode: itself when the system knows it, else TOOL_UNKNOWN.
ToolTypeCode KnownToolType(int type);
// The traits of type (TOOL_UNKNOWN's for a code the system does not know).
const ToolTypeTraits& GetToolTypeTraits(int type);
