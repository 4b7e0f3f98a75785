// The pieces every STL reader shares: the text line grammar (keyword position, keywords compared
// without regard to case, numbers scanned like the C library's atof), the binary facet record of
// either byte order, and the facet-by-facet reader built on them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "work_model/stl/stl_files.h"
#include "work_model/stl/stl_load_reports.h"

namespace {

// Vertex components smaller than this in magnitude are set to exactly 0 by ReadStlBinaryRecord;
// the normal's three components are left as read.
const float kTinyVertexFloat = 1e-14f;

struct KeywordText {
    const char* text;
    int keyword;
};

// Tested in this order, each as a prefix.
const KeywordText kKeywords[] = {
    {"facet", STL_LINE_FACET},        {"outer", STL_LINE_OUTER},       {"vertex", STL_LINE_VERTEX},
    {"endloop", STL_LINE_ENDLOOP},    {"end loop", STL_LINE_ENDLOOP},  {"endfacet", STL_LINE_ENDFACET},
    {"end facet", STL_LINE_ENDFACET}, {"endsolid", STL_LINE_ENDSOLID}, {"end solid", STL_LINE_ENDSOLID},
};

// Text letters are lowered before the compare, so the prefix must be lower case. A text that ends
// before the prefix does is no match.
bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (int i = 0; prefix[i] != '\0'; i++) {
        if (text[i] == '\0') return false;
        int c = text[i];
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c != prefix[i]) return false;
    }
    return true;
}

uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    // The word is built from bytes by shifts, so the result does not depend on the host's byte
    // order.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace

// Reverses each 4-byte group of n words in place, turning a big-endian word into a little-endian
// one and back.
void SwapBytes32Array(void* words, int n)
{
    uint8_t* bytes = static_cast<uint8_t*>(words);
    for (int i = 0; i < n; i++, bytes += 4) {
        std::swap(bytes[0], bytes[3]);
        std::swap(bytes[1], bytes[2]);
    }
}

// Only the first of these letters on the line is tried. If no keyword starts there, the line is
// STL_LINE_OTHER even when a keyword comes later. Example: "solid x" → position 0, STL_LINE_OTHER.
// position is -1 when no such letter occurs.
int ClassifyStlLine(const char* line, int* position)
{
    const char* found = std::strpbrk(line, "efsovEFSOV");
    *position = found ? int(found - line) : -1;
    if (!found) return STL_LINE_OTHER;
    for (const KeywordText& k : kKeywords)
        if (StartsWithNoCase(found, k.text)) return k.keyword;
    return STL_LINE_OTHER;
}

double ReadStlNumber(const char* p)
{
    // [-]digits[.digits][(e|E)[+-]digits] with at most 19 significant digits: their integer m and the
    // power of ten scale. Where m is below 2^53 and the power within 22, both are doubles exactly and
    // one multiplication or division rounds correctly, as atof does. Anything else is atof's.
    const char* q = p;
    const bool negative = *q == '-';
    if (negative) q++;
    uint64_t m = 0;
    int digits = 0, scale = 0;
    bool any = false;
    for (; *q >= '0' && *q <= '9'; q++, any = true) {
        // Leading zeros add nothing to m, so they do not count toward the 19 digits. After the
        // point they only lower scale. Example: "0.0025" → m 25, scale -4 → 25 / 1e4.
        if (m == 0 && *q == '0') continue;
        // Twenty digits can pass 2^64, so m would overflow.
        if (++digits > 19) return std::atof(p);
        m = 10 * m + uint64_t(*q - '0');
    }
    // A hexadecimal number (0x...) is atof's.
    if (*q == 'x' || *q == 'X') return std::atof(p);
    if (*q == '.') {
        for (q++; *q >= '0' && *q <= '9'; q++, any = true) {
            if (m == 0 && *q == '0') {
                scale--;
                continue;
            }
            if (++digits > 19) return std::atof(p);
            m = 10 * m + uint64_t(*q - '0');
            scale--;
        }
    }
    // A text with no digit at all, such as "-" or ".", goes to atof.
    if (!any) return std::atof(p);
    if (*q == 'e' || *q == 'E') {
        const char* e = q + 1;
        const bool down = *e == '-';
        if (*e == '-' || *e == '+') e++;
        // An 'e' with no digits behind it is not an exponent, so "1e" reads as 1.
        if (*e >= '0' && *e <= '9') {
            int exponent = 0;
            for (; *e >= '0' && *e <= '9'; e++) {
                // The cap keeps exponent from overflowing int; atof handles such values.
                if (exponent > 1000) return std::atof(p);
                exponent = 10 * exponent + (*e - '0');
            }
            scale += down ? -exponent : exponent;
        }
    }
    static const double kPowers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Example: "1.5e3" → m 15, scale -1 + 3 = 2 → 15 × 1e2 = 1500.
    if (m >= (uint64_t(1) << 53) || scale < -22 || scale > 22) return std::atof(p);
    const double value = scale < 0 ? double(m) / kPowers[-scale] : double(m) * kPowers[scale];
    return negative ? -value : value;
}

