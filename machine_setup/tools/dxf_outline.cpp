// DXF tool outlines: reading LINE, ARC and LTYPE entries of a DXF file, moving and chaining the outline
// from the tip, sorting the chain into cutting part, shank and holder, and measuring the tool from it.
// The tool table stores the result; the tool profile turns it into points.
#include "machine_setup/tools/dxf_outline.h"
#include "platform/os/angles.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine_setup/settings/token_readers.h"
#include "platform/os/files.h"
#include "platform/os/text.h"

namespace {

// Size of every line buffer and line-type name, terminator included; ReadDxfLine keeps at most 255
// characters of a line.
constexpr int DXF_LINE_SIZE = 256;
// Two points join in the chain when both their x and their y differ by less than this: ends at (3,
// 5) and (3.00005, 5) join, (3.0002, 5) and (3, 5) do not.
constexpr double CHAIN_TOLERANCE = 0.0001;

// Which entity the following group pairs belong to; the reader returns to MODE_NONE only when an
// entity's closing group arrives.
enum DxfMode { MODE_NONE, MODE_LINE, MODE_ARC, MODE_LTYPE };

// The file's LTYPE entries in reading order; an entry's position becomes the lineTypeIndex of the
// segments that name it. ReadDxfToolProfile allocates it zeroed on the heap, since it holds about
// 51 kB of names.
struct LineTypeTable {
    char names[DXF_MAX_LINE_TYPES][DXF_LINE_SIZE];
    int dashCounts[DXF_MAX_LINE_TYPES];
    int count;
    char pendingName[DXF_LINE_SIZE];  // group 2 of the entry being read
};

// Reads one line of at most DXF_LINE_SIZE - 1 bytes; the rest of a longer line is skipped.
// Returns 0 at the end of the file.
int ReadDxfLine(FILE* file, char* line)
{
    if (!std::fgets(line, DXF_LINE_SIZE, file)) return 0;
    size_t length = std::strlen(line);
    // No newline at the end means the line was cut, or it is the file's last line; the loop
    // discards the rest up to the next newline so that the next call starts on a fresh line and
    // code and value lines stay paired.
    if (length > 0 && line[length - 1] != '\n') {
        int c;
        while ((c = std::fgetc(file)) != EOF && c != '\n') {}
    }
    return 1;
}

// The group code of a code line: 1 and *code, or 0 when the line holds no integer.
int ParseGroupCode(const char* line, int* code)
{
    char* end = nullptr;
    long value = std::strtol(line, &end, 10);
    // A line with no digits, such as "SECTION", is no group code.
    if (end == line) return 0;
    while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') end++;
    // Only blanks and line ends may follow the number: "10" and " 10\r\n" pass, but "10x" and
    // "999999" fail.
    if (*end != 0 || value < -100000 || value > 100000) return 0;
    *code = (int)value;
    return 1;
}

// Prefix test with the keyword in capitals: "line", "Line" and "LINE" all match "LINE", as does
// any text that begins with it; a shorter text stops at its terminator, which matches no keyword
// letter.
int StartsWithNoCase(const char* text, const char* keyword)
{
    size_t n = std::strlen(keyword);
    for (size_t i = 0; i < n; i++) {
        if (std::toupper((unsigned char)text[i]) != keyword[i]) return 0;
    }
    return 1;
}

// Whole-string comparison that ignores case; strings of different lengths never match.
int EqualNoCase(const char* a, const char* b)
{
    if (std::strlen(a) != std::strlen(b)) return 0;
    for (; *a; a++, b++) {
        if (std::toupper((unsigned char)*a) != std::toupper((unsigned char)*b)) return 0;
    }
    return 1;
}

// An empty or unknown name leaves index 0 and dash count 0, so the segment counts as continuous;
// when the table holds the same name twice, the first entry wins.
void LookUpLineType(const LineTypeTable& table, const char* name, DxfProfileSegment* segment)
{
    segment->lineTypeIndex = 0;
    segment->lineTypeDashCount = 0;
    if (name[0] == 0) return;
    for (int i = 0; i < table.count; i++) {
        if (EqualNoCase(table.names[i], name)) {
            segment->lineTypeIndex = i;
            segment->lineTypeDashCount = table.dashCounts[i];
            return;
        }
    }
}

// Single precision, clamped so that absurd values stay finite.
double ToSingle(double value)
{
    // The negated tests also send NaN to -1e30; inside the range the value is rounded to float, so
    // 0.1 becomes 0.100000001490116.
    if (!(value > -1e30)) return -1e30;
    if (!(value < 1e30)) return 1e30;
    return (float)value;
}

void BeginSegment(DxfProfileSegment* segment)
{
    // All fields start at zero, with mark -1 (read, not yet chained).
    std::memset(segment, 0, sizeof(*segment));
    segment->mark = -1;
}

// Arc end points from centre, radius and angles, rounded to single precision.
void CompleteArcPoints(DxfProfileSegment* s)
{
    // The angles go through AngleToCosSin, so quarter turns give exact points: centre (5, 0),
    // radius 2, start 90 and end 180 give start (5, 2) and end (3, 0).
    double c = 0, si = 0;
    AngleToCosSin(s->startAngle, &c, &si);
    s->startX = ToSingle(c * s->radius + s->centreX);
    s->startY = ToSingle(si * s->radius + s->centreY);
    AngleToCosSin(s->endAngle, &c, &si);
    s->endX = ToSingle(c * s->radius + s->centreX);
    s->endY = ToSingle(si * s->radius + s->centreY);
}

// The pair loop of the reader. Returns DXF_READ_OK or DXF_READ_MALFORMED; *count segments read.
int ReadDxfEntities(FILE* file, DxfProfileSegment* segments, int* count, LineTypeTable* table)
{
    char codeLine[DXF_LINE_SIZE];
    char value[DXF_LINE_SIZE];
    char lineTypeName[DXF_LINE_SIZE] = "";
    int mode = MODE_NONE;
    *count = 0;
    // Reading stops once DXF_MAX_SEGMENTS entities are complete; the rest of the file is not
    // looked at, and the result is still OK.
    while (*count < DXF_MAX_SEGMENTS && ReadDxfLine(file, codeLine)) {
        int code = 0;
        if (!ParseGroupCode(codeLine, &code)) {
            // Blank lines at the very end are tolerated; anything else is a broken file.
            TrimTextEnd(codeLine, kBlanksAndLineEnds);
            // A blank code line is accepted only when the file ends right after it (the next read
            // fails); a blank line followed by more text is malformed.
            if (codeLine[0] == 0 && !ReadDxfLine(file, value)) break;
            return DXF_READ_MALFORMED;
        }
        // A code line without its value line means the file was cut off.
        if (!ReadDxfLine(file, value)) return DXF_READ_MALFORMED;
        // An entity is counted only when its closing group arrives (21 for a line, 51 for an arc);
        // until then every pair, even a following group 0, is read into this slot, and an entity
        // still open at the end of the file is not counted.
        DxfProfileSegment* s = &segments[*count];
        if (mode == MODE_NONE) {
            // Outside an entity only group-0 pairs matter; headers, sections and other entity
            // kinds are passed over.
            if (code != 0) continue;
            if (StartsWithNoCase(value, "LTYPE")) {
                mode = MODE_LTYPE;
            } else if (StartsWithNoCase(value, "LINE")) {
                mode = MODE_LINE;
                // Each new entity clears the line-type name, so one entity's group 6 does not
                // carry over to the next.
                lineTypeName[0] = 0;
                BeginSegment(s);
            } else if (StartsWithNoCase(value, "ARC")) {
                mode = MODE_ARC;
                lineTypeName[0] = 0;
                BeginSegment(s);
            }
            continue;
        }
        // A line type is stored when its dash count (group 73) arrives, under the name last given
        // by group 2; entries beyond DXF_MAX_LINE_TYPES are dropped but still end the LTYPE.
        if (mode == MODE_LTYPE) {
            if (code == 2) {
                std::snprintf(table->pendingName, sizeof(table->pendingName), "%s", value);
                TrimTextEnd(table->pendingName, kBlanksAndLineEnds);
            } else if (code == 73) {
                if (table->count < DXF_MAX_LINE_TYPES) {
                    // The whole buffer is copied; pendingName is always terminated because
                    // snprintf wrote it or calloc zeroed it.
                    std::memcpy(table->names[table->count], table->pendingName, DXF_LINE_SIZE);
                    table->dashCounts[table->count] = ConvertIntegerText(value);
                    table->count++;
                }
                mode = MODE_NONE;
            }
            continue;
        }
        // The value is converted for every pair, even text values; only the coordinate groups use
        // the number.
        double number = ConvertNumberText(value);
        // Line type (6) and colour (62) apply to lines and arcs alike and count only when they
        // come before the closing group.
        if (code == 6) {
            std::snprintf(lineTypeName, sizeof(lineTypeName), "%s", value);
            TrimTextEnd(lineTypeName, kBlanksAndLineEnds);
        } else if (code == 62) {
            s->colour = ConvertIntegerText(value);
        } else if (mode == MODE_LINE) {
            // Lines: 10/20 are the start and 11/21 the end, each rounded to single precision;
            // group 21 closes the line, so 10, 20 and 11 count only when they come before it.
            if (code == 10)
                s->startX = ToSingle(number);
            else if (code == 20)
                s->startY = ToSingle(number);
            else if (code == 11)
                s->endX = ToSingle(number);
            else if (code == 21) {
                s->endY = ToSingle(number);
                s->kind = 1;
                LookUpLineType(*table, lineTypeName, s);
                (*count)++;
                mode = MODE_NONE;
            }
        } else {  // MODE_ARC
            // The arc centre and angles stay in double precision. The radius is rounded to float
            // and truncated to four decimals: 1.23456 becomes 1.2345600128, times 10000 gives
            // 12345.600128, which truncates to 12345, so the radius is 1.2345.
            if (code == 10)
                s->centreX = number;
            else if (code == 20)
                s->centreY = number;
            else if (code == 40)
                s->radius = std::trunc(ToSingle(number) * 10000.0 + 1e-6) / 10000.0;
            else if (code == 50) {
                s->startAngle = number;
                SnapNearZeroAngle(&s->startAngle);
            } else if (code == 51) {
                s->endAngle = number;
                SnapNearZeroAngle(&s->endAngle);
                // Group 51 closes the arc: kind 3 is the DXF counter-clockwise sense, and the end
                // points come from whatever centre, radius and start angle arrived before it.
                s->kind = 3;
                LookUpLineType(*table, lineTypeName, s);
                CompleteArcPoints(s);
                (*count)++;
                mode = MODE_NONE;
            }
        }
    }
    // Reaching the end of the file inside an entity is no error; only completed entities are
    // counted.
    return DXF_READ_OK;
}

// Drops the axis line, then moves the outline so that its lowest-left corner is the origin.
int DropAxisAndMove(int count, DxfProfileSegment* segments, double extents[2])
{
    double minimum[2], maximum[2];
    ComputeDxfProfileBox(count, segments, minimum, maximum);
    int kept = 0;
    for (int i = 0; i < count; i++) {
        const DxfProfileSegment& s = segments[i];
        // Any line lying entirely on the leftmost x of the whole drawing is taken as the axis and
        // dropped; no other segment is dropped. The exact comparison works because the minimum was
        // taken from these very values.
        if (s.kind == 1 && s.startX == minimum[0] && s.endX == minimum[0]) continue;
        segments[kept++] = s;
    }
    // When only axis lines were read, extents stay unwritten and the caller gets no chain.
    if (kept == 0) return 0;
    // The box is computed again without the axis, so the shift uses the outline's own corner.
    ComputeDxfProfileBox(kept, segments, minimum, maximum);
    for (int i = 0; i < kept; i++) {
        DxfProfileSegment& s = segments[i];
        // Example: a remaining box from (10, -5) to (14, 20) moves every point by (-10, +5), so
        // (10, -5) becomes the origin and the extents are 4 by 25. Arc centres move with their
        // points, while a line's centre fields stay 0.
        if (minimum[0] != 0) {
            s.startX -= minimum[0];
            s.endX -= minimum[0];
            if (s.kind != 1) s.centreX -= minimum[0];
        }
        if (minimum[1] != 0) {
            s.startY -= minimum[1];
            s.endY -= minimum[1];
            if (s.kind != 1) s.centreY -= minimum[1];
        }
    }
    ComputeDxfProfileBox(kept, segments, minimum, maximum);
    extents[0] = maximum[0];
    extents[1] = maximum[1];
    return kept;
}

int IsNear(double ax, double ay, double bx, double by)
{
    return std::fabs(ax - bx) < CHAIN_TOLERANCE && std::fabs(ay - by) < CHAIN_TOLERANCE;
}

// Orders the segments into one chain from the lowest-left end of a continuous segment.
int ChainSegments(int count, DxfProfileSegment* segments)
{
    // The tip is looked for among continuous segments only (dash count 0). A point replaces the
    // current one only when neither coordinate is larger, so the result depends on order: ends (0,
    // 5) then (3, 0) leave (0, 5). With no continuous segment the start stays at 1e8 and no
    // segment joins.
    double currentX = 1e8, currentY = 1e8;
    for (int i = 0; i < count; i++) {
        const DxfProfileSegment& s = segments[i];
        if (s.lineTypeDashCount != 0) continue;
        if (s.startX <= currentX && s.startY <= currentY) {
            currentX = s.startX;
            currentY = s.startY;
        }
        if (s.endX <= currentX && s.endY <= currentY) {
            currentX = s.endX;
            currentY = s.endY;
        }
    }
    int havePrevious = 0;
    double previousX = 0, previousY = 0;
    int placed = 0;
    // Each round moves the next joining segment to position placed and swaps the one there into
    // the old slot, so the positions before placed hold the chain in order.
    while (placed < count) {
        int found = -1, reversed = 0;
        for (int i = placed; i < count && found < 0; i++) {
            const DxfProfileSegment& s = segments[i];
            // A segment joins by either end, but its other end may not be the start of the segment
            // just placed, so a duplicate of that segment cannot send the chain back the way it
            // came. The first match in array order wins.
            if (IsNear(s.startX, s.startY, currentX, currentY) &&
                (!havePrevious || !IsNear(s.endX, s.endY, previousX, previousY))) {
                found = i;
            } else if (IsNear(s.endX, s.endY, currentX, currentY) &&
                       (!havePrevious || !IsNear(s.startX, s.startY, previousX, previousY))) {
                found = i;
                reversed = 1;
            }
        }
        // The chain stops at the first gap; segments it did not reach stay behind the returned
        // count.
        if (found < 0) break;
        DxfProfileSegment s = segments[found];
        segments[found] = segments[placed];
        // A segment entered at its end is turned round: its end points swap, and for an arc the
        // angles swap too and kind becomes 2, meaning clockwise from its new start.
        if (reversed) {
            double t = s.startX;
            s.startX = s.endX;
            s.endX = t;
            t = s.startY;
            s.startY = s.endY;
            s.endY = t;
            if (s.kind != 1) {
                t = s.startAngle;
                s.startAngle = s.endAngle;
                s.endAngle = t;
                s.kind = 2;
            }
        }
        // From here on, mark holds the segment's position in the chain.
        s.mark = placed;
        segments[placed++] = s;
        havePrevious = 1;
        // Remembering this segment's start is what keeps the next match from running back along
        // it.
        previousX = s.startX;
        previousY = s.startY;
        currentX = s.endX;
        currentY = s.endY;
    }
    return placed;
}

// 1 when the chain encloses nothing: it holds no arc of positive radius and its ends span no width or
// no height (a tool of that outline would cut nothing).
int IsFlatOutline(int count, const DxfProfileSegment* segments)
{
    // One arc with a positive radius is enough for the outline to count as not flat; otherwise the
    // box of the end points decides, so lines that all lie at x = 0 give width 0 and a flat
    // outline.
    for (int i = 0; i < count; i++) {
        if (segments[i].kind != 1 && segments[i].radius > 0) return 0;
    }
    double minimum[2], maximum[2];
    ComputeDxfProfileBox(count, segments, minimum, maximum);
    // The negated comparisons also count a NaN extent as flat.
    return !(maximum[0] > minimum[0]) || !(maximum[1] > minimum[1]);
}

struct SegmentStyle {
    int lineTypeIndex, dashCount, colour;
};

// A null style matches nothing, so an absent shank or holder never claims a segment.
int IsStyle(const DxfProfileSegment& s, const SegmentStyle* style)
{
    return style && s.lineTypeIndex == style->lineTypeIndex && s.lineTypeDashCount == style->dashCount &&
           s.colour == style->colour;
}

}  // namespace

