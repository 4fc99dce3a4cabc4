// The working memory an unattended run takes at its start: its pages are mapped already when the
// run writes them (where the system maps pages ahead), in pages of 2 MB where the system offers
// them, and the heap serves blocks as before. Each test looks at it in a process started for it,
// as a run's: the process of the other tests has its heap grown and written already, its heap's
// settings changed and the heaps of its finished threads at hand, as the tests before left them.

#include "core/RunMemory.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Set in the process started for a test where the machine, not the program, decided what a check
// would look at (the system fell back to pages of 4 KB for want of free memory in one piece).
bool& machineFellBack()
{
    static bool fellBack = false;
    return fellBack;
}

// How the process started for a test ends where every check held but the machine fell back.
constexpr int kMachineFellBack = 3;

// The checks' failures written where the test that started the process reads them (a death
// test's error output), and the process's end: status 0 when every check held, kMachineFellBack
// when they held but the machine fell back.
template <class Checks>
[[noreturn]] void CheckAndEnd(Checks& checks)
{
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        checks();
    }
    int failed = 0;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& result = results.GetTestPartResult(i);
        if (result.failed()) {
            ++failed;
            std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?", result.line_number(),
                         result.message());
        }
    }
    std::fflush(stderr);
    std::exit(failed != 0 ? 1 : machineFellBack() ? kMachineFellBack : 0);
}

// Runs the checks in a new process, the test program started again for this test alone (a death
// test of the thread-safe style), at the point a run calls ReserveRunMemory: no other work has
// grown or written its heap yet, no thread has taken a heap of its own, and the heap has its
// usual settings, however many tests ran before in this process, in whatever order. The checks'
// failures are reported here with their places and messages. True where the checks held but the
// machine fell back (the caller skips, saying why).
template <class Checks>
bool InANewProcess(Checks checks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int code = -1;
    const auto held = [&code](int status) {
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return code == 0 || code == kMachineFellBack;
    };
    EXPECT_EXIT(CheckAndEnd(checks), held, "") << "a check failed in the process started for it";
    return code == kMachineFellBack;
}

// Why a test that looks at pages of 2 MB is skipped where the machine fell back.
constexpr const char* kFellBackReason =
    "the system mapped pages of 4 KB where pages of 2 MB were asked for, for want of free memory in one "
    "piece of 2 MB (or of memory left to the process's control group) at that moment";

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


// Whether the system hands out pages of 2 MB to a program that asks for them ("always" or
// "madvise" in its transparent huge page setting, and for pages of 2 MB where it has a setting of
// their own).
bool systemOffersHugePages()
{
    const auto setting = [](const char* file) {
        std::ifstream in(file);
        std::string text;
        std::getline(in, text);
        return text;
    };
    const auto offers = [](const std::string& text) {
        return text.find("[always]") != std::string::npos || text.find("[madvise]") != std::string::npos;
    };
    const std::string ofTheSize = setting("/sys/kernel/mm/transparent_hugepage/hugepages-2048kB/enabled");
    if (!ofTheSize.empty() && ofTheSize.find("[inherit]") == std::string::npos)
        return offers(ofTheSize);
    return offers(setting("/sys/kernel/mm/transparent_hugepage/enabled"));
}

// How often the system, in any process, mapped pages of 4 KB where a page of 2 MB was asked for
// (no free memory in one piece of 2 MB, or none left to the process's control group), or split a
// page of 2 MB into pages of 4 KB (as it does with pages mostly unwritten when memory runs short).
// Whether it does depends on the machine's memory at that moment, not on the program: a check that
// the program got pages of 2 MB holds only while this count stays as it was.
long largePagesRefused()
{
    std::ifstream stat("/proc/vmstat");
    long refused = 0;
    std::string name;
    long value = 0;
    while (stat >> name >> value)
        if (name == "thp_fault_fallback" || name == "thp_split_page")
            refused += value;
    return refused;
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

long residentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The heap's start: the first "[heap]" line of the process's mappings (0 without one).
uintptr_t heapStart()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("[heap]") != std::string::npos)
            return std::stoull(line.substr(0, line.find('-')), nullptr, 16);
    return 0;
}

TEST(RunMemory, BlocksWrittenAfterTheReserveFindTheirPagesMapped)
{
    const bool mapsAhead = systemMapsAhead();
    InANewProcess([mapsAhead] {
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
        // 6 MB are 1,536 pages: written one fault at a time they would take as many faults.
        if (mapsAhead) {
            EXPECT_LT(faults, 150);
        }
    });
    if (!mapsAhead)
        GTEST_SKIP() << "this system maps pages only as they are written";
}

