// The working memory an unattended run takes at its start: its pages are mapped already when the
// run writes them (where the system maps pages ahead), in pages of 2 MB where the system offers
// them, and the heap serves blocks as before.

#include "core/RunMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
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

// The window program's reserve is mapped by a thread of its own while the program goes on: blocks
// written meanwhile keep every byte written (mapping writes nothing), and the reserve is mapped
// soon after without a write of the program's.
TEST(RunMemory, AReserveMappedBehindKeepsWhatIsWrittenMeanwhileAndIsMappedSoonAfter)
{
    // Larger than the other tests' reserves, so that its pages are new to the process.
    constexpr size_t kReserve = 24u << 20;
    ReserveRunMemory(kReserve, ReserveMapping::Behind);
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    constexpr size_t kBlock = 4000;
    for (size_t i = 0; i < 2000; ++i) {
        blocks.emplace_back(new unsigned char[kBlock]);
        std::memset(blocks.back().get(), static_cast<int>(i % 251), kBlock);
    }
    if (!systemMapsAhead())
        GTEST_SKIP() << "this system maps pages only as they are written";
    // Mapped soon after: the heap's resident part reaches the reserve (bounded wait).
    const auto heapFrom = [] {
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);)
            if (line.find("[heap]") != std::string::npos)
                return std::stoull(line.substr(0, line.find('-')), nullptr, 16);
        return 0ull;
    }();
    ASSERT_NE(heapFrom, 0u) << "no heap in the mappings";
    // The reserve starts at the heap's first boundary of 2 MB at the latest.
    const uintptr_t from = (heapFrom + (2u << 20) - 1) / (2u << 20) * (2u << 20);
    const long page = sysconf(_SC_PAGESIZE);
    const size_t span = kReserve - (2u << 20);
    std::vector<unsigned char> resident(span / static_cast<size_t>(page));
    size_t mapped = 0;
    for (int tries = 0; tries < 500 && mapped < resident.size(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(mincore(reinterpret_cast<void*>(from), span, resident.data()), 0);
        mapped = static_cast<size_t>(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
    }
    EXPECT_EQ(mapped, resident.size()) << "pages of the reserve still unmapped";
    for (size_t i = 0; i < blocks.size(); ++i)
        for (size_t at = 0; at < kBlock; at += 997)
            ASSERT_EQ(blocks[i][at], static_cast<unsigned char>(i % 251)) << "block " << i << " byte " << at;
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

// A thread of the run (the files synced behind the work) takes its blocks from the heap mapped ahead,
// not from a heap of its own that it would map page by page.
TEST(RunMemory, AnotherThreadTakesItsBlocksFromTheReservedHeap)
{
    ReserveRunMemory(4u << 20);
    uintptr_t block = 0;
    std::thread([&block] {
        void* p = std::malloc(200);
        block = reinterpret_cast<uintptr_t>(p);
        std::free(p);
    }).join();
    // The heap: the "[heap]" lines of the process's mappings (one or more, from its start to its end).
    std::ifstream maps("/proc/self/maps");
    uintptr_t from = UINTPTR_MAX, to = 0;
    for (std::string line; std::getline(maps, line);)
        if (line.find("[heap]") != std::string::npos) {
            from = std::min<uintptr_t>(from, std::stoull(line.substr(0, line.find('-')), nullptr, 16));
            to = std::max<uintptr_t>(to, std::stoull(line.substr(line.find('-') + 1), nullptr, 16));
        }
    ASSERT_NE(to, 0u) << "no heap in the mappings";
    EXPECT_GE(block, from);
    EXPECT_LT(block, to);
}

// The heap starts anywhere within a page of 2 MB (its place is chosen at random). Whatever the
// place, the reserve reaches past the first boundary of 2 MB by the size asked, in whole pages of
// 2 MB, so that what a run asks for is all large pages; a heap grown by the size asked from a
// place late in such a page holds one whole page fewer.
TEST(RunMemory, TheReserveHoldsTheSizeAskedInWholeLargePagesWhereverTheHeapStarts)
{
    constexpr uintptr_t kLarge = 2u << 20;
    // Sizes of one byte past a whole page, of whole pages and between, each larger than the one
    // before (the heap does not shrink between them).
    for (const size_t bytes : {size_t{(2u << 20) + 1}, size_t{4u << 20}, size_t{5u << 20}, size_t{9u << 20}}) {
        SCOPED_TRACE(bytes);
        ReserveRunMemory(bytes);
        // The heap's start: the first "[heap]" line of the process's mappings.
        std::ifstream maps("/proc/self/maps");
        uintptr_t from = 0;
        for (std::string line; std::getline(maps, line);)
            if (line.find("[heap]") != std::string::npos) {
                from = std::stoull(line.substr(0, line.find('-')), nullptr, 16);
                break;
            }
        ASSERT_NE(from, 0u) << "no heap in the mappings";
        const auto to = reinterpret_cast<uintptr_t>(sbrk(0));
        const uintptr_t firstBoundary = (from + kLarge - 1) / kLarge * kLarge, lastBoundary = to / kLarge * kLarge;
        ASSERT_GT(lastBoundary, firstBoundary) << "the heap holds no whole page of 2 MB";
        EXPECT_GE(lastBoundary - firstBoundary, bytes);
        // The blocks of the run come from there.
        std::unique_ptr<char[]> block(new char[1000]);
        EXPECT_GE(reinterpret_cast<uintptr_t>(block.get()), from);
        EXPECT_LT(reinterpret_cast<uintptr_t>(block.get()), to);
    }
}

// Whether the system hands out pages of 2 MB to a program that asks for them ("always" or
// "madvise" in its transparent huge page setting).
bool systemOffersHugePages()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(setting, text);
    return text.find("[always]") != std::string::npos || text.find("[madvise]") != std::string::npos;
}

// Of the heap's mappings ("[heap]"), the kilobytes mapped in pages of 2 MB ("AnonHugePages") and
// whether the one holding the address is marked for pages of 2 MB ("hg" among its "VmFlags").
struct HeapPages {
    long hugeKb = 0;
    bool marked = false;
};

HeapPages heapPages(uintptr_t address)
{
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    bool inHeap = false, holds = false;
    HeapPages pages;
    while (std::getline(maps, line)) {
        // A mapping's first line starts with its address range; its fields follow, one per line.
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
            line.find(':') > line.find(' ')) {
            inHeap = line.find("[heap]") != std::string::npos;
            const uintptr_t from = std::stoull(line, nullptr, 16);
            const uintptr_t to = std::stoull(line.substr(line.find('-') + 1), nullptr, 16);
            holds = inHeap && from <= address && address < to;
        } else if (inHeap && line.rfind("AnonHugePages:", 0) == 0)
            pages.hugeKb += std::stol(line.substr(14));
        else if (holds && line.rfind("VmFlags:", 0) == 0)
            pages.marked = (line + " ").find(" hg ") != std::string::npos;
    }
    return pages;
}