void ComputeDxfProfileBox(int count, const DxfProfileSegment* segments, double minimum[2], double maximum[2])
{
    if (count <= 0) return;
    minimum[0] = minimum[1] = 1e9;
    maximum[0] = maximum[1] = -1e9;
    // Only end points count, so an arc that bulges past its ends does not widen the box.
    for (int i = 0; i < count; i++) {
        const DxfProfileSegment& s = segments[i];
        const double xs[2] = {s.startX, s.endX};
        const double ys[2] = {s.startY, s.endY};
        for (int k = 0; k < 2; k++) {
            if (xs[k] < minimum[0]) minimum[0] = xs[k];
            if (xs[k] > maximum[0]) maximum[0] = xs[k];
            if (ys[k] < minimum[1]) minimum[1] = ys[k];
            if (ys[k] > maximum[1]) maximum[1] = ys[k];
        }
    }
}

void AngleToCosSin(double angleDeg, double* cosine, double* sine)
{
    // Exact comparisons: only these exact values take the shortcut, because cos of the radians for
    // 90 is about 6e-17 rather than 0; a value such as 90.0000001 is computed by cos and sin.
    if (angleDeg == 0 || angleDeg == 360 || angleDeg == -360) {
        *cosine = 1;
        *sine = 0;
        return;
    }
    if (angleDeg == 90 || angleDeg == -270) {
        *cosine = 0;
        *sine = 1;
        return;
    }
    if (angleDeg == -90 || angleDeg == 270) {
        *cosine = 0;
        *sine = -1;
        return;
    }
    if (angleDeg == 180 || angleDeg == -180) {
        *cosine = -1;
        *sine = 0;
        return;
    }
    double radians = DegreesToRadians(angleDeg);
    *cosine = std::cos(radians);
    *sine = std::sin(radians);
}