// The window program's reserve is mapped by a thread of its own while the program goes on: blocks
// written meanwhile keep every byte written (mapping writes nothing), and the reserve is mapped
// soon after without a write of the program's.
TEST(RunMemory, AReserveMappedBehindKeepsWhatIsWrittenMeanwhileAndIsMappedSoonAfter)
{
    const bool mapsAhead = systemMapsAhead();
    InANewProcess([mapsAhead] {
        constexpr size_t kReserve = 24u << 20;
        ReserveRunMemory(kReserve, ReserveMapping::Behind);
        std::vector<std::unique_ptr<unsigned char[]>> blocks;
        constexpr size_t kBlock = 4000;
        for (size_t i = 0; i < 2000; ++i) {
            blocks.emplace_back(new unsigned char[kBlock]);
            std::memset(blocks.back().get(), static_cast<int>(i % 251), kBlock);
        }
        if (mapsAhead) {
            // Mapped soon after: the heap's resident part reaches the reserve. Looked at until it
            // does; the limit only ends a test whose reserve is never mapped, it times nothing.
            const uintptr_t heapFrom = heapStart();
            ASSERT_NE(heapFrom, 0u) << "no heap in the mappings";
            // The reserve starts at the heap's first boundary of 2 MB at the latest.
            const uintptr_t from = (heapFrom + (2u << 20) - 1) / (2u << 20) * (2u << 20);
            const long page = sysconf(_SC_PAGESIZE);
            const size_t span = kReserve - (2u << 20);
            std::vector<unsigned char> resident(span / static_cast<size_t>(page));
            size_t mapped = 0;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (mapped < resident.size() && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                ASSERT_EQ(mincore(reinterpret_cast<void*>(from), span, resident.data()), 0);
                mapped = static_cast<size_t>(
                    std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; }));
            }
            EXPECT_EQ(mapped, resident.size()) << "pages of the reserve still unmapped";
        }
        for (size_t i = 0; i < blocks.size(); ++i)
            for (size_t at = 0; at < kBlock; at += 997)
                ASSERT_EQ(blocks[i][at], static_cast<unsigned char>(i % 251)) << "block " << i << " byte " << at;
    });
    if (!mapsAhead)
        GTEST_SKIP() << "this system maps pages only as they are written";
}

// The heap a process grew before the reserve (blocks made and freed at its start) keeps free room
// whose pages were never written: the run's first blocks come from there, so those pages are
// mapped too.
TEST(RunMemory, FreeRoomOfTheHeapGrownBeforeTheReserveIsMappedToo)
{
    if (!systemMapsAhead())
        GTEST_SKIP() << "this system maps pages only as they are written";
    InANewProcess([] {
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
        // 2 MB are 512 pages.
        EXPECT_LT(minorFaults() - before, 50);
    });
}

// A thread of the run (the files synced behind the work) takes its blocks from the heap mapped ahead,
// not from a heap of its own that it would map page by page.
TEST(RunMemory, AnotherThreadTakesItsBlocksFromTheReservedHeap)
{
    InANewProcess([] {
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
    });
}

