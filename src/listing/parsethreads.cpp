#include "listing/parsethreads.h"
#include "platform/system.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>

namespace remote {

namespace {

constexpr std::size_t NONE = SIZE_MAX;

struct Job {
    const std::function<bool(std::size_t)> *task = nullptr;
    std::size_t count = 0;
    // All guarded by the pool's lock.
    std::size_t next = 0;
    std::size_t failedAt = NONE;
    std::exception_ptr error;  // that of the task at failedAt
    int lent = 0;  // tasks running on shared threads
};

class Pool {
public:
    explicit Pool(unsigned limit) : m_limit(limit) {}

    void run(Job &job)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_jobs.push_back(&job);
        startThreads(job.count - 1);
        m_wake.notify_all();
        for (std::size_t i; (i = claim(job)) != NONE;)
            perform(job, i, lock);
        // The job is off the list: only the tasks already lent are left.
        m_ended.wait(lock, [&] { return job.lent == 0; });
        if (job.error)
            std::rethrow_exception(job.error);
    }

private:
    static void perform(Job &job, std::size_t i, std::unique_lock<std::mutex> &lock)
    {
        lock.unlock();
        bool ok = false;
        std::exception_ptr error;
        try {
            ok = (*job.task)(i);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (ok)
            return;
        if (i < job.failedAt) {
            job.failedAt = i;
            job.error = error;
        }
    }

    // The next task of `job`, taking the job off the list once it has none.
    std::size_t claim(Job &job)
    {
        const bool more = job.next < job.count && job.failedAt == NONE;
        if (!more || job.next + 1 == job.count)
            m_jobs.remove(&job);
        return more ? job.next++ : NONE;
    }

    void startThreads(std::size_t wanted)
    {
        const unsigned target = unsigned(std::min<std::size_t>(m_limit, wanted));
        try {
            for (; m_started < target; ++m_started)
                std::thread([this] { serve(); }).detach();
        } catch (const std::system_error &) {
            // The system refused a thread: those running, and the callers
            // themselves, do the work.
        }
    }

    [[noreturn]] void serve()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            Job &job = *m_jobs.front();
            const std::size_t i = claim(job);
            if (i == NONE)
                continue;
            ++job.lent;
            perform(job, i, lock);
            if (--job.lent == 0)
                m_ended.notify_all();
        }
    }

    const unsigned m_limit;
    unsigned m_started = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ended;
    std::list<Job *> m_jobs;  // those with tasks not yet begun, oldest first
};

Pool &pool()
{
    // Never destroyed: a thread may still parse while the process ends.
    static Pool *shared = new Pool(sharedParseThreads());
    return *shared;
}

} // namespace

unsigned sharedParseThreads()
{
    static const unsigned threads = platform::processorsAvailable() - 1;
    return threads;
}

void runTasks(SliceThreads threads, std::size_t count, const std::function<bool(std::size_t)> &task)
{
    if (count == 0)
        return;
    if (threads == SliceThreads::Calling || count == 1 || sharedParseThreads() == 0) {
        for (std::size_t i = 0; i < count; ++i)
            if (!task(i))
                return;
        return;
    }
    Job job;
    job.task = &task;
    job.count = count;
    pool().run(job);
}

} // namespace remote