int ReadDxfToolProfile(const char* fileName, int* segmentCount, DxfProfileSegment* scratch, double extents[2])
{
    *segmentCount = 0;
    // Only a regular file: a pipe or terminal named by a tool table would wait for input forever.
    FILE* file = DoesFileExist(fileName) ? OpenFile(fileName, "r") : nullptr;
    if (!file) return DXF_READ_CANNOT_OPEN;
    // The table is zeroed, so its count starts at 0; when it cannot be allocated, the result is
    // the same as for a file that cannot be opened.
    LineTypeTable* table = (LineTypeTable*)std::calloc(1, sizeof(LineTypeTable));
    if (!table) {
        std::fclose(file);
        return DXF_READ_CANNOT_OPEN;
    }
    int count = 0;
    int result = ReadDxfEntities(file, scratch, &count, table);
    std::fclose(file);
    std::free(table);
    // A malformed file returns before anything is chained, with *segmentCount still 0.
    if (result != DXF_READ_OK) return result;
    if (count == 0) return DXF_READ_NO_SEGMENTS;
    // The axis is dropped before chaining so that it cannot join the chain at the tip; the chain
    // may end up shorter than what was read.
    count = DropAxisAndMove(count, scratch, extents);
    count = ChainSegments(count, scratch);
    if (count <= 0) return DXF_READ_NO_SEGMENTS;
    // The flat test looks only at the chain, not at segments left behind it.
    if (IsFlatOutline(count, scratch)) return DXF_READ_FLAT_OUTLINE;
    *segmentCount = count;
    return DXF_READ_OK;
}

