// The working memory an unattended run takes at its start: its pages are mapped already when the
// run writes them (where the system maps pages ahead), and the heap serves blocks as before.

#include "core/RunMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Whether the system maps pages ahead on request (Linux 5.14 and later).
bool systemMapsAhead()
{
    const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    const bool ok = madvise(p, size, 23 /* MADV_POPULATE_WRITE */) == 0;
    munmap(p, size);
    return ok;
}

TEST(RunMemory, BlocksWrittenAfterTheReserveFindTheirPagesMapped)
{
    constexpr size_t kReserve = 8u << 20;
    ReserveRunMemory(kReserve);
    // 6 MB of blocks as a run makes them: many small ones and a few up to 1 MB.
    std::vector<std::unique_ptr<char[]>> blocks;
    const long before = minorFaults();
    size_t total = 0;
    for (size_t i = 0; total < (6u << 20); ++i) {
        const size_t size = i % 100 == 99 ? (512u << 10) : 200;
        blocks.emplace_back(new char[size]);
        std::memset(blocks.back().get(), static_cast<int>(i), size);
        total += size;
    }
    const long faults = minorFaults() - before;
    // Every block holds what was written into it.
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(blocks[i][0]), static_cast<unsigned char>(i)) << i;
    if (!systemMapsAhead())
        GTEST_SKIP() << "this system maps pages only as they are written (" << faults << " faults)";
    // 6 MB are 1,536 pages: written one fault at a time they would take as many faults.
    EXPECT_LT(faults, 150);
}

// The heap a process grew before the reserve (blocks made and freed at its start) keeps free room
// whose pages were never written: the run's first blocks come from there, so those pages are
// mapped too.
TEST(RunMemory, FreeRoomOfTheHeapGrownBeforeTheReserveIsMappedToo)
{
    // Freed blocks stay in the heap, as in a run (the reserve sets the same).
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    std::vector<void*> early;
    for (int i = 0; i < 32; ++i)
        early.push_back(std::malloc(64u << 10)); // 2 MB, below the default mapping threshold
    for (void* p : early)
        std::free(p);
    ReserveRunMemory(8u << 20);
    std::vector<std::unique_ptr<char[]>> blocks;
    const long before = minorFaults();
    for (size_t total = 0; total < (2u << 20); total += 1000) {
        blocks.emplace_back(new char[1000]);
        std::memset(blocks.back().get(), 1, 1000);
    }
    const long faults = minorFaults() - before;
    if (!systemMapsAhead())
        GTEST_SKIP() << "this system maps pages only as they are written (" << faults << " faults)";
    // 2 MB are 512 pages.
    EXPECT_LT(faults, 50);
}

} // namespace
