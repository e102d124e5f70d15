/*
 * Eight threads each print 200 lines of one repeated letter through remote::printLine, and the
 * captured output is checked in pieces of 41 bytes, 40 letters and a newline.
 */
#include "text/printline.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// Lines printed by many threads at once come out whole.
TEST(PrintLine, LinesOfManyThreadsAreNeverMixed)
{
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                remote::printLine(std::string(40, char('a' + t)));
        });
    // All threads must have ended before the capture is read.
    for (auto &t : threads)
        t.join();
    const std::string out = testing::internal::GetCapturedStdout();
    std::size_t lines = 0;
    for (std::size_t at = 0; at < out.size(); at += 41, ++lines) {
        ASSERT_LE(at + 41, out.size());
        EXPECT_EQ(out.substr(at, 41), std::string(40, out[at]) + "\n") << "line " << lines;
    }
    EXPECT_EQ(lines, 8u * 200u);
}