const char* GetDxfReadResultText(int result)
{
    switch (result) {
    case DXF_READ_OK: return "read";
    case DXF_READ_NO_SEGMENTS: return "no chained LINE or ARC from a continuous segment";
    case DXF_READ_CANNOT_OPEN: return "cannot be opened";
    case DXF_READ_MALFORMED: return "malformed group code";
    case DXF_READ_FLAT_OUTLINE: return "the outline from the tip has no width or height";
    default: return "unknown result";
    }
}

void ClassifyDxfProfileSegments(int count, int classStart[3], DxfProfileSegment* segments)
{
    SegmentStyle styles[3];
    int styleCount = 0, distinct = 0;
    // Styles (line type, dash count, colour) are collected in the order they first appear along
    // the chain, which starts at the tip: the first is taken as cutting part, the second as shank,
    // the third as holder. distinct counts every style, even beyond three.
    for (int i = 0; i < count; i++) {
        int known = 0;
        for (int k = 0; k < styleCount; k++) known |= IsStyle(segments[i], &styles[k]);
        if (known) continue;
        distinct++;
        if (styleCount < 3)
            styles[styleCount++] = {segments[i].lineTypeIndex, segments[i].lineTypeDashCount, segments[i].colour};
    }
    const SegmentStyle* cutting = styleCount > 0 ? &styles[0] : nullptr;
    const SegmentStyle* shank = styleCount > 1 ? &styles[1] : nullptr;
    const SegmentStyle* holder = styleCount > 2 ? &styles[2] : nullptr;
    // With exactly two styles there is no holder; when the first style is dashed and its dash
    // count differs from the second's, the roles swap and the second style becomes the cutting
    // part.
    if (distinct == 2) {
        holder = nullptr;
        if (styles[0].dashCount != 0 && styles[0].dashCount != styles[1].dashCount) {
            cutting = &styles[1];
            shank = &styles[0];
        }
    }
    classStart[0] = classStart[1] = classStart[2] = -1;
    // state is 0 before the cutting part, 1 in it, 2 in the shank and 3 in the holder; each
    // classStart entry is set only when its part is first entered.
    int state = 0;
    for (int i = 0; i < count; i++) {
        DxfProfileSegment& s = segments[i];
        int asHolder = IsStyle(s, holder);
        if (IsStyle(s, cutting)) {
            // A cutting-style segment before the shank belongs to the cutting part; only the first
            // one sets classStart[0].
            if (state < 2) {
                s.mark = DXF_CLASS_CUTTING;
                if (state == 0) {
                    classStart[0] = i;
                    state = 1;
                }
                continue;
            }
            // After the shank, a cutting-style segment between two shank-style neighbours is taken
            // as shank; any other goes to the holder.
            if (i > 0 && i < count - 1 && IsStyle(segments[i - 1], shank) && IsStyle(segments[i + 1], shank)) {
                s.mark = DXF_CLASS_SHANK;
                continue;
            }
            asHolder = 1;
        } else if (IsStyle(s, shank)) {
            // The shank style counts only after the cutting part and before the holder; anywhere
            // else such a segment is left unclassified.
            if (state == 1 || state == 2) {
                s.mark = DXF_CLASS_SHANK;
                if (state == 1) {
                    classStart[1] = i;
                    state = 2;
                }
            } else {
                s.mark = DXF_CLASS_NONE;
            }
            continue;
        }
        // Entering the holder straight from the shank sets classStart[2]; reaching it from state 0
        // or 1 leaves classStart[2] at -1. Example: styles A A B C give classStart 0, 2 and 3.
        if (asHolder) {
            s.mark = DXF_CLASS_HOLDER;
            if (state == 2) classStart[2] = i;
            state = 3;
        } else {
            s.mark = DXF_CLASS_NONE;  // a fourth style
        }
    }
}

