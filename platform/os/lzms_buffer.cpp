// LZMS buffer codec: the 24-byte header and the block framing of the Windows compression API's buffer
// mode, with each block's LZMS stream made and read by wimlib. Callers see whole buffers only.
#include "platform/os/lzms_buffer.h"

#include <wimlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The header as stored at offsets 0, 4, 6, 7, 8 and 16.
struct LzmsHeader {
    uint32_t magic;
    uint16_t headerSize;
    uint8_t checkByte;
    uint8_t algorithm;
    uint64_t totalSize;
    uint64_t blockSize;
};

uint64_t ReadLittleEndian(const uint8_t* p, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

void WriteLittleEndian(uint8_t* p, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Low byte of the CRC-32 over header bytes 0..5 followed by 7..23 (the check byte itself left out).
uint8_t ComputeHeaderCheckByte(const uint8_t* header)
{
    // The CRC runs over the bytes on either side of offset 6 and skips the check byte, so
    // BuildHeader can store that byte last and ParseHeader can recompute it over the header
    // exactly as received.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, header, 6);
    crc = crc32(crc, header + 7, static_cast<uInt>(kLzmsHeaderSize - 7));
    return static_cast<uint8_t>(crc & 0xFF);
}

void BuildHeader(uint64_t totalSize, uint64_t blockSize, uint8_t* header)
{
    // Byte 6 is zeroed only so that every byte is set while the CRC runs; the CRC never reads it,
    // and it is overwritten at the end.
    WriteLittleEndian(header + 0, kLzmsMagic, 4);
    WriteLittleEndian(header + 4, kLzmsHeaderSize, 2);
    header[6] = 0;
    header[7] = kLzmsAlgorithm;
    WriteLittleEndian(header + 8, totalSize, 8);
    WriteLittleEndian(header + 16, blockSize, 8);
    // This must come after offsets 8..23 are written, because the check byte covers them.
    header[6] = ComputeHeaderCheckByte(header);
}

// Reads and checks the header. Returns LZMS_OK, LZMS_ERROR_HEADER or LZMS_ERROR_TRUNCATED.
int ParseHeader(const uint8_t* data, size_t size, LzmsHeader* header)
{
    // The magic is tested first: a short input that is not of this format reports HEADER, and one
    // that starts right but stops before byte 24 reports TRUNCATED.
    if (size < 4 || ReadLittleEndian(data, 4) != kLzmsMagic) return LZMS_ERROR_HEADER;
    if (size < kLzmsHeaderSize) return LZMS_ERROR_TRUNCATED;
    header->magic = kLzmsMagic;
    header->headerSize = static_cast<uint16_t>(ReadLittleEndian(data + 4, 2));
    header->checkByte = data[6];
    header->algorithm = data[7];
    header->totalSize = ReadLittleEndian(data + 8, 8);
    header->blockSize = ReadLittleEndian(data + 16, 8);
    if (header->headerSize != kLzmsHeaderSize || header->algorithm != kLzmsAlgorithm) return LZMS_ERROR_HEADER;
    if (header->checkByte != ComputeHeaderCheckByte(data)) return LZMS_ERROR_HEADER;
    // The sizes are bounded here, so every later allocation in DecodeBlocks rests on checked
    // values.
    if (header->totalSize > kLzmsMaxTotalSize) return LZMS_ERROR_HEADER;
    // An empty buffer may carry any block size, 0 included: CompressLzmsBufferWithOptions writes
    // min(0, blockSize) = 0 for it.
    if (header->totalSize > 0 && (header->blockSize == 0 || header->blockSize > kLzmsMaxBlockSize))
        return LZMS_ERROR_HEADER;
    return LZMS_OK;
}

// Walks the block table without decoding: every stored size must be 1 .. the block's size and lie inside
// the input, and the last block must end exactly at the input's end.
int CheckBlockTable(const uint8_t* data, size_t size, const LzmsHeader& header)
{
    // It replays the block lengths the decoder will use: totalSize 10 with blockSize 4 gives
    // blocks of 4, 4 and 2, each preceded by its 4-byte stored size.
    size_t position = kLzmsHeaderSize;
    uint64_t remaining = header.totalSize;
    while (remaining > 0) {
        uint64_t blockLength = std::min(remaining, header.blockSize);
        // Each advance of position is checked against size first, so position never passes size
        // and size - position cannot wrap.
        if (size - position < 4) return LZMS_ERROR_TRUNCATED;
        uint64_t stored = ReadLittleEndian(data + position, 4);
        position += 4;
        // A stored size equal to the block's length marks a verbatim block; a larger one cannot
        // come from AppendBlock.
        if (stored == 0 || stored > blockLength) return LZMS_ERROR_CORRUPT;
        if (size - position < stored) return LZMS_ERROR_TRUNCATED;
        position += static_cast<size_t>(stored);
        remaining -= blockLength;
    }
    // Bytes left over after the last block are reported as TRUNCATED as well, as the header file
    // describes.
    return position == size ? LZMS_OK : LZMS_ERROR_TRUNCATED;
}

// Decodes the blocks of a checked table into *out, growing it one block at a time.
int DecodeBlocks(const uint8_t* data, const LzmsHeader& header, std::vector<uint8_t>* out)
{
    // A zero total yields an empty output and needs no decompressor.
    if (header.totalSize == 0) return LZMS_OK;
    wimlib_decompressor* decompressor = nullptr;
    // Every block but the last has blockSize bytes and the last is no larger, so the smaller of
    // the two sizes fits them all.
    size_t largestBlock = static_cast<size_t>(std::min(header.totalSize, header.blockSize));
    if (wimlib_create_decompressor(WIMLIB_COMPRESSION_TYPE_LZMS, largestBlock, &decompressor) != 0)
        return LZMS_ERROR_MEMORY;
    int result = LZMS_OK;
    size_t position = kLzmsHeaderSize;
    uint64_t remaining = header.totalSize;
    while (remaining > 0 && result == LZMS_OK) {
        size_t blockLength = static_cast<size_t>(std::min(remaining, header.blockSize));
        // These reads have no bounds checks; they rely on CheckBlockTable having walked the same
        // table.
        size_t stored = static_cast<size_t>(ReadLittleEndian(data + position, 4));
        position += 4;
        size_t start = out->size();
        try {
            // The output grows only as blocks are reached, and a failed allocation becomes
            // LZMS_ERROR_MEMORY instead of an exception.
            out->resize(start + blockLength);
        } catch (const std::bad_alloc&) {
            result = LZMS_ERROR_MEMORY;
            break;
        }
        // Equal sizes mean the block was stored verbatim, matching what AppendBlock writes.
        if (stored == blockLength)
            std::memcpy(out->data() + start, data + position, blockLength);
        else if (wimlib_decompress(data + position, stored, out->data() + start, blockLength, decompressor) != 0)
            result = LZMS_ERROR_CORRUPT;
        position += stored;
        remaining -= blockLength;
    }
    // Reached on every path, the memory break included.
    wimlib_free_decompressor(decompressor);
    return result;
}

// Appends one block to *out: its stored size, then its LZMS stream, or the block itself when the stream
// would not be smaller.
void AppendBlock(const uint8_t* block, size_t length, wimlib_compressor* compressor, std::vector<uint8_t>* out)
{
    // This remembers where the 4-byte size goes; it is written once the block's final form is
    // known.
    size_t sizeField = out->size();
    // Room for the worst case, a verbatim block, so the compressor can write straight into out.
    out->resize(sizeField + 4 + length);
    uint8_t* target = out->data() + sizeField + 4;
    // With room for only length - 1 bytes, only a strictly smaller stream is kept. A one-byte
    // block is never compressed: the 0 sends it to the verbatim branch.
    size_t compressed = length > 1 ? wimlib_compress(block, length, target, length - 1, compressor) : 0;
    if (compressed == 0 || compressed >= length) {
        std::memcpy(target, block, length);
        compressed = length;
    }
    WriteLittleEndian(out->data() + sizeField, compressed, 4);
    // The vector is cut back to the bytes used; the caller's reserve keeps these resizes from
    // reallocating.
    out->resize(sizeField + 4 + compressed);
}

}  // namespace

int IsLzmsBufferHeader(const uint8_t* data, size_t size)
{
    LzmsHeader header;
    // The null test comes first because ParseHeader reads data.
    return data != nullptr && ParseHeader(data, size, &header) == LZMS_OK ? 1 : 0;
}

int CompressLzmsBufferWithOptions(const uint8_t* data, size_t size, uint64_t blockSize, unsigned level,
                                  std::vector<uint8_t>* out)
{
    if (out == nullptr) return LZMS_ERROR_ARGUMENT;
    // Cleared before any argument test, so out is empty on every early return.
    out->clear();
    if ((data == nullptr && size > 0) || size > kLzmsMaxTotalSize) return LZMS_ERROR_ARGUMENT;
    if (blockSize == 0 || blockSize > kLzmsMaxBlockSize) return LZMS_ERROR_ARGUMENT;
    // With size 100 and blockSize 64 MiB the header records 100 and there is one block; with size
    // 0 it records 0 and no block follows.
    uint64_t headerBlockSize = std::min<uint64_t>(size, blockSize);
    int result = LZMS_OK;
    wimlib_compressor* compressor = nullptr;
    try {
        // The reserve covers the header, every block stored verbatim, and 4 bytes per block; the +
        // 1 covers a partial last block.
        out->reserve(kLzmsHeaderSize + size + 4 * (size / blockSize + 1));
        out->resize(kLzmsHeaderSize);
        BuildHeader(size, headerBlockSize, out->data());
        // A compressor is made only when there are blocks to compress.
        if (size > 0 && wimlib_create_compressor(WIMLIB_COMPRESSION_TYPE_LZMS, static_cast<size_t>(headerBlockSize),
                                                 level, &compressor) != 0)
            result = LZMS_ERROR_MEMORY;
        // Each block but the last has headerBlockSize bytes; the loop also stops as soon as the
        // compressor could not be made.
        for (size_t offset = 0; result == LZMS_OK && offset < size; offset += headerBlockSize) {
            size_t length = static_cast<size_t>(std::min<uint64_t>(size - offset, headerBlockSize));
            AppendBlock(data + offset, length, compressor, out);
        }
    } catch (const std::bad_alloc&) {
        result = LZMS_ERROR_MEMORY;
    }
    wimlib_free_compressor(compressor);
    // Any failure, a bad_alloc in the middle of a block included, leaves out empty with its memory
    // released, so a partial buffer is never returned.
    if (result != LZMS_OK) {
        out->clear();
        out->shrink_to_fit();
    }
    return result;
}

int CompressLzmsBuffer(const uint8_t* data, size_t size, std::vector<uint8_t>* out)
{
    return CompressLzmsBufferWithOptions(data, size, kLzmsDefaultBlockSize, 0, out);
}

int DecompressLzmsBuffer(const uint8_t* data, size_t size, std::vector<uint8_t>* out)
{
    if (out == nullptr) return LZMS_ERROR_ARGUMENT;
    out->clear();
    if (data == nullptr) return LZMS_ERROR_ARGUMENT;
    LzmsHeader header;
    int result = ParseHeader(data, size, &header);
    // The whole table is checked before any output is allocated or decoded.
    if (result == LZMS_OK) result = CheckBlockTable(data, size, header);
    if (result == LZMS_OK) result = DecodeBlocks(data, header, out);
    if (result != LZMS_OK) {
        out->clear();
        out->shrink_to_fit();
    }
    return result;
}
