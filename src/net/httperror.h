#pragma once
#include <optional>
#include <stdexcept>
#include <string>

namespace remote {

// What went wrong with a request, as far as trying it again is concerned.
enum class FailureKind {
    Other,        // not worth another attempt (bad URL, TLS, too large, ...)
    Cancelled,    // the caller's cancel flag ended it
    Connect,      // refused, unreachable, name not resolved for now
    Broken,       // reset or cut off while the answer came
    TimedOut,     // no connection or no data within the limits
    StaleReuse,   // a kept-alive connection the server had already closed
    Status,       // an HTTP error status; see HttpStatusError
};

// A request that could not be completed: the text names the cause and the URL.
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const std::string &what, FailureKind kind = FailureKind::Other)
        : std::runtime_error(what), m_kind(kind)
    {
    }
    FailureKind kind() const { return m_kind; }
    // Whether the same request may well succeed a little later.
    virtual bool transient() const
    {
        return m_kind == FailureKind::Connect || m_kind == FailureKind::Broken
            || m_kind == FailureKind::TimedOut || m_kind == FailureKind::StaleReuse;
    }

private:
    FailureKind m_kind;
};

// A response with an error status (400 to 599).
class HttpStatusError : public HttpError {
public:
    HttpStatusError(long status, const std::string &reason, const std::string &url,
                    std::optional<long> retryAfterSeconds = std::nullopt);
    // A failure whose text says more than the status line does.
    static HttpStatusError withText(long status, const std::string &text,
                                    std::optional<long> retryAfterSeconds = std::nullopt);
    long status() const { return m_status; }
    // 408, 429, 500, 502, 503 and 504: the server asks to come back later.
    bool transient() const override;
    // The server's Retry-After, in seconds from now, when it sent one.
    std::optional<long> retryAfter() const { return m_retryAfter; }

private:
    HttpStatusError(const std::string &text, long status, std::optional<long> retryAfterSeconds);

    long m_status;
    std::optional<long> m_retryAfter;
};

// A Retry-After value (delay in seconds, or an HTTP date) as seconds from now.
std::optional<long> parseRetryAfter(const std::string &value);

} // namespace remote
