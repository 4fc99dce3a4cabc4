#pragma once
// WorkerPool: a few threads kept waiting to share the parts of one piece of work with the thread
// that asks for it, so that the work of a frame (a viewport's lists remade for a turned camera)
// takes a fraction of the time on several processors. The parts must not depend on one another
// and must write to places of their own; Run returns when every part has returned.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class WorkerPool
{
  public:
    // Up to workers threads besides the caller's (none: every part runs on the caller's thread);
    // they start at the first Run that has parts for them.
    explicit WorkerPool(unsigned workers);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Ends the threads once they are idle.
    ~WorkerPool();

    // Calls part(k) once for each k from 0 to parts - 1, on the workers and the calling thread,
    // and returns when all have returned. An exception a part throws is thrown again here once the
    // others have ended (the first one, if several throw). Not to be called from a part.
    void Run(size_t parts, const std::function<void(size_t)>& part);
    // How many threads can take parts at once: the workers and the caller.
    size_t Threads() const { return m_workers + 1; }

  private:
    void serve();
    // Takes parts of the current work until none are left.
    void takeParts();

    unsigned m_workers = 0;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(size_t)>* m_part = nullptr;
    size_t m_parts = 0, m_next = 0, m_running = 0;
    unsigned long m_round = 0; // counts the pieces of work handed out
    bool m_ending = false;
    std::exception_ptr m_failure;
};

// The range [from, to) of part k when count things are shared out in parts contiguous parts of
// nearly equal size (the first count % parts parts one larger), in order.
std::pair<size_t, size_t> PartRange(size_t count, size_t parts, size_t k);
