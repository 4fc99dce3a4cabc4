// The process's memory: the page size, the heap's bounds read from the system, and mapping advice.

#include "platform/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace platform {

size_t PageSize()
{
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

uintptr_t HeapStart()
{
    // start_brk is field 47 of /proc/self/stat.
    FILE* file = std::fopen("/proc/self/stat", "re");
    if (!file)
        return 0;
    char text[1024];
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = '\0';
    // The fields after the program name, which may hold blanks and parentheses: from the state
    // (field 3) on.
    const char* at = std::strrchr(text, ')');
    if (!at)
        return 0;
    ++at;
    for (int field = 3; field < 47; ++field) {
        at = std::strchr(at + 1, ' ');
        if (!at)
            return 0;
    }
    return static_cast<uintptr_t>(std::strtoull(at + 1, nullptr, 10));
}

uintptr_t HeapEnd()
{
    return reinterpret_cast<uintptr_t>(sbrk(0));
}

void AdviseLargePages(uintptr_t start, size_t bytes)
{
    madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);
}

void MapNowForWriting(uintptr_t start, size_t bytes)
{
    madvise(reinterpret_cast<void*>(start), bytes, MADV_POPULATE_WRITE);
}

}  // namespace platform
