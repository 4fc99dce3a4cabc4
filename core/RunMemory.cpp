#include "core/RunMemory.h"

#include "platform/Memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <thread>

namespace
{

// Set once the run's heap settings are made (ReserveRunMemory).
bool& runHeapSet()
{
    static bool set = false;
    return set;
}

} // namespace

void ReserveRunMemory(size_t bytes, ReserveMapping mapping)
{
    runHeapSet() = true;
    // What is freed stays in the heap for the rest of the run.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // The run's other threads (the files synced behind the work) take their blocks from this heap
    // too, instead of each mapping a heap of its own at its first block.
    mallopt(M_ARENA_MAX, 1);
    // One block of the whole size from the heap grows it by that much; freed, it is the heap's
    // free room.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    const auto before = platform::HeapEnd();
    const uintptr_t page = static_cast<uintptr_t>(platform::PageSize());
    constexpr uintptr_t kLarge = 2u << 20;
    // The heap the process grew before holds free room the run takes first (pages it never
    // wrote): mapped too, from the heap's start. Pages already mapped stay as they are.
    const uintptr_t first = platform::HeapStart();
    const uintptr_t from = first != 0 && first <= before ? first : before;
    const uintptr_t start = (from + page - 1) & ~(page - 1);
    // The heap starts anywhere within a page of 2 MB: it reaches past the first such boundary by
    // the size asked, in whole pages of 2 MB, so that this part is all large pages wherever it
    // starts.
    const uintptr_t end = ((start + kLarge - 1) & ~(kLarge - 1)) + ((bytes + kLarge - 1) & ~(kLarge - 1));
    const bool known = before != static_cast<uintptr_t>(-1);
    void* block = nullptr;
    uintptr_t after = before;
    if (known && end > before) {
        // A block is cut from the free room at the heap's top first, and the heap grows by what
        // that room lacks: a block of the room and the growth. Should it come from elsewhere,
        // asked again by what the heap still lacks.
        size_t ask = end - before + mallinfo2().keepcost;
        block = std::malloc(ask);
        after = platform::HeapEnd();
        if (block && after < end) {
            std::free(block);
            ask += end - after;
            block = std::malloc(ask);
            after = platform::HeapEnd();
        }
    }
    if (known && (block || end <= before) && after > start) {
        // In pages of 2 MB where the system has them: mapped with a fraction of the work, and each
        // one a single entry of the address cache (whose misses cost most on virtual machines).
        platform::AdviseLargePages(start, after - start);
        // Mapped now up to the last whole page of 2 MB within the size asked: a last page the size
        // only reaches into is mapped (in one large page) if the run ever writes there. A page of
        // 2 MB mapped costs as much as some thousands of small blocks written, used or not.
        const uintptr_t whole = std::max(((start + kLarge - 1) & ~(kLarge - 1)) + (bytes & ~(kLarge - 1)), start);
        const uintptr_t mapped = std::min(after, whole);
        if (mapped > start) {
            if (mapping == ReserveMapping::Behind)
                std::thread([start, mapped] { platform::MapNowForWriting(start, mapped - start); }).detach();
            else
                platform::MapNowForWriting(start, mapped - start);
        }
    }
    std::free(block);
    // Larger blocks keep their own mappings; a run's largest ones (the language texts, the
    // calculation state) stay below.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

void GrowRunHeap(size_t bytes)
{
    constexpr size_t kLarge = 2u << 20;
    // Settings of the heap take whole numbers of type int: the growth (and the threshold of giving
    // room back, a quarter of a gigabyte above it) stays below.
    constexpr size_t kMost = size_t{3} << 29;
    // The heap's own number of blocks that may have mappings of their own.
    constexpr int kMappedBlocks = 65536;
    if (!runHeapSet() || bytes < kLarge)
        return;
    bytes = std::min(bytes, kMost);
    const auto before = platform::HeapEnd();
    if (before == static_cast<uintptr_t>(-1))
        return;
    // The room is not given back while the run lasts (a free next to it would otherwise return
    // all of it above the threshold to the system).
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes + (256u << 20)));
    // The heap grows by what one block beyond its free room asks plus the padding: a block from
    // the heap (not a mapping of its own), freed at once, leaves the padding as free room.
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // A heap with that room at its top already (a process that runs twice) is left as it is.
    // Otherwise the block is larger than all the heap's free room together, so that it comes from
    // the heap's top wherever a run before left room free, and no block gets a mapping of its own
    // meanwhile.
    const struct mallinfo2 heap = mallinfo2();
    void* block = nullptr;
    if (heap.keepcost < bytes) {
        mallopt(M_MMAP_MAX, 0);
        block = std::malloc(heap.fordblks + 4096);
        mallopt(M_MMAP_MAX, kMappedBlocks);
    }
    const auto after = platform::HeapEnd();
    if (block && after > before) {
        const uintptr_t page = static_cast<uintptr_t>(platform::PageSize());
        const uintptr_t start = (before + page - 1) & ~(page - 1);
        platform::AdviseLargePages(start, after - start);
    }
    std::free(block);
    mallopt(M_TOP_PAD, 128 << 10);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

void GrowRunHeapForFiles(uintmax_t fileBytes)
{
    GrowRunHeap(static_cast<size_t>(std::min<uintmax_t>(fileBytes, uintmax_t{1} << 40) * 8));
}
