#pragma once
// When a request that failed for a passing reason is tried again.
#include <chrono>
#include <optional>
#include <string>

// Attempts after the first for a request that failed for a passing reason.
constexpr int MAX_RETRIES = 3;
// A server's Retry-After is honoured up to this long.
constexpr std::chrono::seconds MAX_RETRY_AFTER{30};

class RetryPolicy {
public:
    // The wait before the first retry; each further one waits twice as long.
    void setFirst(std::chrono::milliseconds first) { m_first = first; }

    // The wait before retry number `attempt` (1 for the first), given the
    // server's Retry-After in seconds, if any, and whether the connection
    // had gone stale.
    std::chrono::milliseconds delay(int attempt, std::optional<long> retryAfter, bool stale) const;

    // "1.5 s"
    static std::string waitText(std::chrono::milliseconds d);
    // "attempt 2 of 4" for retry number 1.
    static std::string attemptText(int attempt);

private:
    std::chrono::milliseconds m_first{1000};
};
