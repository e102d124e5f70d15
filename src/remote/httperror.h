#pragma once
#include <stdexcept>
#include <string>

namespace remote {

// A request that could not be completed: the text names the cause and the URL.
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const std::string &what) : std::runtime_error(what) {}
};

// A response with an error status (400 to 599).
class HttpStatusError : public HttpError {
public:
    HttpStatusError(long status, const std::string &reason, const std::string &url);
    long status() const { return m_status; }

private:
    long m_status;
};

} // namespace remote