void AnalyseDxfToolProfile(int count, const int classStart[3], int* scanEnd, const DxfProfileSegment* segments,
                           float* diameter, float* cornerRadius, float* cuttingLength, float* lengthL6, float* lengthL1,
                           float* holderDiameter0, float* holderLength0)
{
    *diameter = *cornerRadius = *cuttingLength = *lengthL6 = *lengthL1 = 0;
    *holderDiameter0 = *holderLength0 = 0;
    *scanEnd = 0;
    if (count <= 0) return;
    // The cutting part ends where the shank starts, or at the end of the chain when there is no
    // shank.
    int end = classStart[1] > 0 ? classStart[1] : count;
    *scanEnd = end;
    // x is the distance from the axis, so the diameter is twice the largest end x: cutting-part
    // ends reaching x = 3 and y = 12 give diameter 6 and cutting length 12.
    double maxX = 0, maxY = 0;
    int arcFound = 0;
    for (int i = 0; i < end; i++) {
        const DxfProfileSegment& s = segments[i];
        // Only end points count, and the first segment's values are the starting maxima.
        if (i == 0 || s.endX > maxX) maxX = s.endX;
        if (i == 0 || s.endY > maxY) maxY = s.endY;
        // The first arc of the cutting part gives the corner radius, negative when the chaining
        // reversed it (kind 2).
        if (!arcFound && (s.kind == 2 || s.kind == 3)) {
            arcFound = 1;
            *cornerRadius = (float)(s.kind == 2 ? -s.radius : s.radius);
        }
    }
    *diameter = (float)(2 * maxX);
    *cuttingLength = (float)maxY;
    // With a shank followed by a holder, L6 and L1 come from the start point of the holder's first
    // segment, its x doubled; otherwise they come from the last segment, its larger x doubled and
    // its end y.
    if (classStart[1] >= 0 && classStart[2] > classStart[1] && classStart[2] > 0) {
        *lengthL6 = (float)(2 * segments[classStart[2]].startX);
        *lengthL1 = (float)segments[classStart[2]].startY;
    } else {
        const DxfProfileSegment& last = segments[count - 1];
        *lengthL6 = (float)(2 * (last.startX > last.endX ? last.startX : last.endX));
        *lengthL1 = (float)last.endY;
    }
    // The holder diameter is twice the largest end x from the holder on; the holder length is the
    // largest end y less the end y of the holder's first segment, so a first segment ending at y =
    // 40 with a highest point at 70 gives 30.
    if (classStart[2] >= 1 && classStart[2] <= count - 1) {
        double holderX = 0, holderY = 0;
        for (int i = classStart[2]; i < count; i++) {
            if (segments[i].endX > holderX) holderX = segments[i].endX;
            if (segments[i].endY > holderY) holderY = segments[i].endY;
        }
        *holderDiameter0 = (float)(2 * holderX);
        *holderLength0 = (float)(holderY - segments[classStart[2]].endY);
    }
}

int CountDxfOutlinePoints(int count, const DxfProfileSegment* segments)
{
    // The tip point plus one point per line and ten per arc; kinds of 0 or below add nothing, so
    // three lines and one arc give 14.
    int points = 1;
    for (int i = 0; i < count; i++) {
        if (segments[i].kind == 1)
            points += 1;
        else if (segments[i].kind >= 2)
            points += 10;
    }
    return points;
}
