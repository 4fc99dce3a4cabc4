// A worker pool runs every part of a piece of work exactly once, on several threads when it has
// workers, returns only when all have ended, passes a part's exception on once the others have
// ended, and serves piece after piece; parts of a count share it out in order.

#include "view3d/model/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

TEST(WorkerPool, RunsEveryPartOnceAndReturnsWhenAllHaveEnded)
{
    for (unsigned workers : {0u, 1u, 3u}) {
        SCOPED_TRACE(workers);
        WorkerPool pool(workers);
        EXPECT_EQ(pool.Threads(), workers + 1u);
        for (size_t parts : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{64}}) {
            std::vector<std::atomic<int>> runs(parts);
            std::atomic<int> ended{0};
            pool.Run(parts, [&](size_t k) {
                // Some parts take long: Run must still wait for them.
                if (k % 5 == 1)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++runs[k];
                ++ended;
            });
            EXPECT_EQ(ended.load(), static_cast<int>(parts)) << parts << " parts";
            for (size_t k = 0; k < parts; ++k)
                EXPECT_EQ(runs[k].load(), 1) << "part " << k << " of " << parts;
        }
    }
}

TEST(WorkerPool, SharesTheWorkBetweenThreads)
{
    WorkerPool pool(3);
    std::mutex seenMutex;
    std::set<std::thread::id> seen;
    // Each part waits until four are running at once, which only four threads can give.
    std::atomic<int> running{0};
    pool.Run(4, [&](size_t) {
        ++running;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (running.load() < 4 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        std::lock_guard<std::mutex> lock(seenMutex);
        seen.insert(std::this_thread::get_id());
    });
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.count(std::this_thread::get_id()), 1u) << "the caller takes parts too";
}

TEST(WorkerPool, PassesAPartsExceptionOnOnceTheOthersHaveEnded)
{
    WorkerPool pool(2);
    std::atomic<int> ended{0};
    EXPECT_THROW(pool.Run(8,
                          [&](size_t k) {
                              if (k == 3)
                                  throw std::runtime_error("part 3");
                              std::this_thread::sleep_for(std::chrono::milliseconds(2));
                              ++ended;
                          }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 7);
    // The pool serves the next piece of work as before.
    std::atomic<int> next{0};
    pool.Run(5, [&](size_t) { ++next; });
    EXPECT_EQ(next.load(), 5);
}

TEST(WorkerPool, PartsOfACountShareItOutInOrder)
{
    struct Case {
        size_t count, parts;
        std::vector<std::pair<size_t, size_t>> ranges;
    };
    const Case cases[] = {
        {10, 3, {{0, 4}, {4, 7}, {7, 10}}},
        {9, 3, {{0, 3}, {3, 6}, {6, 9}}},
        {2, 4, {{0, 1}, {1, 2}, {2, 2}, {2, 2}}},
        {0, 2, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases)
        for (size_t k = 0; k < c.parts; ++k)
            EXPECT_EQ(PartRange(c.count, c.parts, k), c.ranges[k]) << c.count << " in " << c.parts << ", part " << k;
}

} // namespace
