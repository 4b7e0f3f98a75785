// Storage of one ray's ends (inline slots or separate arrays) and the interval operations on a
// ray's sorted list: subtraction with or without removed volume, and union into a plain list.
// The record and grid are in work_model.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include "work_model/work_model.h"

// Where ray d keeps its ends, attributes and values: its slots when counts[d] <= c, otherwise one
// separate block (ends, values, attributes one after the other). The address of the separate ends is
// held in the ray's first end slot, that of the values in its first value slots (4 * c bytes, at
// least 8), and that of the attributes in its first attribute slots when they can hold an address
// (c >= 8), otherwise in its second end slot. The block is released by freeing the ends' address
// (ReleaseDexelSeparateBlock).
//
// The compact form of a Z family (c == DEXEL_COMPACT_CAPACITY_Z): a ray of two ends whose bottom is
// the family's shared bottom with attribute 0 and value 0 keeps only its top end, the top's attribute
// and value in its one slot of each (an inline compact ray). Every other ray with ends keeps all of
// them in a separate block (GetDexelSeparateCapacity(count) entries: ends, values, attributes), whose
// address its end slot holds as it is. An address lies above 0 and below 2^52, the bit pattern of a
// positive subnormal number, which no inline top takes (a ray whose top is a NaN or such a number is
// never inline; see CanDexelTopStayInline): the end slot alone tells the two forms apart, and the
// addresses stay visible to tools that look for pointers in memory. A list of
// one end lies in the slot as any list within its family's capacity does. The shared bottom is held
// in the entry before slot 0 of the ends array. An inline compact ray has no list in
// memory: the pointer getters below return null for it, and readers take the ...ForReading getters
// or ReadDexel*, writers StoreDexel.
constexpr uint64_t kDexelBlockAddressLimit = uint64_t(1) << 52;

inline bool IsDexelCompactCapacity(int c) { return c == DEXEL_COMPACT_CAPACITY_Z; }
inline uint64_t ReadDexelSlotBits(const void* slot)
{
    uint64_t bits;
    std::memcpy(&bits, slot, sizeof bits);
    return bits;
}
// 1 when a compact family's end slot holds the address of a separate block.
inline bool DexelSlotHoldsBlock(const double* slot)
{
    return ReadDexelSlotBits(slot) - 1 < kDexelBlockAddressLimit - 1;
}
// 1 when top may be the one end an inline compact ray keeps: a number whose bits do not look like
// a block's address.
inline bool CanDexelTopStayInline(double top) { return top == top && !DexelSlotHoldsBlock(&top); }
// The shared bottom of a compact family's ends array.
inline double GetDexelCompactBottom(const double* ends) { return ends[-1]; }
// 1 when ray d keeps its entries in a separate block.
inline bool IsDexelRaySeparate(int d, int c, const int32_t* counts, const double* ends)
{
    if (!IsDexelCompactCapacity(c)) return counts[d] > c;
    return counts[d] > 1 && DexelSlotHoldsBlock(ends + d);
}
// 1 when ray d is an inline compact ray (two ends, only the top in its slots).
inline bool IsDexelRayInlineCompact(int d, int c, const int32_t* counts, const double* ends)
{
    return IsDexelCompactCapacity(c) && counts[d] > 1 && !DexelSlotHoldsBlock(ends + d);
}
// The separate block of a compact family's ray whose end slot holds one.
inline double* GetDexelCompactBlock(const double* slot)
{
    return reinterpret_cast<double*>(uintptr_t(ReadDexelSlotBits(slot)));
}

// The address of a ray's separate array that its slots hold (a family that is not compact).
template <class T>
inline T* ReadDexelSlotsAddress(const void* slots)
{
    T* pointer;
    std::memcpy(&pointer, slots, sizeof pointer);
    return pointer;
}

