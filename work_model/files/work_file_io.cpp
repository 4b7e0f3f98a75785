// Checked little-endian reading from a stream (read ahead in large blocks) or a memory buffer, and
// writing in large blocks, for the work-file readers and writers.
#include "work_model/files/work_file_io.h"

#include <algorithm>
#include <condition_variable>
#include <new>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/os/files.h"
#include "platform/os/termination.h"
#include "platform/os/thread.h"

void ConvertToLittleEndian(void* data, size_t items, size_t size)
{
    if (IsHostLittleEndian()) return;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < items; i++)
        for (size_t k = 0; k < size / 2; k++) {
            const uint8_t t = bytes[i * size + k];
            bytes[i * size + k] = bytes[i * size + size - 1 - k];
            bytes[i * size + size - 1 - k] = t;
        }
}

namespace {

// The read-ahead of a stream source: a block.
constexpr size_t kSourceWindowBytes = kSourceBlockBytes;

// Makes the window hold at least n bytes from the position (n at most the window's size, and no
// more than remain). 0 when the stream fails.
int FillSourceWindow(WorkFileSource* source, size_t n)
{
    const uint64_t offset = source->position - source->windowStart;
    if (offset + n <= source->windowBytes) return 1;
    if (source->window.size() < kSourceWindowBytes) source->window.resize(kSourceWindowBytes);
    // Keep the bytes from the position on, then read as much as the window holds.
    const size_t kept = offset < source->windowBytes ? size_t(source->windowBytes - offset) : 0;
    if (kept > 0) std::memmove(source->window.data(), source->window.data() + offset, kept);
    source->windowStart = source->position;
    source->windowBytes = kept;
    const size_t wanted = size_t(std::min<uint64_t>(kSourceWindowBytes - kept, source->size - source->position - kept));
    const size_t got = fread_unlocked(source->window.data() + kept, 1, wanted, source->stream);
    source->windowBytes += got;
    return got == wanted ? 1 : 0;
}

}  // namespace

void InitMemorySource(WorkFileSource* source, const uint8_t* data, size_t size)
{
    source->stream = nullptr;
    source->data = data;
    source->size = size;
    source->position = 0;
    source->windowStart = 0;
    source->windowBytes = 0;
}