// The heap starts anywhere within a page of 2 MB (its place is chosen at random). Whatever the
// place, the reserve reaches past the first boundary of 2 MB by the size asked, in whole pages of
// 2 MB, so that what a run asks for is all large pages; a heap grown by the size asked from a
// place late in such a page holds one whole page fewer.
TEST(RunMemory, TheReserveHoldsTheSizeAskedInWholeLargePagesWhereverTheHeapStarts)
{
    InANewProcess([] {
        constexpr uintptr_t kLarge = 2u << 20;
        // Sizes of one byte past a whole page, of whole pages and between, each larger than the one
        // before (the heap does not shrink between them).
        for (const size_t bytes : {size_t{(2u << 20) + 1}, size_t{4u << 20}, size_t{5u << 20}, size_t{9u << 20}}) {
            SCOPED_TRACE(bytes);
            ReserveRunMemory(bytes);
            const uintptr_t from = heapStart();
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
    });
}

// The reserve of a run (some megabytes) comes in pages of 2 MB: each maps at once what 512 pages
// of 4 KB would, and takes a single entry of the processor's address cache. The reserve is marked
// for them; how many the system hands out depends on its free memory at that moment (a full
// machine falls back to pages of 4 KB for some, and counts it): where it fell back, the count of
// pages of 2 MB says nothing of the program.
TEST(RunMemory, TheReserveIsMappedInLargePagesWhereTheSystemOffersThem)
{
    if (!systemOffersHugePages() || !systemMapsAhead())
        GTEST_SKIP() << "this system maps no pages of 2 MB on request";
    const bool fellBack = InANewProcess([] {
        const long refusedBefore = largePagesRefused();
        ReserveRunMemory(12u << 20);
        const auto top = reinterpret_cast<uintptr_t>(sbrk(0));
        // The heap's top part is the reserve's last page of 2 MB.
        const HeapPages pages = heapPages(top - 1);
        EXPECT_TRUE(pages.marked) << "the reserve is not marked for pages of 2 MB";
        if (pages.hugeKb < 2048 && largePagesRefused() != refusedBefore)
            machineFellBack() = true;
        else
            EXPECT_GE(pages.hugeKb, 2048) << "not one page of 2 MB in the heap";
    });
    if (fellBack)
        GTEST_SKIP() << kFellBackReason;
}

// A run grows its heap for the project it is about to read, at once: the room takes no memory
// until it is written, stays in the heap when blocks next to it are freed, and is written in pages
// of 2 MB where the system offers them.
TEST(RunMemory, TheHeapGrownForARunTakesMemoryOnlyAsItIsWrittenAndInLargePages)
{
    const bool offersHugePages = systemOffersHugePages();
    const bool fellBack = InANewProcess([offersHugePages] {
        ReserveRunMemory(4u << 20);
        constexpr size_t kGrowth = 96u << 20;
        const long before = residentKb();
        GrowRunHeap(kGrowth);
        const auto to = reinterpret_cast<uintptr_t>(sbrk(0));
        EXPECT_GE(mallinfo2().keepcost, kGrowth) << "the heap's top has not the room asked";
        EXPECT_LT(residentKb() - before, 8 * 1024) << "the room was written before the run needed it";
        EXPECT_TRUE(heapPages(to - 1).marked) << "the room is not marked for pages of 2 MB";
        // 32 MB of blocks, with frees among them (the room stays: a freed block next to it does
        // not hand it back to the system).
        std::vector<std::unique_ptr<char[]>> blocks;
        const long refusedBefore = largePagesRefused();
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
        // 32 MB are 8,192 pages of 4 KB, 16 of 2 MB (where the system fell back to pages of 4 KB
        // meanwhile, the faults say nothing of the program).
        if (!offersHugePages)
            return;
        if (faults >= 2048 && largePagesRefused() != refusedBefore)
            machineFellBack() = true;
        else
            EXPECT_LT(faults, 2048);
    });
    if (!offersHugePages)
        GTEST_SKIP() << "this system maps no pages of 2 MB";
    if (fellBack)
        GTEST_SKIP() << kFellBackReason;
}

// The reserve maps the whole pages of 2 MB within the size asked at once; a last page the size
// only reaches into is left to the run's first write there: a run that never writes it does not
// have 2 MB zeroed for it.
TEST(RunMemory, OnlyTheWholeLargePagesWithinTheSizeAskedAreMappedAhead)
{
    if (!systemMapsAhead())
        GTEST_SKIP() << "this system maps pages only as they are written";
    InANewProcess([] {
        constexpr uintptr_t kLarge = 2u << 20;
        const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        std::vector<unsigned char> resident(kLarge / page);
        const uintptr_t from = heapStart();
        ASSERT_NE(from, 0u) << "no heap in the mappings";
        const auto now = reinterpret_cast<uintptr_t>(sbrk(0));
        const uintptr_t firstBoundary = (from + kLarge - 1) / kLarge * kLarge;
        // Whole pages reaching two past the heap's present end (nothing has written there yet),
        // and half a page more.
        const uintptr_t whole = (now - firstBoundary + kLarge - 1) / kLarge * kLarge + 2 * kLarge;
        ReserveRunMemory(whole + kLarge / 2);
        const int all = static_cast<int>(kLarge / page);
        // The last two whole pages, and the half page beyond.
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const uintptr_t at = firstBoundary + whole - 2 * kLarge + static_cast<uintptr_t>(i) * kLarge;
            ASSERT_EQ(mincore(reinterpret_cast<void*>(at), kLarge, resident.data()), 0);
            const int mapped = static_cast<int>(
                std::count_if(resident.begin(), resident.end(), [](unsigned char c) { return (c & 1) != 0; }));
            EXPECT_EQ(mapped, i < 2 ? all : 0);
        }
    });
}

} // namespace
