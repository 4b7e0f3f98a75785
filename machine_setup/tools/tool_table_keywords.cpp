// The keywords of a tool line: shapes (CUTTER to IMPORT), lengths, holders, shift, pen, limits,
// feed optimisation and LAYOUT1, each applied to the tool of the last MAGAZINE line. The line loop,
// the reset and the end-of-file pass are in tool_table.cpp.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/angles.h"
#include "platform/ui/shell_services.h"
#include "machine_setup/tools/current_tool.h"
#include "machine_setup/settings/token_readers.h"
#include "machine_setup/settings/display_settings.h"
#include "machine_setup/settings/settings_file.h"
#include "machine_setup/tools/tool_table.h"
#include "machine_setup/tools/tool_table_keywords.h"
#include "machine_setup/tools/tool_body.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"
#include "work_model/stl/stl_text_check.h"

namespace {

// Angles become radians here by kRadiansPerDegree and TanDegrees (platform/os/angles.h), not
// DegreesToRadians: the dimensions a tool line leaves out are derived with the factor, and the tool's
// shape follows their last bit.

// The scan position of a line and the tool it applies to.
struct LineScan {
    const char* line;
    int length;
    int position;  // reading position
    ToolRecord* tool;
    int n;
};

float NextFloat(LineScan* s)
{
    float v = 0;
    ReadNextFloat(&s->position, s->line, &v);
    return v;
}
float CommaFloat(LineScan* s)
{
    float v = 0;
    ReadFloatAfterComma(&s->position, s->line, &v);
    return v;
}
double CommaDouble(LineScan* s)
{
    double v = 0;
    ReadNumberAfterComma(&s->position, s->line, &v);
    return v;
}
float SemicolonFloat(LineScan* s)
{
    float v = -1;
    ReadNumberAfterSemicolon(&s->position, s->line, &v);
    return v;
}
void ReadName(LineScan* s) { ReadQuotedOrWord(&s->position, s->line, &s->tool->name); }

int TruncateToInt(double v)
{
    if (!(v > -2e9 && v < 2e9)) return v > 0 ? 2000000000 : (v < 0 ? -2000000000 : 0);
    return (int)v;
}

void ClearAngles(ToolRecord* t)
{
    t->bottomAngle = t->sideAngle = 0;
    t->tipFlatDiameter = 0;
    t->verticalInset = 0;
}

int NameBeginsWith(const char* name, const char* prefix)
{
    if (!name) return 0;
    for (; *prefix; prefix++, name++) {
        if (std::toupper((unsigned char)*name) != *prefix) return 0;
    }
    return 1;
}

int ClassifyCutter(const ToolRecord* t)
{
    const float d = t->diameter, r = t->cornerRadius, alpha = t->bottomAngle, beta = t->sideAngle;
    if (d == 2 * r && alpha == 0 && beta == 0) return TOOL_BALL;
    if (d > 0) {
        if (r == 0 && alpha == 0 && beta == 0) return TOOL_FLAT;
        if (r > 0 && alpha == 0 && beta == 0) return TOOL_BULL;
        if (r <= 0) return TOOL_GENERAL;
    }
    if (r > 0 && r == t->cornerCentreHeight && t->cornerCentreRadius == 0 && alpha == 0 && beta > 0) {
        if (std::fabs(d - TaperBallDiameter(r, beta * kRadiansPerDegree)) < 1e-5) return TOOL_TAPER_BALL;
    }
    return TOOL_GENERAL;
}

void ApplyCutter(LineScan* s)
{
    ToolRecord* t = s->tool;
    t->diameter = NextFloat(s);
    t->cornerRadius = CommaFloat(s);
    t->cornerCentreRadius = CommaFloat(s);
    t->cornerCentreHeight = CommaFloat(s);
    t->bottomAngle = CommaFloat(s);
    t->tipFlatDiameter = 0;
    if (t->bottomAngle > 0) {
        float x = SemicolonFloat(s);
        t->tipFlatDiameter = x > 0 ? x : 0;
    }
    t->sideAngle = CommaFloat(s);
    t->topDiameter = 0;
    if (t->sideAngle > 0) {
        float y = SemicolonFloat(s);
        t->topDiameter = y > 0 ? y : 0;
    }
    t->cuttingLength = CommaFloat(s);
    ReadName(s);
    t->verticalInset = 0;
    t->readCuttingLength = t->cuttingLength;
    if (t->topDiameter > 0)
        ComputeGeneralToolDimensions(t->diameter, t->cornerRadius, t->bottomAngle, t->sideAngle, t->cuttingLength,
                                     &t->topDiameter);
    t->type = ClassifyCutter(t);
}

void ApplyDrill(LineScan* s)
{
    ToolRecord* t = s->tool;
    t->diameter = NextFloat(s);
    float alpha = CommaFloat(s);
    t->cuttingLength = CommaFloat(s);
    ReadName(s);
    ClearAngles(t);
    t->bottomAngle = alpha;
    t->cornerRadius = 0;
    t->cornerCentreRadius = t->diameter / 2;
    t->cornerCentreHeight = (float)(TanDegrees(alpha) * t->diameter / 2);
    t->type = TOOL_GENERAL;
    if (!t->name) {
        const char* text = g_EnglishUi ? "Drill" : "\xE3\x83\x89\xE3\x83\xAA\xE3\x83\xAB";
        t->name = (char*)std::malloc(std::strlen(text) + 1);
        if (t->name) std::strcpy(t->name, text);
    }
}

// BALL, FLAT and KEGAKI: d, h, "name".
void ApplyDiameterLength(LineScan* s, int type)
{
    ToolRecord* t = s->tool;
    t->diameter = NextFloat(s);
    t->cuttingLength = CommaFloat(s);
    ReadName(s);
    ClearAngles(t);
    t->cornerRadius = t->cornerCentreRadius = t->cornerCentreHeight = 0;
    if (type == TOOL_FLAT && NameBeginsWith(t->name, "KEGAKI")) type = TOOL_SCRIBING;
    t->type = type;
    DeriveToolDimensions(t, kRadiansPerDegree);  // a ball's corner radius and centre height
}

void ApplyBull(LineScan* s)
{
    ToolRecord* t = s->tool;
    t->diameter = NextFloat(s);
    t->cornerRadius = CommaFloat(s);
    t->cuttingLength = CommaFloat(s);
    ReadName(s);
    ClearAngles(t);
    const float r = t->cornerRadius;
    if (r > 0) {
        t->type = TOOL_BULL;
        DeriveToolDimensions(t, kRadiansPerDegree);  // its corner centre
    } else if (r == 0) {
        t->type = TOOL_FLAT;
        t->cornerCentreRadius = t->cornerCentreHeight = 0;
    } else {
        t->type = TOOL_GENERAL;
        t->cornerCentreRadius = 0;
        t->cornerCentreHeight = -r;
    }
}

void ApplyTaperBall(LineScan* s)
{
    ToolRecord* t = s->tool;
    t->cornerRadius = NextFloat(s);
    t->sideAngle = CommaFloat(s);
    float y = SemicolonFloat(s);
    t->cuttingLength = CommaFloat(s);
    ReadName(s);
    t->type = TOOL_TAPER_BALL;
    DeriveToolDimensions(t, kRadiansPerDegree);  // its diameter
    t->cornerCentreRadius = t->cornerCentreHeight = t->bottomAngle = 0;
    t->tipFlatDiameter = 0;
    t->verticalInset = 0;
    t->readCuttingLength = t->cuttingLength;
    t->topDiameter = y > 0 ? y : 0;
    if (t->topDiameter > 0)
        ComputeGeneralToolDimensions(t->diameter, t->cornerRadius, t->bottomAngle, t->sideAngle, t->cuttingLength,
                                     &t->topDiameter);
}

void ApplyVertical(LineScan* s)
{
    ToolRecord* t = s->tool;
    t->diameter = NextFloat(s);
    float w = CommaFloat(s);
    t->cuttingLength = CommaFloat(s);
    ReadName(s);
    ClearAngles(t);
    t->verticalInset = w;
    t->cornerRadius = t->cornerCentreRadius = t->cornerCentreHeight = 0;
    t->type = TOOL_VERTICAL;
}

void ApplyOval(LineScan* s, int withRadius)
{
    ToolRecord* t = s->tool;
    t->diameter = NextFloat(s);
    t->cornerCentreHeight = CommaFloat(s);
    t->cornerCentreRadius = CommaFloat(s);
    t->cornerRadius = withRadius ? CommaFloat(s) : 0;
    t->cuttingLength = CommaFloat(s);
    ReadName(s);
    ClearAngles(t);
    t->type = TOOL_OVAL;
}

void ApplyTSlot(LineScan* s)
{
    ToolRecord* t = s->tool;
    t->diameter = NextFloat(s);
    float y = SemicolonFloat(s);
    t->topDiameter = y > 0 ? y : 0;
    t->headLength = CommaFloat(s);
    t->cornerRadius = CommaFloat(s);
    t->secondRadius = CommaFloat(s);
    t->neckDiameter = CommaFloat(s);
    ReadName(s);
    t->cuttingLength = t->headLength;
    ClearAngles(t);
    t->type = TOOL_T_SLOT;
    ToolRecord copy = *t;
    ToolCutGeometry slot;
    std::memset(&slot, 0, sizeof(slot));
    ComputeTaperGeometryInto(&copy, &slot);
    if (slot.slotSideLength < 0) t->cornerRadius = t->secondRadius = 0;
}

void ApplySphere(LineScan* s)
{
    ToolRecord* t = s->tool;
    t->diameter = NextFloat(s);
    t->neckDiameter = CommaFloat(s);
    ReadName(s);
    t->cuttingLength = 5 * t->diameter;
    t->type = TOOL_SPHERE;
}

void ApplyRadius(LineScan* s)
{
    ToolRecord* t = s->tool;
    t->diameter = NextFloat(s);
    t->cornerRadius = CommaFloat(s);
    t->cornerCentreHeight = CommaFloat(s);
    ReadName(s);
    t->type = TOOL_RADIUS;
    DeriveToolDimensions(t, kRadiansPerDegree);  // its corner centre radius
    t->cuttingLength = t->cornerRadius;
    ClearAngles(t);
}

// Opens the DXF as written, or, for a relative name that cannot be opened, beside the tool table.
int ReadDxfBesideTable(const char* file, int* count, DxfProfileSegment* scratch, double extents[2])
{
    int result = ReadDxfToolProfile(file, count, scratch, extents);
    if (result != DXF_READ_CANNOT_OPEN || IsAbsolutePath(file)) return result;
    char folder[kPathSize];
    if (!GetDriveAndDirectory(g_ToolTableFilePath, folder, sizeof(folder)) || folder[0] == 0) return result;
    char joined[512];
    if (std::snprintf(joined, sizeof(joined), "%s%s", folder, file) >= (int)sizeof(joined)) return result;
    return ReadDxfToolProfile(joined, count, scratch, extents);
}

void StoreDxfOutline(ToolRecord* t, int n, const DxfProfileSegment* scratch, int count, const double extents[2])
{
    DxfProfileSegment* segments = (DxfProfileSegment*)std::malloc(sizeof(DxfProfileSegment) * (size_t)count);
    if (!segments) {
        t->refused = 1;
        AddToolTableMessage("out of memory for a DXF outline");
        return;
    }
    std::memcpy(segments, scratch, sizeof(DxfProfileSegment) * (size_t)count);
    if (t->dxfSegments) std::free(t->dxfSegments);
    t->dxfSegments = segments;
    t->dxfSegmentCount = t->dxfSegmentsUsed = count;
    t->dxfExtents[0] = extents[0];
    t->dxfExtents[1] = extents[1];
    t->type = TOOL_DXF;
    ClassifyDxfProfileSegments(count, t->dxfClassStart, segments);
    int scanEnd = 0;
    float d = 0, r = 0, h = 0, l6 = 0, l1 = 0, hd = 0, hl = 0;
    AnalyseDxfToolProfile(count, t->dxfClassStart, &scanEnd, segments, &d, &r, &h, &l6, &l1, &hd, &hl);
    t->diameter = d;
    t->cornerRadius = r;
    t->cuttingLength = h;
    g_ToolLengthTable[n].lengths[0] = l1;
    g_ToolLengthTable[n].lengths[5] = l6;
    if (hl > 0) {
        g_ArborTable[n].diameters[0] = hd;
        g_ArborTable[n].lengths[0] = hl;
    }
    char title[TOOL_NAME_MAX + 1];
    if (!GetFileNamePart(t->shapeFile, 1, title, sizeof(title))) {
        std::snprintf(title, sizeof(title), "%.*s", TOOL_NAME_MAX, t->shapeFile);
    }
    std::free(t->name);
    t->name = (char*)std::malloc(std::strlen(title) + 1);
    if (t->name) std::strcpy(t->name, title);
}

void ApplyImportTool(LineScan* s, ToolTableReadState* state)
{
    ToolRecord* t = s->tool;
    ReadQuotedOrWord(&s->position, s->line, &t->shapeFile);
    t->diameter = t->cuttingLength = 10;
    t->cornerRadius = t->cornerCentreRadius = t->cornerCentreHeight = 0;
    ClearAngles(t);
    if (!t->shapeFile) {
        t->refused = 1;
        AddToolTableMessage("IMPORT-TOOL without a quoted DXF file name");
        return;
    }
    if (!state->dxfScratch) {
        state->dxfScratch = (DxfProfileSegment*)std::calloc(DXF_MAX_SEGMENTS, sizeof(DxfProfileSegment));
        if (!state->dxfScratch) {
            t->refused = 1;
            AddToolTableMessage("out of memory for the DXF reader");
            return;
        }
    }
    int count = 0;
    double extents[2] = {0, 0};
    int result = ReadDxfBesideTable(t->shapeFile, &count, state->dxfScratch, extents);
    if (count > 0) {
        StoreDxfOutline(t, s->n, state->dxfScratch, count, extents);
        return;
    }
    // Without its outline the tool would cut nothing: its entry is refused.
    t->refused = 1;
    char text[400];
    std::snprintf(text, sizeof(text), "tool %d: DXF file %.200s: %s", s->n, t->shapeFile, GetDxfReadResultText(result));
    AddToolTableMessage(text);
}

void ApplyImport(LineScan* s)
{
    ToolRecord* t = s->tool;
    ReadName(s);
    double v = 0;
    ReadNextNumber(&s->position, s->line, &v);
    t->bodyPlacement[0] = v;
    t->bodyPlacement[1] = CommaDouble(s);
    t->bodyPlacement[2] = CommaDouble(s);
    t->neckDiameter = CommaFloat(s);
    t->cornerRadius = t->cornerCentreRadius = t->cornerCentreHeight = 0;
    ClearAngles(t);
    t->type = TOOL_STL;
    if (!ReadToolBody(t)) {
        t->refused = 1;  // a body that cannot be read cuts nothing
        char text[400];
        // What the reader found at fault follows (a line of a text STL, no volume).
        const std::string fault = GetStlFault(1);
        std::snprintf(text, sizeof(text), "tool %d: STL file %.200s cannot be read%s%.120s%s", s->n,
                      t->name ? t->name : "", fault.empty() ? "" : " (", fault.c_str(), fault.empty() ? "" : ")");
        AddToolTableMessage(text);
        return;
    }
    const double(*box)[3] = t->body->box;
    t->diameter = float(((box[1][0] - box[0][0]) + (box[1][1] - box[0][1])) / 2.0);
    t->cuttingLength = float(box[1][2] - box[0][2]);
}

int RefuseOutOfRange(LineScan* s, const char* keyword, int lineNumber, const char* what);

// The lengths of a LENGTH line (kinds 1, 2, 3, 12, 13) held to their ranges: the protrusion above 0,
// the other lengths and diameters not negative.
void CheckLengthValues(LineScan* s, int keyword, int lineNumber)
{
    static const char* const kNames[14] = {"", "LENGTH", "LENGTH2", "LENGTH3", "", "",         "",
                                           "", "",       "",        "",        "", "LENGTH2A", "LENGTH3A"};
    const ToolLengthRecord& l = g_ToolLengthTable[s->n];
    char what[160];
    if (!(l.lengths[0] > 0.0f)) {
        std::snprintf(what, sizeof(what), "the length %g is not above 0", l.lengths[0]);
        RefuseOutOfRange(s, kNames[keyword], lineNumber, what);
        return;
    }
    for (float length : l.lengths) {
        if (length < 0.0f) {
            std::snprintf(what, sizeof(what), "the size %g is negative", length);
            RefuseOutOfRange(s, kNames[keyword], lineNumber, what);
            return;
        }
    }
}

// LENGTH lines: the kind is set unless the tool's type takes no length lines (a scribing tool); a DXF
// outline is then used up to its shank.
void SetLengthKind(LineScan* s, int kind)
{
    ToolRecord* t = s->tool;
    if (GetToolTypeTraits(t->type).lengthLines) g_ToolLengthTable[s->n].kind = kind;
    if (t->type == TOOL_DXF && t->dxfClassStart[1] > 0) t->dxfSegmentsUsed = t->dxfClassStart[1];
}

void ApplyLength(LineScan* s, int keyword, int lineNumber)
{
    ToolLengthRecord* l = &g_ToolLengthTable[s->n];
    ToolRecord* t = s->tool;
    const ToolTypeTraits& type = GetToolTypeTraits(t->type);
    l->lengths[0] = NextFloat(s);
    if (keyword == 1) {  // LENGTH
        float sv = SemicolonFloat(s);
        l->semicolonValue = sv;
        if (sv >= 0) l->lengths[5] = t->diameter;
        SetLengthKind(s, LENGTH_ONE);
        CheckLengthValues(s, keyword, lineNumber);
        return;
    }
    const int withSemicolon = keyword == 2 || keyword == 3;
    float sv = withSemicolon ? SemicolonFloat(s) : -1;
    l->lengths[1] = CommaFloat(s);
    if (withSemicolon) {
        float sv2 = SemicolonFloat(s);
        if (sv2 >= 0) sv = sv2;
    }
    l->lengths[2] = CommaFloat(s);
    const int three = keyword == 3 || keyword == 13;
    if (three) {
        l->lengths[3] = CommaFloat(s);
        l->lengths[4] = CommaFloat(s);
    }
    l->lengths[5] = CommaFloat(s);
    l->semicolonValue = sv;
    int kind = keyword;
    if (keyword == 12) {
        kind = type.length2aKind;
        if (l->lengths[1] + l->lengths[2] > t->cuttingLength) t->cuttingLength = l->lengths[1] + l->lengths[2];
    } else if (keyword == 13) {
        kind = type.length3aKind;
    }
    SetLengthKind(s, kind);
    CheckLengthValues(s, keyword, lineNumber);
}

// The scan goes on after the keyword (the values are numbers, which hold no keyword).
void RefuseUnreadableShape(LineScan* s, const char* keyword, int lineNumber);

// A holder line of the tool: values that cannot be read refuse the tool's entry, named by the line and
// the keyword, as a shape's dimensions do.
void ApplyArbor(LineScan* s, int kind, int lineNumber)
{
    ArborRecord* a = &g_ArborTable[s->n];
    const int wasUsed = a->used;
    static const char* const keywords[3] = {"ARBOR", "ARBOR2", "ARBOR3"};
    if (!ParseArborValues(s->line, s->position, kind, a)) {
        RefuseUnreadableShape(s, keywords[kind >= 0 && kind < 3 ? kind : 0], lineNumber);
        return;
    }
    // A holder's diameters and lengths are sizes: none is negative.
    for (int i = 0; i <= a->stepCount && i <= ARBOR_MAX_STEPS; ++i) {
        const float size = a->diameters[i] < 0.0f ? a->diameters[i] : (i < a->stepCount ? a->lengths[i] : 0.0f);
        if (size < 0.0f) {
            char what[96];
            std::snprintf(what, sizeof(what), "the holder size %g is negative", size);
            RefuseOutOfRange(s, keywords[kind >= 0 && kind < 3 ? kind : 0], lineNumber, what);
            return;
        }
    }
    if (!GetToolTypeTraits(s->tool->type).lengthLines) a->used = wasUsed;
}

void ApplyAtl(LineScan* s, int lineNumber)
{
    char name[kPathSize];
    if (!ReadAtlFileName(s->line, s->position, name, sizeof(name))) {
        char text[128];
        std::snprintf(text, sizeof(text), "tool %d: ATL file name missing or too long", s->n);
        AddToolTableMessage(text);
        return;
    }
    if (ReadArborFile(name, &g_ArborTable[s->n]) == -3) {
        // The holder of the tool cannot be read: the tool's entry is refused with it.
        s->tool->refused = 1;
        char text[200];
        std::snprintf(text, sizeof(text), "tool %d refused: line %d, ATL: the holder in %.120s cannot be used", s->n,
                      lineNumber, name);
        AddToolTableMessage(text);
    }
}

void ApplyPen(LineScan* s)
{
    double v = 0;
    ReadNextNumber(&s->position, s->line, &v);
    int pen = TruncateToInt(v);
    if (pen < 1) pen = 0;
    if (pen > 15) pen = 15;
    g_ToolPenTable[s->n] = pen;
}

// A limit value: a percentage of the cross-section when a "%" follows it before the next ",".
float LimitValue(const LineScan* s, float value)
{
    if (!HasPercentBeforeComma(s->line + s->position)) return value;
    const double d = s->tool->diameter;
    return (float)(d * value * d / 400.0 * M_PI);
}

void ApplyLimit(LineScan* s, int kind)
{
    ToolLimitRecord* l = &g_ToolLimitTable[s->n];
    const int p = s->position;  // behind the keyword
    const int logged = p < s->length && (s->line[p] == 'P' || s->line[p] == 'p');
    l->kind = logged ? kind + 10 : kind;
    float x = NextFloat(s);
    l->limits[0] = LimitValue(s, x);
    if (!std::strchr(s->line + s->position, ',')) {
        l->limits[1] = l->limits[2] = l->limits[3] = l->limits[0];
        return;
    }
    for (int i = 1; i < 4; i++) {
        int before = s->position;
        x = CommaFloat(s);
        l->limits[i] = s->position != before ? LimitValue(s, x) : x;
    }
}

void ApplyOptFeed(LineScan* s)
{
    ToolOptFeedRecord* o = &g_ToolOptFeedTable[s->n];
    int select = s->position + 1;  // "OPT-F", one separator, then the set letter
    int set = 0;
    if (select < s->length) {
        int c = std::toupper((unsigned char)s->line[select]);
        set = c == 'D' ? 3 : c == 'U' ? 2 : c == 'V' ? 1 : 0;
        s->position = select;
    }
    o->used[set] = 1;
    o->pairCount[set] = 0;
    o->feeds[set][0] = NextFloat(s);
    for (int k = 0; k < 19; k++) {
        float threshold = CommaFloat(s);
        if (threshold == 0) break;
        float feed = CommaFloat(s);
        if (feed == 0) break;
        o->thresholds[set][k] = threshold;
        o->feeds[set][k + 1] = feed;
        o->pairCount[set]++;
    }
}

void ApplyLayout(LineScan* s)
{
    double p[3] = {0, 0, 0};
    ReadNextNumber(&s->position, s->line, &p[0]);
    p[1] = CommaDouble(s);
    p[2] = CommaDouble(s);
    const int n = s->n;
    if (n >= TOOL_LAYOUT_SLOTS) {
        char text[128];
        std::snprintf(text, sizeof(text), "tool %d: LAYOUT1 ignored (tool numbers up to %d only)", n,
                      TOOL_LAYOUT_SLOTS - 1);
        AddToolTableMessage(text);
        return;
    }
    for (int k = 0; k < 3; k++) g_ToolLayoutPositions[n][k] = p[k];
    if (g_ToolLayoutFlags[n]) return;  // a second LAYOUT1 line moves the tool, it is listed once
    if (g_MountedToolCount >= MAX_MOUNTED_TOOLS) {
        AddToolTableMessage("LAYOUT1: mounted-tool list full");
        return;
    }
    g_ToolLayoutFlags[n] = 1;
    g_MountedTools[g_MountedToolCount++] = n;
}

enum KeywordCode {
    KW_CUTTER,
    KW_DRILL,
    KW_BALL,
    KW_FLAT,
    KW_BULL,
    KW_KEGAKI,
    KW_TAPERBALL,
    KW_VERTICAL,
    KW_OVALR,
    KW_OVAL,
    KW_TTHROW,
    KW_SPHERE,
    KW_RADIUS,
    KW_IMPORT_TOOL,
    KW_IMPORT,
    KW_LENGTH2A,
    KW_LENGTH2,
    KW_LENGTH3A,
    KW_LENGTH3,
    KW_LENGTH,
    KW_ARBOR3,
    KW_ARBOR2,
    KW_ARBOR,
    KW_ATL,
    KW_SHIFT,
    KW_PEN,
    KW_LIMITS,
    KW_LIMIT,
    KW_OPTF,
    KW_LAYOUT1,
    KW_NAME,
    KW_COUNT
};
const int FIRST_NON_SHAPE = KW_LENGTH2A;

const char* const KEYWORDS[KW_COUNT] = {
    "CUTTER",  "DRILL",    "BALL",    "FLAT",   "BULL",   "KEGAKI",      "TAPERBALL", "VERTICAL",
    "OVALR",   "OVAL",     "T-THROW", "SPHERE", "RADIUS", "IMPORT-TOOL", "IMPORT",    "LENGTH2A",
    "LENGTH2", "LENGTH3A", "LENGTH3", "LENGTH", "ARBOR3", "ARBOR2",      "ARBOR",     "ATL",
    "SHIFT",   "PEN",      "LIMITS",  "LIMIT",  "OPT-F",  "LAYOUT1",     "NAME="};

int MatchesAt(const char* line, int position, const char* keyword)
{
    for (int i = 0; keyword[i]; i++) {
        if (std::toupper((unsigned char)line[position + i]) != keyword[i]) return 0;
    }
    return 1;
}

int ApplyKeywordValues(LineScan* s, int k, ToolTableReadState* state);

// The dimensions of a shape whose tool is made from them (from position, behind the keyword): numbers
// separated by ",", each may carry a ";" value. Each number written must be read whole, none may be
// missing before a written one, and the first (the diameter, or the corner radius of TAPERBALL) must
// be written and not 0; a negative one is refused with the tool's diameter. 1 when the dimensions can
// be used.
int AreShapeDimensionsReadable(const char* line, int position)
{
    int p = position;
    while (line[p] == ' ' || line[p] == '\t') ++p;
    if (line[p] == '=') ++p;
    int missing = 0;
    for (int k = 0;; ++k) {
        double value = 0.0;
        const int result = ReadWholeValue(&p, line, &value);
        if (result == WHOLE_VALUE_UNREADABLE || (result == WHOLE_VALUE_READ && missing)) return 0;
        if (k == 0 && value == 0.0) return 0;  // missing, or a tool of no size
        if (result == WHOLE_VALUE_MISSING) missing = 1;
        while (line[p] == ' ' || line[p] == '\t') ++p;
        if (line[p] == ';') {
            ++p;
            double extra = 0.0;
            if (ReadWholeValue(&p, line, &extra) == WHOLE_VALUE_UNREADABLE) return 0;
            while (line[p] == ' ' || line[p] == '\t') ++p;
        }
        if (line[p] != ',') break;
        ++p;
    }
    // A number after the last one without its comma is part of no dimension.
    return std::strchr("1234567890+-.", line[p]) == nullptr || line[p] == '\0';
}

// A shape line whose dimensions cannot be used refuses the tool's entry, named by the line and the
// shape's keyword.
void RefuseUnreadableShape(LineScan* s, const char* keyword, int lineNumber)
{
    s->tool->refused = 1;
    const char* values = s->line + s->position;
    int length = 0;
    while (values[length] != '\0' && values[length] != '"' && values[length] != '\n' && values[length] != '\r')
        ++length;
    while (length > 0 && (values[length - 1] == ' ' || values[length - 1] == '\t')) --length;
    int start = 0;
    while (start < length && (values[start] == ' ' || values[start] == '\t')) ++start;
    char text[200];
    std::snprintf(text, sizeof(text), "tool %d refused: line %d, %s: the value cannot be used: %.60s", s->n, lineNumber,
                  keyword, std::string(values + start, (size_t)(length - start)).c_str());
    AddToolTableMessage(text);
}

// Refuses the tool's entry for a value outside its range, named by the line, the keyword and what the
// value means. Returns 0 so that a check can end with it.
int RefuseOutOfRange(LineScan* s, const char* keyword, int lineNumber, const char* what)
{
    s->tool->refused = 1;
    char text[300];
    std::snprintf(text, sizeof(text), "tool %d refused: line %d, %s: %s", s->n, lineNumber, keyword, what);
    AddToolTableMessage(text);
    return 0;
}

// An angle of a cutting edge in degrees, 0 up to below 90 (90 would put the edge upright: the tool
// would reach no depth, and beyond it the edge would turn over).
int IsEdgeAngle(float degrees) { return degrees >= 0.0f && degrees < 90.0f; }

// The values of shape keyword k that were applied to the tool, held to their ranges: a point or taper
// angle 0 up to below 90 degrees, a corner radius not above the tool's radius, lengths and the other
// sizes not negative (the diameter's sign is checked when the tool is built). 1 when they are.
int AreShapeValuesInRange(LineScan* s, int k, int lineNumber)
{
    const ToolRecord* t = s->tool;
    const char* keyword = KEYWORDS[k];
    char what[220];
    if (k == KW_DRILL && !IsEdgeAngle(t->bottomAngle)) {
        // A shop names a drill by its point's included angle (118 degrees); the table wants the angle of
        // one edge from the horizontal, (180 - included) / 2.
        const float included = t->bottomAngle;
        if (included > 90.0f && included < 180.0f) {
            std::snprintf(what, sizeof(what),
                          "the point angle %g is outside 0 to 90 degrees: it is the angle of the cutting edges "
                          "from the horizontal, %g for a %g-degree drill",
                          included, (180.0 - included) / 2.0, included);
        } else {
            std::snprintf(what, sizeof(what),
                          "the point angle %g is outside 0 to 90 degrees: it is the angle of the cutting edges "
                          "from the horizontal, 31 for a 118-degree drill",
                          included);
        }
        return RefuseOutOfRange(s, keyword, lineNumber, what);
    }
    if ((k == KW_CUTTER && !IsEdgeAngle(t->bottomAngle)) ||
        ((k == KW_CUTTER || k == KW_TAPERBALL) && !IsEdgeAngle(t->sideAngle))) {
        std::snprintf(what, sizeof(what), "the angle %g is outside 0 to 90 degrees",
                      IsEdgeAngle(t->bottomAngle) || k == KW_TAPERBALL ? t->sideAngle : t->bottomAngle);
        return RefuseOutOfRange(s, keyword, lineNumber, what);
    }
    if ((k == KW_CUTTER || k == KW_BULL || k == KW_RADIUS) && t->diameter > 0.0f &&
        t->cornerRadius > t->diameter / 2.0f) {
        std::snprintf(what, sizeof(what), "the corner radius %g is larger than the tool's radius %g", t->cornerRadius,
                      t->diameter / 2.0f);
        return RefuseOutOfRange(s, keyword, lineNumber, what);
    }
    if (k == KW_SPHERE && t->diameter > 0.0f && t->neckDiameter >= t->diameter) {
        std::snprintf(what, sizeof(what), "the neck diameter %g is not below the sphere's diameter %g", t->neckDiameter,
                      t->diameter);
        return RefuseOutOfRange(s, keyword, lineNumber, what);
    }
    // A negative diameter is refused when the tool is built; the sizes derived from it say nothing more.
    if (t->diameter < 0.0f) return 1;
    // Sizes that cannot be negative (a BULL's negative corner radius is a hollow corner, kept).
    const float sizes[] = {t->cuttingLength, t->headLength,  t->neckDiameter,    t->secondRadius,
                           t->verticalInset, t->topDiameter, t->tipFlatDiameter, k == KW_BULL ? 0.0f : t->cornerRadius};
    for (float size : sizes) {
        if (size < 0.0f) {
            std::snprintf(what, sizeof(what), "the size %g is negative", size);
            return RefuseOutOfRange(s, keyword, lineNumber, what);
        }
    }
    return 1;
}

// Applies keyword k whose text starts at s->position. Returns 0 when the rest of the line is skipped.
int ApplyKeyword(LineScan* s, int k, ToolTableReadState* state)
{
    const int length = (int)std::strlen(KEYWORDS[k]);
    s->position += length;
    // The shapes made from dimensions: the cutter would be cut with values that are no numbers.
    const int dimensions = k < FIRST_NON_SHAPE && k != KW_IMPORT_TOOL && k != KW_IMPORT;
    if (dimensions && !AreShapeDimensionsReadable(s->line, s->position)) {
        RefuseUnreadableShape(s, KEYWORDS[k], state->lineNumber);
        ApplyKeywordValues(s, k, state);
        s->tool->refused = 1;
        return 1;
    }
    const int result = ApplyKeywordValues(s, k, state);
    if (dimensions) AreShapeValuesInRange(s, k, state->lineNumber);
    return result;
}

// Applies the values of keyword k behind s->position. Returns 0 when the rest of the line is skipped.
int ApplyKeywordValues(LineScan* s, int k, ToolTableReadState* state)
{
    switch (k) {
    case KW_CUTTER: ApplyCutter(s); break;
    case KW_DRILL: ApplyDrill(s); break;
    case KW_BALL: ApplyDiameterLength(s, TOOL_BALL); break;
    case KW_FLAT: ApplyDiameterLength(s, TOOL_FLAT); break;
    case KW_BULL: ApplyBull(s); break;
    case KW_KEGAKI: ApplyDiameterLength(s, TOOL_SCRIBING); break;
    case KW_TAPERBALL: ApplyTaperBall(s); break;
    case KW_VERTICAL: ApplyVertical(s); break;
    case KW_OVALR: ApplyOval(s, 1); break;
    case KW_OVAL: ApplyOval(s, 0); break;
    case KW_TTHROW: ApplyTSlot(s); break;
    case KW_SPHERE: ApplySphere(s); break;
    case KW_RADIUS: ApplyRadius(s); break;
    case KW_IMPORT_TOOL: ApplyImportTool(s, state); break;
    case KW_IMPORT: ApplyImport(s); break;
    case KW_LENGTH2A: ApplyLength(s, 12, state->lineNumber); break;
    case KW_LENGTH2: ApplyLength(s, 2, state->lineNumber); break;
    case KW_LENGTH3A: ApplyLength(s, 13, state->lineNumber); break;
    case KW_LENGTH3: ApplyLength(s, 3, state->lineNumber); break;
    case KW_LENGTH: ApplyLength(s, 1, state->lineNumber); break;
    case KW_ARBOR3: ApplyArbor(s, ARBOR_KIND_SECTIONS, state->lineNumber); break;
    case KW_ARBOR2: ApplyArbor(s, ARBOR_KIND_TAPERS, state->lineNumber); break;
    case KW_ARBOR: ApplyArbor(s, ARBOR_KIND_STEPS, state->lineNumber); break;
    case KW_ATL: ApplyAtl(s, state->lineNumber); return 0;
    case KW_SHIFT: g_ToolLengths[s->n] = NextFloat(s); break;
    case KW_PEN: ApplyPen(s); break;
    case KW_LIMITS: ApplyLimit(s, LIMIT_S); break;
    case KW_LIMIT: ApplyLimit(s, LIMIT_PLAIN); break;
    case KW_OPTF: ApplyOptFeed(s); break;
    case KW_LAYOUT1: ApplyLayout(s); break;
    case KW_NAME: return 0;
    default: break;
    }
    return 1;
}

int IsScanStop(int c) { return std::isalpha(c) || c == '(' || c == '\n'; }

}  // namespace

