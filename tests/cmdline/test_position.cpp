/*
 * Checks that cmdline::parsePosition reads "WxH" text into two integers, allowing signs, spaces
 * and either case of the x. Accepted text must print nothing, while malformed text must print
 * something.
 */
#include "cmdline/position.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

TEST(CommandLine, PositionText)
{
    using P = std::optional<std::pair<int, int>>;
    testing::internal::CaptureStdout();
    EXPECT_EQ(cmdline::parsePosition(std::string("200x200")), P({200, 200}));
    EXPECT_EQ(cmdline::parsePosition(std::string("200X150")), P({200, 150}));
    EXPECT_EQ(cmdline::parsePosition(std::string(" -5 x +7 ")), P({-5, 7}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(cmdline::parsePosition(std::nullopt), P());
    EXPECT_EQ(cmdline::parsePosition(std::string()), P());
    // The last case has a number too large for a 32-bit int.
    for (const char *bad : {"200", "1x2x3", "ax1", "1x", "99999999999x1"}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(cmdline::parsePosition(std::string(bad)), P()) << bad;
        EXPECT_NE(testing::internal::GetCapturedStdout(), "") << bad;
    }
}
