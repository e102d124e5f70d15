// Work run in a child that can be given up: what it returns, and how a child
// that loops, crashes or throws is told apart.
#include "winproxy/bounded.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(BoundedChild, AnswersAndTheWaysWithout)
{
    const struct {
        const char *what;
        winproxy::BoundedWork work;
        std::optional<std::string> answer;
        std::string why;
    } cases[] = {
        {"an answer", [](const std::string &in) { return "PROXY " + in; }, "PROXY a:1", ""},
        {"a loop", [](const std::string &) -> std::string { for (;;) std::this_thread::sleep_for(10ms); },
         std::nullopt, "no answer within 1 s"},
        // A kill, not a fault: a sanitizer would turn a fault into an exit.
        {"a crash", [](const std::string &) { std::raise(SIGKILL); return std::string("never"); }, std::nullopt,
         winproxy::ENDED_ABNORMALLY + " (signal 9)"},
        {"an error", [](const std::string &) -> std::string { throw std::runtime_error("x"); }, std::nullopt,
         winproxy::ENDED_ABNORMALLY + " (exit status 2)"},
    };
    for (const auto &c : cases) {
        std::string why;
        EXPECT_EQ(winproxy::runBounded("--unused-with-fork", c.work, "a:1", 1s, why), c.answer) << c.what;
        EXPECT_EQ(why, c.why) << c.what;
    }
}

TEST(BoundedChild, ChildrenOfABusyProgramAllocateFreely)
{
    // Threads that allocate all the time: a child forked while one of them
    // holds a lock of the allocator must still get its memory.
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < 4; ++i)
        busy.emplace_back([&stop] {
            while (!stop) {
                std::vector<std::string> v;
                for (int k = 0; k < 200; ++k)
                    v.emplace_back(size_t(16 + k * 8), 'x');
            }
        });
    int answered = 0;
    for (int n = 0; n < 40; ++n) {
        std::string why;
        const auto answer = winproxy::runBounded(
            "--unused-with-fork", [](const std::string &) {
                std::vector<std::string> v;
                for (int k = 0; k < 2000; ++k)
                    v.emplace_back(size_t(16 + k % 512), 'y');
                return std::string("done");
            },
            "", 10s, why);
        answered += answer == std::optional<std::string>("done");
        EXPECT_EQ(why, "") << "child " << n;
    }
    stop = true;
    for (auto &t : busy)
        t.join();
    EXPECT_EQ(answered, 40);
}
