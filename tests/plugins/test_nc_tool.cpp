// An NC tool library for the tests. A comment "(Tn)" in the line answers tool code n with the
// values below; "(STATE2)" asks not to be asked for tools again in the run; "(LONGNAME)" answers a
// flat end mill whose name fills its whole field without an end. Lengths and holders are answered for
// every line. The file question answers a flat end mill "FROMFILE". QBTESTCALLS counts the calls.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define QB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int s_Calls[3] = {};  // tool, length, holder

}  // namespace

QB_EXPORT void QBNCCOMINIT(int* ok) { *ok = 1; }
QB_EXPORT void QBNCCOMTOOL(const char* text, int* type, float* diameter, float* radius4, float*, float*, float*,
                           float* angle2, float*, float* cuttingLength, char* name, float* positioningLength, int* pen,
                           int* state)
{
    ++s_Calls[0];
    *state = 0;
    if (std::strstr(text, "(STATE2)") != nullptr) {
        *state = 2;
        return;
    }
    if (std::strstr(text, "(LONGNAME)") != nullptr) {
        *type = 2;
        *diameter = 6.0f;
        std::memset(name, 'N', 256);
        *state = 1;
        return;
    }
    const char* t = std::strstr(text, "(T");
    if (t == nullptr) return;
    *type = std::atoi(t + 2);
    *diameter = 10.0f;
    radius4[0] = 3.0f;   // corner radius
    radius4[2] = 20.0f;  // bottom angle
    radius4[3] = 2.0f;   // tip flat diameter
    angle2[0] = 10.0f;   // side angle
    angle2[1] = 14.0f;   // top diameter
    *cuttingLength = 30.0f;
    std::snprintf(name, 256, "T%d", *type);
    *positioningLength = 100.0f;
    *pen = 3;
    *state = 1;
}
QB_EXPORT void QBNCCOMTOOLLEN(const char*, int* kind, float* l1, float*, float*, float*, int* state)
{
    ++s_Calls[1];
    *kind = 1;
    *l1 = 40.0f;
    *state = 1;
}
QB_EXPORT void QBNCCOMARBOR(const char*, int* used, int* kind, int* stepCount, float* diameters, float* lengths, int*,
                            int* state)
{
    ++s_Calls[2];
    *used = 1;
    *kind = 0;
    *stepCount = 1;
    diameters[0] = 30.0f;
    lengths[0] = 20.0f;
    *state = 1;
}
QB_EXPORT void QBNCCOMTOOLF(const char*, int* type, float* diameter, float*, float*, float*, float*, float*, float*,
                            float* cuttingLength, char* name, float* positioningLength, int*, int* state)
{
    *type = 2;
    *diameter = 8.0f;
    *cuttingLength = 20.0f;
    std::snprintf(name, 256, "FROMFILE");
    *positioningLength = 50.0f;
    *state = 1;
}
QB_EXPORT void QBNCCOMFREE() {}
QB_EXPORT void QBTESTCALLS(int* counts)
{
    for (int k = 0; k < 3; ++k) counts[k] = s_Calls[k];
}