int InitStreamSource(WorkFileSource* source, FILE* stream)
{
    source->stream = stream;
    source->data = nullptr;
    source->size = 0;
    source->position = 0;
    source->windowStart = 0;
    source->windowBytes = 0;
    if (fseeko(stream, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(stream);
    if (end < 0 || fseeko(stream, 0, SEEK_SET) != 0) return 0;
    source->size = uint64_t(end);
    return 1;
}

const uint8_t* PeekSourceBytes(WorkFileSource* source, size_t n)
{
    if (n > GetSourceRemaining(source) || n > kSourceMaxPeek) return nullptr;
    if (!source->stream) return source->data + source->position;
    // The stream belongs to this reader alone: no locking per read.
    if (!FillSourceWindow(source, n)) return nullptr;
    return source->window.data() + (source->position - source->windowStart);
}

const uint8_t* PeekSourceBlock(WorkFileSource* source, size_t* available)
{
    const uint64_t remaining = GetSourceRemaining(source);
    if (!source->stream) {
        *available = size_t(std::min<uint64_t>(remaining, kSourceBlockBytes));
        return source->data + source->position;
    }
    const uint64_t offset = source->position - source->windowStart;
    if (source->windowBytes - offset < std::min<uint64_t>(remaining, kSourceMaxPeek) &&
        !FillSourceWindow(source, size_t(std::min<uint64_t>(remaining, kSourceWindowBytes)))) {
        *available = 0;
        return nullptr;
    }
    *available = source->windowBytes - size_t(source->position - source->windowStart);
    return source->window.data() + (source->position - source->windowStart);
}

int ReadSourceBytes(WorkFileSource* source, void* out, size_t n)
{
    if (n > GetSourceRemaining(source)) return 0;
    if (!source->stream) {
        if (n > 0) std::memcpy(out, source->data + source->position, n);
        source->position += n;
        return 1;
    }
    const uint64_t start = source->position;
    uint8_t* bytes = static_cast<uint8_t*>(out);
    while (n > 0) {
        const size_t part = std::min(n, kSourceMaxPeek);
        const uint8_t* in = PeekSourceBytes(source, part);
        if (!in) {
            SeekSource(source, start);  // nothing consumed
            return 0;
        }
        std::memcpy(bytes, in, part);
        source->position += part;
        bytes += part;
        n -= part;
    }
    return 1;
}

int SkipSourceBytes(WorkFileSource* source, uint64_t n)
{
    if (n > GetSourceRemaining(source)) return 0;
    return SeekSource(source, source->position + n);
}

int SeekSource(WorkFileSource* source, uint64_t offset)
{
    if (offset > source->size) return 0;
    if (source->stream && (offset < source->windowStart || offset > source->windowStart + source->windowBytes)) {
        // Beyond the bytes read ahead: the stream moves there and the window starts anew.
        if (fseeko(source->stream, off_t(offset), SEEK_SET) != 0) return 0;
        source->windowStart = offset;
        source->windowBytes = 0;
    }
    source->position = offset;
    return 1;
}

int ReadSourceInt32(WorkFileSource* source, int32_t* out) { return ReadSourceInt32s(source, out, 1); }

int ReadSourceDouble(WorkFileSource* source, double* out) { return ReadSourceDoubles(source, out, 1); }

int ReadSourceFloat(WorkFileSource* source, float* out)
{
    if (!ReadSourceBytes(source, out, sizeof(float))) return 0;
    ConvertToLittleEndian(out, 1, sizeof(float));
    return 1;
}

int ReadSourceDoubles(WorkFileSource* source, double* out, int n)
{
    if (n < 0 || !ReadSourceBytes(source, out, size_t(n) * sizeof(double))) return 0;
    ConvertToLittleEndian(out, size_t(n), sizeof(double));
    return 1;
}

int ReadSourceInt32s(WorkFileSource* source, int32_t* out, int n)
{
    if (n < 0 || !ReadSourceBytes(source, out, size_t(n) * sizeof(int32_t))) return 0;
    ConvertToLittleEndian(out, size_t(n), sizeof(int32_t));
    return 1;
}

// ---- Sinks ---------------------------------------------------------------------------------------

// A stream sink's blocks, a ring: the encoder fills one while the writer thread writes those filled
// before, in order. A block handed over (its byte count set under the lock) belongs to the writer
// until the writer sets the count back to 0; the encoder waits for that before it fills the block
// again. Without a thread (one usable processor, or none could be started) the encoder writes each
// full block itself.
constexpr int kSinkBlocks = 4;
struct SinkWriter {
    FILE* stream = nullptr;
    std::unique_ptr<uint8_t[]> blocks[kSinkBlocks];
    int filling = 0;  // the block the encoder fills (encoder's alone)
    ThreadHandle thread = nullptr;
    std::mutex lock;
    std::condition_variable changed;
    size_t pending[kSinkBlocks] = {};  // bytes of a block handed to the writer; 0: free (under lock)
    int nextToWrite = 0;               // the writer's next block (writer's alone)
    uint64_t written = 0;              // bytes written so far (writer's alone, or the encoder's without one)
    bool stop = false;                 // no more blocks come (under lock)
    bool failed = false;               // a write failed (under lock)
};

namespace {

constexpr size_t kSinkBlockBytes = kSinkMaxRoom;

// Writes a block and starts its way to the disk, so that the closing fsync has little left to wait
// for.
bool WriteBlock(SinkWriter* writer, const uint8_t* data, size_t n)
{
    if (std::fwrite(data, 1, n, writer->stream) != n || !StartStreamWriteback(writer->stream, writer->written, n))
        return false;
    writer->written += n;
    return true;
}

int RunSinkWriter(void* argument)
{
    SinkWriter* writer = static_cast<SinkWriter*>(argument);
    for (;;) {
        size_t n;
        bool skip;
        {
            std::unique_lock<std::mutex> hold(writer->lock);
            writer->changed.wait(hold, [writer] { return writer->pending[writer->nextToWrite] > 0 || writer->stop; });
            n = writer->pending[writer->nextToWrite];
            if (n == 0) return 0;  // stopped with nothing left
            skip = writer->failed;
        }
        // After a failure the rest is not written; the sink reports the failure.
        const bool ok = skip || WriteBlock(writer, writer->blocks[writer->nextToWrite].get(), n);
        {
            std::lock_guard<std::mutex> hold(writer->lock);
            if (!ok) writer->failed = true;
            writer->pending[writer->nextToWrite] = 0;
        }
        writer->changed.notify_all();
        writer->nextToWrite = (writer->nextToWrite + 1) % kSinkBlocks;
    }
}

// Hands the block being filled (n bytes) to be written and makes the next one the one to fill. Once
// the program was asked to end (SIGTERM, SIGINT) nothing more is written: the sink fails, and the
// rewrite it writes is given up.
void PassOnBlock(WorkFileSink* sink, size_t n)
{
    SinkWriter* writer = sink->writer;
    const int block = writer->filling;
    if (GetTerminationSignal() != 0) sink->failed = 1;
    if (!writer->thread) {
        if (n > 0 && !sink->failed && !WriteBlock(writer, writer->blocks[block].get(), n)) sink->failed = 1;
    } else if (n > 0) {
        const int next = (block + 1) % kSinkBlocks;
        std::unique_lock<std::mutex> hold(writer->lock);
        if (sink->failed) writer->failed = true;
        writer->pending[block] = n;
        writer->changed.notify_all();
        writer->changed.wait(hold, [writer, next] { return writer->pending[next] == 0; });
        if (writer->failed) sink->failed = 1;
        writer->filling = next;
    }
    sink->cursor = writer->blocks[writer->filling].get();
    sink->limit = sink->cursor + kSinkBlockBytes;
}

}  // namespace

void InitStreamSink(WorkFileSink* sink, FILE* stream)
{
    FinishSink(sink);
    sink->stream = stream;
    sink->buffer.clear();
    sink->failed = 0;
    SinkWriter* writer = new SinkWriter;
    writer->stream = stream;
    // The stream may hold a head already: the blocks' write-back hints start after it.
    const long at = std::ftell(stream);
    writer->written = at > 0 ? uint64_t(at) : 0;
    writer->blocks[0].reset(new uint8_t[kSinkBlockBytes]);
    // More blocks and a thread to write them only where another processor can run that thread.
    if (GetUsableProcessorCount() > 1) {
        for (int b = 1; b < kSinkBlocks; b++) writer->blocks[b].reset(new uint8_t[kSinkBlockBytes]);
        writer->thread = StartThread(RunSinkWriter, writer, 0);
    }
    sink->writer = writer;
    sink->cursor = writer->blocks[0].get();
    sink->limit = sink->cursor + kSinkBlockBytes;
}

void InitMemorySink(WorkFileSink* sink, size_t expectedBytes)
{
    FinishSink(sink);
    sink->stream = nullptr;
    sink->failed = 0;
    sink->buffer.clear();
    sink->buffer.resize(expectedBytes);
    sink->cursor = sink->buffer.data();
    sink->limit = sink->cursor + sink->buffer.size();
}

uint8_t* MakeSinkRoom(WorkFileSink* sink, size_t n)
{
    if (sink->writer) {
        PassOnBlock(sink, size_t(sink->cursor - sink->writer->blocks[sink->writer->filling].get()));
        return sink->cursor;
    }
    // A memory sink grows to at least twice its size.
    const size_t used = sink->buffer.empty() ? 0 : size_t(sink->cursor - sink->buffer.data());
    const size_t wanted = std::max(used + n, std::max<size_t>(2 * sink->buffer.size(), 4096));
    try {
        sink->buffer.resize(wanted);
    } catch (const std::bad_alloc&) {
        sink->failed = 1;
        return nullptr;
    }
    sink->cursor = sink->buffer.data() + used;
    sink->limit = sink->buffer.data() + sink->buffer.size();
    return sink->cursor;
}

int FinishSink(WorkFileSink* sink)
{
    SinkWriter* writer = sink->writer;
    if (writer) {
        PassOnBlock(sink, size_t(sink->cursor - writer->blocks[writer->filling].get()));
        if (writer->thread) {
            {
                std::lock_guard<std::mutex> hold(writer->lock);
                writer->stop = true;
            }
            writer->changed.notify_all();
            JoinThread(writer->thread, nullptr);
            if (writer->failed) sink->failed = 1;
        }
        delete writer;
        sink->writer = nullptr;
        sink->cursor = sink->limit = nullptr;
    } else if (!sink->stream && sink->cursor) {
        sink->buffer.resize(size_t(sink->cursor - sink->buffer.data()));
        sink->cursor = sink->limit = nullptr;
    }
    return sink->failed ? 0 : 1;
}

WorkFileSink::~WorkFileSink() { FinishSink(this); }

void WriteSinkBytes(WorkFileSink* sink, const void* data, size_t n)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (n > 0) {
        const size_t part = std::min(n, kSinkMaxRoom);
        uint8_t* room = GetSinkRoom(sink, part);
        if (!room) return;
        std::memcpy(room, bytes, part);
        AdvanceSink(sink, part);
        bytes += part;
        n -= part;
    }
}

void WriteSinkInt32(WorkFileSink* sink, int32_t value) { WriteSinkInt32s(sink, &value, 1); }

namespace {

// Writes n items of size bytes, each turned little-endian.
void WriteSinkItems(WorkFileSink* sink, const void* items, int n, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(items);
    while (n > 0) {
        const int part = int(std::min<size_t>(size_t(n), kSinkMaxRoom / size));
        uint8_t* room = GetSinkRoom(sink, size_t(part) * size);
        if (!room) return;
        std::memcpy(room, bytes, size_t(part) * size);
        ConvertToLittleEndian(room, size_t(part), size);
        AdvanceSink(sink, size_t(part) * size);
        bytes += size_t(part) * size;
        n -= part;
    }
}

}  // namespace

void WriteSinkDoubles(WorkFileSink* sink, const double* values, int n)
{
    WriteSinkItems(sink, values, n, sizeof(double));
}

void WriteSinkInt32s(WorkFileSink* sink, const int32_t* values, int n)
{
    WriteSinkItems(sink, values, n, sizeof(int32_t));
}