// Scanning starts 6 characters past the keyword, behind "vertex" or "facet ". Each number is then
// found at the next digit, '-', '.' or line feed. A '+' is skipped, so "+1" reads from its '1'.
// Example: "vertex 1 2 3" reads 1, steps to the blank and reads 2, then 3.
void ScanStlLineNumbers(const char* line, int position, double out[3])
{
    const size_t length = std::strlen(line);
    // The minimum keeps p inside the string when the line is shorter than the keyword plus 6.
    const char* p = line + std::min(length, size_t(position) + 6);
    for (int i = 0; i < 3; i++) {
        p += std::strcspn(p, "1234567890-.\n");
        out[i] = ReadStlNumber(p);
        // The next number starts after the first blank or tab behind this one's start.
        p += std::strcspn(p, " \t");
    }
}

int ReadStlLine(FILE* stream, char buffer[STL_LINE_BYTES])
{
    // A line longer than the buffer comes back in pieces over several calls. The length counts the
    // line feed when it is there; -1 means end of file or a read error.
    if (!std::fgets(buffer, STL_LINE_BYTES, stream)) return -1;
    return int(std::strlen(buffer));
}

FILE* OpenStlBinary(const char* path, int kind, uint32_t* count)
{
    FILE* stream = OpenFile(path, "rb");
    if (!stream) return nullptr;
    uint8_t header[STL_HEADER_BYTES];
    const int64_t size = GetFileSizeBytes(MakeNativePath(path).c_str());
    if (std::fread(header, 1, sizeof header, stream) != sizeof header) {
        std::fclose(stream);
        return nullptr;
    }
    // The facet count follows the 80-byte text at the header's end.
    uint32_t n = ReadLittleEndian32(header + 80);
    if (kind == STL_BINARY_BE) SwapBytes32Array(&n, 1);
    // The size is computed in 64 bits, so a huge count cannot wrap. A file too short for the
    // header plus count records is refused. So is a file whose size cannot be read.
    if (size < 0 || uint64_t(size) < STL_HEADER_BYTES + uint64_t(STL_RECORD_BYTES) * n) {
        std::fclose(stream);
        return nullptr;
    }
    *count = n;
    return stream;
}

// The 12 words are the normal, then three vertices. They are assembled little-endian, swapped for
// big-endian files, and their bits copied into floats. A short read gives 0.
int ReadStlBinaryRecord(FILE* stream, int kind, float values[12])
{
    uint8_t record[STL_RECORD_BYTES];
    if (std::fread(record, 1, sizeof record, stream) != sizeof record) return 0;
    uint32_t words[12];
    for (int i = 0; i < 12; i++) words[i] = ReadLittleEndian32(record + 4 * i);
    if (kind == STL_BINARY_BE) SwapBytes32Array(words, 12);
    std::memcpy(values, words, sizeof words);
    for (int i = 3; i < 12; i++)
        if (std::fabs(values[i]) < kTinyVertexFloat) values[i] = 0.0f;
    return 1;
}

