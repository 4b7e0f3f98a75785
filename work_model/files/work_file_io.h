// Byte sources and sinks of the work-file readers and writers: a buffered stream or a whole file held
// in memory, read and written little-endian, with every read checked against the bytes left.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

struct WorkFileSource {
    FILE* stream = nullptr;         // the file being read, or null when reading data
    const uint8_t* data = nullptr;  // the whole content when stream is null
    uint64_t size = 0;              // bytes of the content
    uint64_t position = 0;          // bytes consumed
    // A stream's bytes read ahead in large blocks: window[0 .. windowBytes) holds the content from
    // windowStart on, and the stream stands at windowStart + windowBytes.
    std::vector<uint8_t> window;
    uint64_t windowStart = 0;
    size_t windowBytes = 0;
};

// A source over a whole buffer / an open stream (its size taken by seeking; 0 when it cannot be).
void InitMemorySource(WorkFileSource* source, const uint8_t* data, size_t size);
int InitStreamSource(WorkFileSource* source, FILE* stream);
inline uint64_t GetSourceRemaining(const WorkFileSource* source) { return source->size - source->position; }
// Reads n bytes; 0 (nothing consumed) when fewer remain or the stream fails.
int ReadSourceBytes(WorkFileSource* source, void* out, size_t n);
// The most bytes PeekSourceBytes shows at once.
constexpr size_t kSourceMaxPeek = size_t(1) << 20;
// The next n bytes (n at most kSourceMaxPeek) without consuming them, contiguous, valid until the
// next call on the source; null when fewer remain or the stream fails.
const uint8_t* PeekSourceBytes(WorkFileSource* source, size_t n);
// The bytes ahead in one piece, at least kSourceMaxPeek of them where that many remain, at most
// kSourceBlockBytes: *available of them (0 at the end, or when the stream fails: null then). Valid
// until the next call on the source.
constexpr size_t kSourceBlockBytes = 4 * kSourceMaxPeek;
const uint8_t* PeekSourceBlock(WorkFileSource* source, size_t* available);
// Consumes n bytes that the last PeekSourceBytes or PeekSourceBlock showed.
inline void ConsumePeekedBytes(WorkFileSource* source, size_t n) { source->position += n; }
int SkipSourceBytes(WorkFileSource* source, uint64_t n);
// Moves to an absolute offset within the content.
int SeekSource(WorkFileSource* source, uint64_t offset);
int ReadSourceInt32(WorkFileSource* source, int32_t* out);
int ReadSourceDouble(WorkFileSource* source, double* out);
int ReadSourceFloat(WorkFileSource* source, float* out);
// n little-endian values into out.
int ReadSourceDoubles(WorkFileSource* source, double* out, int n);
int ReadSourceInt32s(WorkFileSource* source, int32_t* out, int n);

// A sink of bytes: a stream written in large blocks (by a second thread while the next blocks are
// filled, where the process may run on more than one processor), or a growing memory buffer. Writers
// either call the WriteSink functions or ask for room with GetSinkRoom, fill it and pass it on with
// AdvanceSink. The stream is the sink's alone until FinishSink returns.
struct SinkWriter;  // private to work_file_io.cpp: the blocks and the thread writing them
struct WorkFileSink {
    FILE* stream = nullptr;        // null: the bytes collect in buffer
    std::vector<uint8_t> buffer;   // a memory sink's content (its size the room; see FinishSink)
    int failed = 0;                // 1 after a failed write
    uint8_t* cursor = nullptr;     // the next free byte of the block being filled
    uint8_t* limit = nullptr;      // the end of that block
    SinkWriter* writer = nullptr;  // a stream sink's blocks and thread
    WorkFileSink() = default;
    WorkFileSink(const WorkFileSink&) = delete;
    WorkFileSink& operator=(const WorkFileSink&) = delete;
    ~WorkFileSink();
};
// A sink writing to stream / into its buffer, with room for expectedBytes from the start.
void InitStreamSink(WorkFileSink* sink, FILE* stream);
void InitMemorySink(WorkFileSink* sink, size_t expectedBytes);
// The most room GetSinkRoom gives at once.
constexpr size_t kSinkMaxRoom = size_t(2) << 20;
uint8_t* MakeSinkRoom(WorkFileSink* sink, size_t n);
// n free bytes (n at most kSinkMaxRoom) at the sink's cursor, for the caller to fill and pass on
// with AdvanceSink(n); null when a memory sink cannot grow (the sink is then failed).
inline uint8_t* GetSinkRoom(WorkFileSink* sink, size_t n)
{
    if (size_t(sink->limit - sink->cursor) >= n) return sink->cursor;
    return MakeSinkRoom(sink, n);
}
inline void AdvanceSink(WorkFileSink* sink, size_t n) { sink->cursor += n; }
void WriteSinkBytes(WorkFileSink* sink, const void* data, size_t n);
void WriteSinkInt32(WorkFileSink* sink, int32_t value);
void WriteSinkDoubles(WorkFileSink* sink, const double* values, int n);
void WriteSinkInt32s(WorkFileSink* sink, const int32_t* values, int n);
// Turns n items of size bytes (2, 4 or 8) at data little-endian in place (nothing on a little-endian
// host).
void ConvertToLittleEndian(void* data, size_t items, size_t size);
inline bool IsHostLittleEndian()
{
#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__)
    return __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
#else
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
#endif
}
// Writes what is left to the stream and waits until every block is written (a memory sink's buffer
// is cut to the bytes written); 1, or 0 when any write failed. Nothing may be written after it.
int FinishSink(WorkFileSink* sink);
