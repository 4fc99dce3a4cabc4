#include "view3d/model/WorkerPool.h"

WorkerPool::WorkerPool(unsigned workers) : m_workers(workers) {}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void WorkerPool::Run(size_t parts, const std::function<void(size_t)>& part)
{
    if (parts == 0)
        return;
    if (m_workers == 0 || parts == 1) {
        for (size_t k = 0; k < parts; ++k)
            part(k);
        return;
    }
    while (m_threads.size() < m_workers)
        m_threads.emplace_back([this] { serve(); });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_part = &part;
        m_parts = parts;
        m_next = 0;
        m_running = 0;
        m_failure = nullptr;
        ++m_round;
    }
    m_wake.notify_all();
    takeParts();
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_next >= m_parts && m_running == 0; });
        failure = m_failure;
        m_failure = nullptr;
        m_part = nullptr;
    }
    if (failure)
        std::rethrow_exception(failure);
}

void WorkerPool::serve()
{
    unsigned long seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_ending || m_round != seen; });
        if (m_ending)
            return;
        seen = m_round;
        lock.unlock();
        takeParts();
        lock.lock();
    }
}

void WorkerPool::takeParts()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_next < m_parts) {
        const size_t k = m_next++;
        ++m_running;
        const std::function<void(size_t)>* part = m_part;
        lock.unlock();
        std::exception_ptr failure;
        try {
            (*part)(k);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure && !m_failure)
            m_failure = failure;
        --m_running;
    }
    if (m_running == 0)
        m_done.notify_all();
}

std::pair<size_t, size_t> PartRange(size_t count, size_t parts, size_t k)
{
    if (parts == 0 || k >= parts)
        return {count, count};
    const size_t base = count / parts, extra = count % parts;
    const size_t from = k * base + (k < extra ? k : extra);
    return {from, from + base + (k < extra ? 1 : 0)};
}