int OpenStlFacetReader(StlFacetReader* reader, int kind, const char* path)
{
    // Zeroing starts the line state, counters and flags empty. A kind that is neither text nor
    // binary leaves stream null, which gives STL_DATA_ERROR.
    std::memset(reader, 0, sizeof *reader);
    reader->kind = kind;
    if (kind == STL_ASCII) {
        reader->stream = OpenFile(path, "rb");
    } else if (kind == STL_BINARY_LE || kind == STL_BINARY_BE) {
        reader->stream = OpenStlBinary(path, kind, &reader->remaining);
    }
    return reader->stream ? 1 : STL_DATA_ERROR;
}

namespace {

int ReadNextBinaryFacet(StlFacetReader* reader, double normal[3], double vertices[9])
{
    // remaining counts down from the header's count; reaching 0 ends the read without reading any
    // further bytes.
    if (reader->remaining == 0) return 0;
    float values[12];
    if (!ReadStlBinaryRecord(reader->stream, reader->kind, values)) return STL_DATA_ERROR;
    reader->remaining--;
    for (int i = 0; i < 3; i++) normal[i] = values[i];
    for (int i = 0; i < 9; i++) vertices[i] = values[3 + i];
    if (reader->reportProgress) ReportStlBytes(STL_RECORD_BYTES);
    return 1;
}

// One text line: 1 when it completed a facet, 0 when it ended the solid, 2 to go on.
int TakeTextLine(StlFacetReader* reader, double normal[3], double vertices[9])
{
    int position;
    const int keyword = ClassifyStlLine(reader->line, &position);
    // The normal is stored at "facet" and the vertex count reset at "outer". A fourth vertex is
    // ignored. An "endloop" after fewer than three vertices gives no facet. "endfacet" needs no
    // action.
    switch (keyword) {
    case STL_LINE_FACET: ScanStlLineNumbers(reader->line, position, reader->normal); break;
    case STL_LINE_OUTER: reader->vertexCount = 0; break;
    case STL_LINE_VERTEX:
        if (reader->vertexCount < 3)
            ScanStlLineNumbers(reader->line, position, reader->vertices + 3 * reader->vertexCount++);
        break;
    case STL_LINE_ENDLOOP:
        if (reader->vertexCount != 3) break;
        reader->vertexCount = 0;
        std::memcpy(normal, reader->normal, sizeof reader->normal);
        std::memcpy(vertices, reader->vertices, sizeof reader->vertices);
        return 1;
    case STL_LINE_ENDSOLID: return 0;
    default: break;
    }
    // Only lines with one of the keyword letters pump. A completed facet returns above and is
    // pumped by ReadNextStlFacet instead.
    if (reader->pumpEachLine && position >= 0) PumpDuringStlWork();
    return 2;
}

}  // namespace

int ReadNextStlFacet(StlFacetReader* reader, double normal[3], double vertices[9])
{
    if (reader->kind != STL_ASCII) return ReadNextBinaryFacet(reader, normal, vertices);
    // Lines are read until one completes a facet or ends the solid. A file that ends without
    // "endsolid" also gives 0.
    for (int length; (length = ReadStlLine(reader->stream, reader->line)) >= 0;) {
        if (reader->reportProgress) ReportStlBytes(length);
        const int result = TakeTextLine(reader, normal, vertices);
        if (result == 1 && reader->pumpEachLine) PumpDuringStlWork();
        if (result != 2) return result;
    }
    return 0;
}

void CloseStlFacetReader(StlFacetReader* reader)
{
    if (reader->stream) std::fclose(reader->stream);
    // stream is nulled so that a second close does nothing.
    reader->stream = nullptr;
}