const char* GetToolTableKeyword(int index) { return index >= 0 && index < KW_COUNT ? KEYWORDS[index] : nullptr; }

void AddToolTableMessage(const char* text)
{
    size_t used = std::strlen(g_ToolTableMessage);
    if (used + 3 >= sizeof(g_ToolTableMessage)) return;
    std::snprintf(g_ToolTableMessage + used, sizeof(g_ToolTableMessage) - used, "%s%s", used ? "; " : "", text);
}

int ReadAtlFileName(const char* line, int position, char* out, int outSize)
{
    out[0] = 0;
    const int length = (int)std::strlen(line);
    int p = position < length ? position : length;
    while (p < length) {
        unsigned char c = (unsigned char)line[p];
        if (c == ' ' || c == '\t' || c == '=') {
            p++;
            continue;
        }
        if (c == 0x81 && (unsigned char)line[p + 1] == 0x40) {
            p += 2;
            continue;
        }
        if (c == 0xE3 && (unsigned char)line[p + 1] == 0x80 && (unsigned char)line[p + 2] == 0x80) {
            p += 3;  // the full-width blank in UTF-8
            continue;
        }
        break;
    }
    int end = length;
    while (end > p && (line[end - 1] == '\n' || line[end - 1] == '\r')) end--;
    const int nameLength = end - p;
    if (nameLength <= 0 || nameLength >= outSize) return 0;
    std::memcpy(out, line + p, (size_t)nameLength);
    out[nameLength] = 0;
    return 1;
}