// The reserve of a run (some megabytes) comes in pages of 2 MB: each maps at once what 512 pages
// of 4 KB would, and takes a single entry of the processor's address cache. The reserve is marked
// for them; how many the system hands out depends on its free memory at that moment (under a full
// machine it falls back to pages of 4 KB for some), but a quiet system gives them.
TEST(RunMemory, TheReserveIsMappedInLargePagesWhereTheSystemOffersThem)
{
    ReserveRunMemory(12u << 20);
    const auto top = reinterpret_cast<uintptr_t>(sbrk(0));
    if (!systemOffersHugePages() || !systemMapsAhead())
        GTEST_SKIP() << "this system maps no pages of 2 MB on request";
    // The heap's top part is the reserve's last page of 2 MB (reserves made before, by the other
    // tests of the process, are marked too).
    const HeapPages pages = heapPages(top - 1);
    EXPECT_TRUE(pages.marked) << "the reserve is not marked for pages of 2 MB";
    EXPECT_GE(pages.hugeKb, 2048) << "not one page of 2 MB in the heap";
}

long residentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// A run grows its heap for the project it is about to read, at once: the room takes no memory
// until it is written, stays in the heap when blocks next to it are freed, and is written in pages
// of 2 MB where the system offers them.
TEST(RunMemory, TheHeapGrownForARunTakesMemoryOnlyAsItIsWrittenAndInLargePages)
{
    ReserveRunMemory(4u << 20);
    constexpr size_t kGrowth = 96u << 20;
    const long before = residentKb();
    GrowRunHeap(kGrowth);
    const auto to = reinterpret_cast<uintptr_t>(sbrk(0));
    // The room asked lies free at the heap's top: grown now, or left by the same test run before
    // in this process (repeated runs grow it once).
    EXPECT_GE(mallinfo2().keepcost, kGrowth) << "the heap's top has not the room asked";
    EXPECT_LT(residentKb() - before, 8 * 1024) << "the room was written before the run needed it";
    // 32 MB of blocks, with frees among them (the room stays: a freed block next to it does not
    // hand it back to the system).
    std::vector<std::unique_ptr<char[]>> blocks;
    const long faultsBefore = minorFaults();
    for (size_t i = 0, total = 0; total < (32u << 20); ++i) {
        blocks.emplace_back(new char[1000]);
        std::memset(blocks.back().get(), static_cast<int>(i), 1000);
        total += 1000;
        if (i % 64 == 63)
            blocks.pop_back();
    }
    const long faults = minorFaults() - faultsBefore;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sbrk(0)), to) << "the heap changed size while blocks were made";
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char>(blocks[i][999]), static_cast<unsigned char>(i + i / 63)) << i;
    if (!systemOffersHugePages())
        GTEST_SKIP() << "this system maps no pages of 2 MB (" << faults << " faults)";
    // 32 MB are 8,192 pages of 4 KB, 16 of 2 MB; a full machine may fall back to small pages for
    // some of them.
    EXPECT_LT(faults, 2048);
}

} // namespace