// Inline: the cutting kernel reads them for every ray it visits.
template <class T>
inline T* GetDexelEntriesPointer(int d, int c, const int32_t* counts, T* entries)
{
    T* slots = entries + size_t(d) * size_t(c);
    if (counts[d] <= c) return slots;
    return ReadDexelSlotsAddress<T>(slots);
}
int GetDexelSeparateCapacity(int count);
// Null for an inline compact ray.
inline double* GetDexelEndsPointer(int d, int c, const int32_t* counts, double* ends)
{
    double* slots = ends + size_t(d) * size_t(c);
    if (counts[d] <= c) return slots;
    if (IsDexelCompactCapacity(c)) return DexelSlotHoldsBlock(slots) ? GetDexelCompactBlock(slots) : nullptr;
    return ReadDexelSlotsAddress<double>(slots);
}
// 1 when attribute slots of capacity c can hold the address of a ray's separate attributes.
inline bool DexelAttributeSlotsHoldAddress(int c) { return size_t(c) >= sizeof(uint8_t*); }
// Null for an inline compact ray.
inline uint8_t* GetDexelAttributesPointer(int d, int c, const int32_t* counts, const double* ends, uint8_t* attributes)
{
    uint8_t* slots = attributes + size_t(d) * size_t(c);
    if (counts[d] <= c) return slots;
    if (IsDexelCompactCapacity(c)) {
        if (!DexelSlotHoldsBlock(ends + d)) return nullptr;
        const size_t n = size_t(GetDexelSeparateCapacity(counts[d]));
        return reinterpret_cast<uint8_t*>(GetDexelCompactBlock(ends + d)) + n * (sizeof(double) + sizeof(int32_t));
    }
    const void* holder = slots;
    if (!DexelAttributeSlotsHoldAddress(c)) holder = ends + size_t(d) * size_t(c) + 1;
    return ReadDexelSlotsAddress<uint8_t>(holder);
}
// Null for an inline compact ray.
inline int32_t* GetDexelValuesPointer(int d, int c, const int32_t* counts, const double* ends, int32_t* values)
{
    int32_t* slots = values + size_t(d) * size_t(c);
    if (counts[d] <= c) return slots;
    if (IsDexelCompactCapacity(c)) {
        if (!DexelSlotHoldsBlock(ends + d)) return nullptr;
        const size_t n = size_t(GetDexelSeparateCapacity(counts[d]));
        return reinterpret_cast<int32_t*>(reinterpret_cast<char*>(GetDexelCompactBlock(ends + d)) + n * sizeof(double));
    }
    return ReadDexelSlotsAddress<int32_t>(slots);
}

// Ray d's entries for reading: where it keeps them, or for an inline compact ray the two-entry
// copy written into the caller's pair. A ray within its slots takes the path of the pointer getters.
inline const double* GetDexelEndsForReading(int d, int c, const int32_t* counts, const double* ends, double pair[2])
{
    const double* slots = ends + size_t(d) * size_t(c);
    if (counts[d] <= c) return slots;
    const double* e = GetDexelEndsPointer(d, c, counts, const_cast<double*>(ends));
    if (e) return e;
    pair[0] = GetDexelCompactBottom(ends);
    pair[1] = ends[d];
    return pair;
}
inline const uint8_t* GetDexelAttributesForReading(int d, int c, const int32_t* counts, const double* ends,
                                                   const uint8_t* attributes, uint8_t pair[2])
{
    if (counts[d] <= c) return attributes + size_t(d) * size_t(c);
    const uint8_t* a = GetDexelAttributesPointer(d, c, counts, ends, const_cast<uint8_t*>(attributes));
    if (a) return a;
    pair[0] = 0;
    pair[1] = attributes[d];
    return pair;
}
inline const int32_t* GetDexelValuesForReading(int d, int c, const int32_t* counts, const double* ends,
                                               const int32_t* values, int32_t pair[2])
{
    if (counts[d] <= c) return values + size_t(d) * size_t(c);
    const int32_t* v = GetDexelValuesPointer(d, c, counts, ends, const_cast<int32_t*>(values));
    if (v) return v;
    pair[0] = 0;
    pair[1] = values[d];
    return pair;
}

// Releases the separate block of ray d (IsDexelRaySeparate); the slots and count are left as they are.
inline void ReleaseDexelSeparateBlock(int d, int c, const int32_t* counts, double* ends)
{
    std::free(GetDexelEndsPointer(d, c, counts, ends));
}

// Entries the separate arrays of a ray of count ends (above the inline capacity) hold: count
// rounded up to a size class (4, 8, then from 16 growing by half), so that a ray growing by a few ends at a time
// keeps its arrays and a store allocates only when the count leaves its class. Never above
// DEXEL_MAX_ENDS for a count within it. (Declared above.)
// Replaces the whole content of ray d (newCount entries of each array; a null source gives zeros),
// in a compact family choosing the ray's form. Returns 1, or 0 when the
// separate arrays cannot be obtained or newCount is negative or above DEXEL_MAX_ENDS; the ray is
// then unchanged. Marks the ray storage changed (MarkDexelStorageChanged).
int StoreDexel(int d, int c, int32_t* counts, double* ends, uint8_t* attributes, int32_t* values, const double* newEnds,
               const uint8_t* newAttributes, const int32_t* newValues, int newCount);
// StoreDexel without the mark: only for the cutting kernel, whose stores only remove material and
// which keeps its own summary of the rays' tops current as it stores.
int StoreDexelKeepingGeneration(int d, int c, int32_t* counts, double* ends, uint8_t* attributes, int32_t* values,
                                const double* newEnds, const uint8_t* newAttributes, const int32_t* newValues,
                                int newCount);

