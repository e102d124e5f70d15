#include "mirror/retrypolicy.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

// "Equal jitter": half of each backoff step is fixed, half is drawn at
// random, so that many requests refused at once do not all come back at
// once, and none waits longer than its step.
double jitter()
{
    thread_local std::mt19937 rng(std::random_device{}());
    return std::uniform_real_distribution<double>(0.5, 1.0)(rng);
}

} // namespace

std::chrono::milliseconds RetryPolicy::delay(int attempt, std::optional<long> retryAfter, bool stale) const
{
    using std::chrono::milliseconds;
    if (stale)
        return milliseconds(0);  // the server had closed the kept-alive connection; a new one will do
    if (retryAfter)
        return std::min<milliseconds>(std::chrono::seconds(std::max(0L, *retryAfter)), MAX_RETRY_AFTER);
    double step = double(m_first.count());
    for (int i = 1; i < attempt; ++i)
        step *= GROWTH;
    return milliseconds(std::int64_t(step * jitter()));
}

std::string RetryPolicy::waitText(std::chrono::milliseconds d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", double(d.count()) / 1000.0);
    return text;
}

std::string RetryPolicy::attemptText(int attempt)
{
    return "attempt " + std::to_string(attempt + 1) + " of " + std::to_string(MAX_RETRIES + 1);
}