// The reserve maps the whole pages of 2 MB within the size asked at once; a last page the size
// only reaches into is left to the run's first write there: a run that never writes it does not
// have 2 MB zeroed for it. Looked at in a new process, whose heap is as small as a run's at its
// start (the tests before grow this one's).
TEST(RunMemory, OnlyTheWholeLargePagesWithinTheSizeAskedAreMappedAhead)
{
    if (!systemMapsAhead())
        GTEST_SKIP() << "this system maps pages only as they are written";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            constexpr uintptr_t kLarge = 2u << 20;
            const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
            std::vector<unsigned char> resident(kLarge / page);
            std::ifstream maps("/proc/self/maps");
            uintptr_t from = 0;
            for (std::string line; from == 0 && std::getline(maps, line);)
                if (line.find("[heap]") != std::string::npos)
                    from = std::stoull(line.substr(0, line.find('-')), nullptr, 16);
            const auto now = reinterpret_cast<uintptr_t>(sbrk(0));
            const uintptr_t firstBoundary = (from + kLarge - 1) / kLarge * kLarge;
            // Whole pages reaching two past the heap's present end (nothing has written there
            // yet), and half a page more.
            const uintptr_t whole = (now - firstBoundary + kLarge - 1) / kLarge * kLarge + 2 * kLarge;
            ReserveRunMemory(whole + kLarge / 2);
            int counts[3];
            for (int i = 0; i < 3; ++i) {
                const uintptr_t at = firstBoundary + whole - 2 * kLarge + static_cast<uintptr_t>(i) * kLarge;
                counts[i] = mincore(reinterpret_cast<void*>(at), kLarge, resident.data()) != 0
                                ? -1
                                : static_cast<int>(std::count_if(resident.begin(), resident.end(),
                                                                 [](unsigned char c) { return (c & 1) != 0; }));
            }
            std::fprintf(stderr, "pages mapped: %d %d %d\n", counts[0], counts[1], counts[2]);
            const int all = static_cast<int>(kLarge / page);
            std::_Exit(counts[0] == all && counts[1] == all && counts[2] == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "pages mapped");
}