int RefuseUnknownShapeWord(const char* line, int n, ToolTableReadState* state)
{
    int p = 8;  // behind "MAGAZINE": blanks, "=", the tool number, blanks and "="
    while (line[p] == ' ' || line[p] == '\t' || line[p] == '=') ++p;
    while (std::isdigit((unsigned char)line[p])) ++p;
    while (line[p] == ' ' || line[p] == '\t' || line[p] == '=') ++p;
    if (!std::isalpha((unsigned char)line[p])) return 0;
    for (int k = 0; k < KW_COUNT; k++) {
        if (MatchesAt(line, p, KEYWORDS[k])) return 0;
    }
    int end = p;
    while (std::isalnum((unsigned char)line[end]) || line[end] == '-' || line[end] == '_') ++end;
    g_ToolTable[n].refused = 1;
    char text[160];
    std::snprintf(text, sizeof(text), "tool %d refused: line %d, %.40s: no such tool shape", n, state->lineNumber,
                  std::string(line + p, (size_t)(end - p)).c_str());
    AddToolTableMessage(text);
    return 1;
}

int ScanToolLine(const char* line, int start, int n, ToolTableReadState* state)
{
    LineScan s;
    s.line = line;
    s.length = (int)std::strlen(line);
    s.tool = &g_ToolTable[n];
    s.n = n;
    if (start >= s.length) return 0;
    s.position = start;
    SkipBlanksAndEquals(&s.position, line);
    int shapeMatched = 0;
    while (s.position < s.length) {
        const int here = s.position;
        int matched = -1;
        for (int k = shapeMatched ? FIRST_NON_SHAPE : 0; k < KW_COUNT && matched < 0; k++) {
            if (MatchesAt(line, here, KEYWORDS[k])) matched = k;
        }
        if (matched >= 0) {
            ++state->keywordsMatched;
            if (matched < FIRST_NON_SHAPE) {
                shapeMatched = 1;
                s.tool->refused = 0;  // a later shape of the tool replaces one that could not be read
            }
            if (!ApplyKeyword(&s, matched, state)) return shapeMatched;
            if (s.position <= here) s.position = here + 1;
        } else {
            s.position = here + 1;
        }
        if (s.position > s.length) return shapeMatched;
        while (s.position < s.length && !IsScanStop((unsigned char)line[s.position])) s.position++;
        if (s.position >= s.length - 1 || line[s.position] == '\n') return shapeMatched;
    }
    return shapeMatched;
}
