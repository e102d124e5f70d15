#pragma once
// When a request that failed for a passing reason is tried again.
#include <chrono>
#include <optional>
#include <string>

// Attempts after the first for a request that failed for a passing reason.
constexpr int MAX_RETRIES = 3;
// A server's Retry-After is honoured up to this long.
constexpr std::chrono::seconds MAX_RETRY_AFTER{30};

// Without a Retry-After, the first retry comes soon: a single refusal is
// mostly a moment's crowding, and a long first wait is what the end of a
// run waits for when one of its last files was refused. The later ones grow
// fast, to give a server that keeps refusing several seconds.
class RetryPolicy {
public:
    static constexpr std::chrono::milliseconds FIRST_WAIT{250};
    static constexpr int GROWTH = 4;

    // The wait before the first retry; each further one waits GROWTH times as long.
    void setFirst(std::chrono::milliseconds first) { m_first = first; }

    // The wait before retry number `attempt` (1 for the first), given the
    // server's Retry-After in seconds, if any, and whether the connection
    // had gone stale. Without Retry-After it is drawn between half of the
    // step and the whole step.
    std::chrono::milliseconds delay(int attempt, std::optional<long> retryAfter, bool stale) const;

    // "1.5 s"
    static std::string waitText(std::chrono::milliseconds d);
    // "attempt 2 of 4" for retry number 1.
    static std::string attemptText(int attempt);

private:
    std::chrono::milliseconds m_first = FIRST_WAIT;
};
