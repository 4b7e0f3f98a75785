// A reader library for the tests. Its NC files hold one path record a line:
// "kind x y z i j k plane feed" (block numbers count the lines from 1). Its tool is a flat end mill
// of diameter 10, its start point (0, 0, 50). Built twice: with the path entry that carries a plane,
// and with QB_TEST_VECTOR_ONLY as a library that has only the vector entry and writes its texts
// (KIND, SUFFIX, the tool name) to the last byte of their fields, without an end, and too many colours;
// with QB_TEST_REJECT its INIT rejects it.
#include <cstdio>
#include <cstring>

#ifndef QB_TEST_VECTOR_ONLY
#define QB_TEST_VECTOR_ONLY 0
#endif

#ifndef QB_TEST_REJECT
#define QB_TEST_REJECT 0
#endif

#define QB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

FILE* s_File = nullptr;
int s_Block = 0;

void WriteText(char* field, int size, const char* text)
{
    if (QB_TEST_VECTOR_ONLY) {
        std::memset(field, text[0], size);  // no room left for the end of the text
    } else {
        std::snprintf(field, size, "%s", text);
    }
}

// The next record; 0 at the end of the file.
int ReadRecord(int* blockNumber, int* kind, double* point, double* ijk, int* plane, double* feed)
{
    char line[512];
    while (s_File != nullptr && std::fgets(line, sizeof line, s_File) != nullptr) {
        ++s_Block;
        int k = 0, p = 17;
        double v[6] = {}, f = 0.0;
        if (std::sscanf(line, "%d %lf %lf %lf %lf %lf %lf %d %lf", &k, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &p,
                        &f) < 4) {
            continue;
        }
        *blockNumber = s_Block;
        *kind = k;
        for (int a = 0; a < 3; ++a) point[a] = v[a];
        for (int a = 0; a < 3; ++a) ijk[a] = v[3 + a];
        *plane = p;
        *feed = f;
        return 1;
    }
    return 0;
}

}  // namespace

QB_EXPORT void QBREADSUFFIX(char* list) { WriteText(list, 10, ".sqp"); }
QB_EXPORT void QBREADINIT(int* ok) { *ok = QB_TEST_REJECT ? 0 : 1; }
QB_EXPORT void QBREADKIND(int* language, char* name)
{
    WriteText(name, 50, *language ? "Square path" : "Square path (ja)");
}
QB_EXPORT void QBREADPATHCOLOR(int* count, unsigned* colours)
{
    *count = QB_TEST_VECTOR_ONLY ? 99 : 2;
    for (int k = 0; k < 10; ++k) colours[k] = 0x000010u * unsigned(k + 1);
}
QB_EXPORT void QBREADTOTALBLOCK(const char* path, int* total)
{
    *total = 0;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) *total += c == '\n';
    std::fclose(f);
}
QB_EXPORT void QBREADOPEN(const char* path)
{
    if (s_File != nullptr) std::fclose(s_File);
    s_File = std::fopen(path, "rb");
    s_Block = 0;
}
QB_EXPORT void QBREADTOOL(int* type, float* diameter, float* radius4, float*, float*, float*, float*, float*,
                          float* cuttingLength, char* name, float*, int* pen)
{
    *type = 2;
    *diameter = 10.0f;
    radius4[0] = 0.0f;
    *cuttingLength = 30.0f;
    WriteText(name, 256, "FLAT10");
    *pen = 2;
}
QB_EXPORT void QBREADSTARTPOINT(double* point)
{
    point[0] = 0.0;
    point[1] = 0.0;
    point[2] = 50.0;
}
#if !QB_TEST_VECTOR_ONLY
QB_EXPORT void QBREADPATH(int* blockNumber, int* kind, double*, double* point, double* centre, int* plane, double* feed,
                          char* text, int*, int* status)
{
    double ijk[3] = {};
    *status = ReadRecord(blockNumber, kind, point, ijk, plane, feed);
    for (int a = 0; a < 3; ++a) centre[a] = ijk[a];  // arcs: the centre stands where the vector would
    text[0] = '\0';
}
#endif
QB_EXPORT void QBREADPATHIJK(int* blockNumber, int* kind, double* point, double* ijk, double* feed, char* text, int*,
                             int* status)
{
    int plane = 17;
    *status = ReadRecord(blockNumber, kind, point, ijk, &plane, feed);
    WriteText(text, 256, "block");
}
QB_EXPORT void QBREADCLOSE()
{
    if (s_File != nullptr) std::fclose(s_File);
    s_File = nullptr;
}
QB_EXPORT void QBREADFREE() { QBREADCLOSE(); }