// The ray storage generation: a number that every change of ray storage made outside the cutting
// kernel moves on (StoreDexel, the allocation, selection, copy and release of levels, and every
// writer that fills a ray's slots itself: creation, loading, conversion, cleaning). The kernel keeps
// a summary of the Z-rays' material tops that its own cuts (which never raise a top) keep valid, and
// builds it anew when the generation has moved since it was built. Any thread may call these.
uint64_t GetDexelStorageGeneration();
void MarkDexelStorageChanged();
// StoreDexel on the current level of a work. family 2: Z-ray i + j*nodeCountX; 1: Y-ray
// i + j*nodeCountZ; other: X-ray i + j*nodeCountY.
int StoreDexelOfFamily(WorkModel* work, int family, int i, int j, const double* newEnds, const uint8_t* newAttributes,
                       const int32_t* newValues, int newCount);

// Readers: write the ray's count (where given) then copy that many entries. Buffers hold the count.
void ReadDexel(int d, int c, const int32_t* counts, const double* ends, const uint8_t* attributes,
               const int32_t* values, int* count, double* outEnds, uint8_t* outAttributes, int32_t* outValues);
void ReadDexelEnds(int d, int c, const int32_t* counts, const double* ends, int* count, double* outEnds);
void ReadDexelEndsValues(int d, int c, const int32_t* counts, const double* ends, const int32_t* values, int* count,
                         double* outEnds, int32_t* outValues);
void ReadDexelEndsAttributes(int d, int c, const int32_t* counts, const double* ends, const uint8_t* attributes,
                             int* count, double* outEnds, uint8_t* outAttributes);
// The attribute readers without the ends: for byte arrays whose slots hold the address of a long
// ray's separate bytes themselves (c >= 8, and attribute snapshots); never a compact family.
void ReadDexelAttributes(int d, int c, const int32_t* counts, const uint8_t* attributes, uint8_t* outAttributes);
// Writes the ray's attribute bytes from source (count unchanged).
void RestoreDexelAttributes(int d, int c, const int32_t* counts, uint8_t* attributes, const uint8_t* source);

// Writes ray d's attribute bytes from source (count unchanged): in its storage, or for an inline
// compact ray in its top's slot, through StoreDexel where the bottom's byte leaves 0 (the ray then
// takes a block). Returns 1, or 0 when that block cannot be obtained (the ray is unchanged).
int WriteDexelAttributes(int d, int c, int32_t* counts, double* ends, uint8_t* attributes, int32_t* values,
                         const uint8_t* source);

// For an edit of ray d's attribute bytes where they lie: their address, or for an inline compact ray
// pair filled with its two bytes, which FinishDexelAttributesEdit then writes back.
inline uint8_t* BeginDexelAttributesEdit(int d, int c, const int32_t* counts, const double* ends, uint8_t* attributes,
                                         uint8_t pair[2])
{
    uint8_t* a = GetDexelAttributesPointer(d, c, counts, ends, attributes);
    if (a) return a;
    pair[0] = 0;
    pair[1] = attributes[d];
    return pair;
}
// Returns WriteDexelAttributes' result where bytes is the pair, else 1.
inline int FinishDexelAttributesEdit(int d, int c, int32_t* counts, double* ends, uint8_t* attributes, int32_t* values,
                                     const uint8_t* bytes, const uint8_t pair[2])
{
    return bytes == pair ? WriteDexelAttributes(d, c, counts, ends, attributes, values, pair) : 1;
}

// Removes [a, b] from a ray's list in place (arrays with room for count + 2). New end at a takes
// attributePair[0]/valuePair[0], new end at b member 1. rayCoordinates[0] is the ray's first node.
// removedVolume is added to; removedPieces receives (start, end) pairs, removedCount their ends.
// A cut shorter than the pitch lying between two neighbouring nodes trims the interval end that
// shares its cell instead of splitting (sliver rule).
void SubtractDexelIntervalWithVolume(double* ends, uint8_t* attributes, int32_t* values, int* count, double pitch,
                                     const double* rayCoordinates, double cellArea, double* removedVolume,
                                     double* removedPieces, int* removedCount, double a, double b,
                                     const uint8_t attributePair[2], const int32_t valuePair[2]);
// The same without volume, pieces or sliver rule; new ends get attribute 0 and value 0.
void SubtractDexelIntervalClearMarks(double* ends, uint8_t* attributes, int32_t* values, int* count, double a,
                                     double b);
// The same on a plain list of ends.
void SubtractPlainInterval(double* ends, int* count, double a, double b);
// Adds [a, b] to a plain list (at most DEXEL_MAX_ENDS ends; room for count + 2). Touching
// intervals merge.
void UniteDexelInterval(double* ends, int* count, double a, double b);
