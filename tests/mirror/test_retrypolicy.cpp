// How long a request that failed for a passing reason waits before it is
// tried again.
#include "mirror/retrypolicy.h"

#include <gtest/gtest.h>

using std::chrono::milliseconds;

TEST(RetryPolicy, WaitsGrowAndTheServerIsObeyed)
{
    struct Case {
        int attempt;
        std::optional<long> retryAfter;
        bool stale;
        milliseconds low, high;
    };
    const Case cases[] = {
        {1, std::nullopt, false, milliseconds(125), milliseconds(250)},
        {2, std::nullopt, false, milliseconds(500), milliseconds(1000)},
        {3, std::nullopt, false, milliseconds(2000), milliseconds(4000)},
        {1, 2L, false, milliseconds(2000), milliseconds(2000)},
        {3, 0L, false, milliseconds(0), milliseconds(0)},
        {1, 3600L, false, MAX_RETRY_AFTER, MAX_RETRY_AFTER},
        {1, -5L, false, milliseconds(0), milliseconds(0)},
        {2, 7L, true, milliseconds(0), milliseconds(0)},  // a new connection does at once
    };
    const RetryPolicy policy;
    for (const auto &c : cases) {
        // The jitter is drawn anew each time: a few draws per case.
        for (int draw = 0; draw < 20; ++draw) {
            const milliseconds d = policy.delay(c.attempt, c.retryAfter, c.stale);
            EXPECT_GE(d, c.low) << "attempt " << c.attempt;
            EXPECT_LE(d, c.high) << "attempt " << c.attempt;
        }
    }
    EXPECT_EQ(RetryPolicy::waitText(milliseconds(1500)), "1.5 s");
    EXPECT_EQ(RetryPolicy::attemptText(1), "attempt 2 of 4");
}
