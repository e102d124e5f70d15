/*
 * Checks the promises runTasks makes to its callers, both on the calling thread and on the shared
 * ones: each task runs once when none fails, the failed task with the lowest index decides what is
 * raised, and the number of threads stays bounded. Most checks loop over both modes, with nameOf
 * telling in a failure message which one broke. Tasks may run at the same time, so what they write
 * to is atomic or behind a mutex.
 */
#include "listing/parsethreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using remote::runTasks;
using remote::SliceThreads;

namespace {

const SliceThreads BOTH[] = {SliceThreads::Calling, SliceThreads::Shared};

const char *nameOf(SliceThreads threads)
{
    return threads == SliceThreads::Shared ? "shared threads" : "calling thread";
}

// The text of what runTasks raised, "" when nothing.
std::string raised(SliceThreads threads, std::size_t count, const std::function<bool(std::size_t)> &task)
{
    // Only a std::runtime_error becomes text; an exception of another type passes through and
    // fails the test.
    try {
        runTasks(threads, count, task);
    } catch (const std::runtime_error &e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(ParseThreads, RunEveryTaskOnce)
{
    for (const SliceThreads threads : BOTH) {
        std::vector<std::atomic<int>> runs(500);
        runTasks(threads, runs.size(), [&](std::size_t i) {
            ++runs[i];
            return true;
        });
        for (std::size_t i = 0; i < runs.size(); ++i)
            ASSERT_EQ(runs[i].load(), 1) << "task " << i << ", " << nameOf(threads);
    }
}

TEST(ParseThreads, TheFirstFailedTaskDecides)
{
    for (const SliceThreads threads : BOTH) {
        // Task 7 may fail before task 3 runs: 3 still runs, and its error is raised.
        std::vector<std::atomic<int>> runs(200);
        const std::string error = raised(threads, runs.size(), [&](std::size_t i) {
            ++runs[i];
            if (i == 3 || i == 7)
                throw std::runtime_error("task " + std::to_string(i));
            return true;
        });
        EXPECT_EQ(error, "task 3") << nameOf(threads);
        // Tasks 0 to 3 must have run in both modes, since an earlier one could have failed first.
        // Tasks 4 to 7 are left unchecked.
        for (std::size_t i = 0; i <= 3; ++i)
            EXPECT_EQ(runs[i].load(), 1) << "task " << i << ", " << nameOf(threads);
        int after = 0;
        for (std::size_t i = 8; i < runs.size(); ++i)
            after += runs[i].load();
        // On the calling thread the tasks go in order and end at task 3. Shared threads may
        // already have begun later ones, so no count is expected there.
        if (threads == SliceThreads::Calling) {
            EXPECT_EQ(after, 0) << "tasks after a failed one are left out";
        }

        // A task that fails without an error, before one that throws: nothing is raised.
        EXPECT_EQ(raised(threads, 50, [](std::size_t i) {
                      if (i == 20)
                          throw std::runtime_error("task 20");
                      return i != 2;
                  }),
                  "")
            << nameOf(threads);
    }
}

// Ten callers at once, as the mirror's workers: every task runs, on no more
// threads than the callers and the shared ones.
TEST(ParseThreads, CallersShareABoundedNumberOfThreads)
{
    std::mutex lock;
    std::set<std::thread::id> seen;
    std::atomic<int> done{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 10; ++c)
        callers.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
                runTasks(SliceThreads::Shared, 30, [&](std::size_t) {
                    {
                        const std::lock_guard<std::mutex> g(lock);
                        seen.insert(std::this_thread::get_id());
                    }
                    ++done;
                    return true;
                });
        });
    for (auto &t : callers)
        t.join();
    EXPECT_EQ(done.load(), 10 * 20 * 30);
    // The 10 callers are part of the bound because a caller may run tasks itself.
    EXPECT_LE(seen.size(), 10 + remote::sharedParseThreads());
}
