// The machine's memory from sysconf: physical pages times the page size.
#include "platform/os/system_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

uint64_t GetPhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return uint64_t(pages) * uint64_t(pageSize);
}

void* AllocateLargeArray(size_t bytes, bool zeroed)
{
    // A zeroed block stays with calloc: its fresh pages are zero without being touched, so that
    // arrays never filled (the counts of undo levels not used yet) take no memory.
    if (zeroed) return std::calloc(bytes, 1);
    if (bytes < kLargeArrayBytes) return std::malloc(bytes);
    const size_t hugePage = size_t(2) << 20;
    void* block = nullptr;
    if (posix_memalign(&block, hugePage, bytes) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
    // Only whole pages are advised; a refusal (no huge pages here) leaves ordinary pages.
    const size_t page = size_t(sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096);
    madvise(block, bytes / page * page, MADV_HUGEPAGE);
#endif
    return block;
}
