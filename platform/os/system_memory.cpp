// The machine's memory from sysconf: physical pages times the page size.
#include "platform/os/system_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

uint64_t GetPhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return uint64_t(pages) * uint64_t(pageSize);
}

namespace {

// Asks the system to back the whole pages of block with huge pages where it offers them (it does so
// for each 2 MB-aligned stretch the advice covers); a refusal (no huge pages here) leaves ordinary pages.
void AdviseHugePages(void* block, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) / page * page;
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) / page * page;
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace

void* AllocateLargeArray(size_t bytes, bool zeroed)
{
    // A zeroed block stays with calloc: a large one comes fresh from the system, zero without being
    // touched, so that arrays never filled (the counts of undo levels not used yet, the attributes
    // of rays never cut) take no memory until written.
    if (zeroed) {
        void* block = std::calloc(bytes, 1);
        if (block && bytes >= kLargeArrayBytes) AdviseHugePages(block, bytes);
        return block;
    }
    if (bytes < kLargeArrayBytes) return std::malloc(bytes);
    const size_t hugePage = size_t(2) << 20;
    void* block = nullptr;
    if (posix_memalign(&block, hugePage, bytes) != 0) return nullptr;
    AdviseHugePages(block, bytes);
    return block;
}
