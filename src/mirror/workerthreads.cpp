/*
 * Runs one job on several threads and returns once all have ended. A count of live workers,
 * guarded by a mutex, tells the calling thread how long to keep calling idle before it joins them.
 */
#include "mirror/workerthreads.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void runThreads(int n, const std::function<void()> &work, const std::function<void()> &idle,
                std::chrono::milliseconds every)
{
    std::mutex m;
    std::condition_variable cv;
    int live = 0;
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(n));
    try {
        for (int i = 0; i < n; ++i) {
            {
                std::lock_guard<std::mutex> g(m);
                // Counted before the thread exists, so its own decrement can not come first.
                ++live;
            }
            try {
                threads.emplace_back([&] {
                    work();
                    std::lock_guard<std::mutex> g(m);
                    --live;
                    cv.notify_all();
                });
            } catch (...) {
                std::lock_guard<std::mutex> g(m);
                // No thread will take this one off; the idle loop would never end.
                --live;
                throw;
            }
        }
    } catch (const std::system_error &) {
        // The system refused another thread: the workers already running
        // share the whole queue; with none there is nobody to do the work.
        if (threads.empty())
            throw;
    }
    if (idle) {
        std::unique_lock<std::mutex> g(m);
        while (live > 0) {
            cv.wait_for(g, every, [&] { return live == 0; });
            // Released so that finishing workers need not wait for idle.
            g.unlock();
            idle();
            g.lock();
        }
    }
    for (auto &t : threads)
        t.join();
}
