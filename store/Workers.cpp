// SPDX-License-Identifier: GPL-3.0-or-later

#include "store/Workers.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

class TWorkers
{
public:
    TWorkers() = default;
    TWorkers(const TWorkers&) = delete;
    TWorkers& operator=(const TWorkers&) = delete;
    ~TWorkers()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        // m_threads, the last member, joins them first.
    }

    void Run(size_t count, size_t threads, const std::function<void(size_t)>& task)
    {
        std::unique_lock job(m_job, std::try_to_lock);
        const size_t helpers =
            job.owns_lock() && count > 1 && threads > 1 ? Hire(std::min(count, threads) - 1) : 0;
        if (helpers == 0) {
            for (size_t i = 0; i < count; ++i)
                task(i);
            return;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_task = &task;
            m_count = count;
            m_next = 0;
            m_wanted = helpers;
        }
        m_wake.notify_all();
        Work();
        std::unique_lock lock(m_mutex);
        m_wanted = 0; // one that has not woken yet sleeps on
        m_idle.wait(lock, [this] { return m_working == 0; });
        m_task = nullptr;
    }

private:
    // Up to `wanted` threads, as many as can be started.
    size_t Hire(size_t wanted)
    {
        while (m_threads.size() < wanted) {
            try {
                m_threads.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                break;
            }
        }
        return std::min(wanted, m_threads.size());
    }

    void Work()
    {
        for (size_t i = 0; (i = m_next.fetch_add(1)) < m_count;)
            (*m_task)(i);
    }

    void Serve()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stopping || m_wanted > 0; });
            if (m_stopping)
                return;
            --m_wanted;
            ++m_working;
            lock.unlock();
            Work();
            lock.lock();
            if (--m_working == 0)
                m_idle.notify_one();
        }
    }

    std::mutex m_job; // one call at a time has the threads
    std::mutex m_mutex;
    std::condition_variable m_wake; // work for the threads, or the end
    std::condition_variable m_idle; // the last thread left the call's tasks
    const std::function<void(size_t)>* m_task = nullptr;
    size_t m_count = 0;
    std::atomic<size_t> m_next{0};
    size_t m_wanted = 0;  // threads the call still wants
    size_t m_working = 0; // threads on the call's tasks
    bool m_stopping = false;
    std::vector<std::jthread> m_threads;
};

TWorkers& Workers()
{
    static TWorkers workers;
    return workers;
}

} // namespace

void RunTasks(size_t count, size_t threads, const std::function<void(size_t task)>& task)
{
    Workers().Run(count, threads, task);
}
