#include "core/RunMemory.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void ReserveRunMemory(size_t bytes)
{
    // What is freed stays in the heap for the rest of the run.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // One block of the whole size from the heap grows it by that much; freed, it is the heap's
    // free room.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    void* block = std::malloc(bytes);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = (before + page - 1) & ~(page - 1);
    if (block && before != static_cast<uintptr_t>(-1) && after > start)
        madvise(reinterpret_cast<void*>(start), after - start, MADV_POPULATE_WRITE);
    std::free(block);
    // Larger blocks keep their own mappings; a run's largest ones (the language texts, the
    // calculation state) stay below.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}
