#pragma once
// A loopback HTTP server that sends, for each path, exactly the bytes a test
// wrote: odd status lines, Content-Lengths that lie, bodies that drip, bytes
// left over for the next answer on a kept-alive connection. What cpp-httplib
// refuses to send, or sends only correctly.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class RawServer {
public:
    struct Answer {
        std::string bytes;         // status line, header fields and body, as sent
        std::size_t dripBytes = 0; // when set: the bytes go this many at a time,
        int dripPauseMs = 0;       // with this pause before each piece
        bool close = false;        // the connection ends after the answer
        // Sent on the same connection just before the answer to its next
        // request, as a server that wrote more than it announced.
        std::string leftover;
    };

    RawServer();
    ~RawServer();
    RawServer(const RawServer &) = delete;
    RawServer &operator=(const RawServer &) = delete;

    std::string baseUrl() const;  // "http://127.0.0.1:PORT"
    // The answer for `path` (a trailing "/" does not count); others get 404.
    void setAnswer(const std::string &path, Answer answer);
    int requestsOf(const std::string &path) const;
    int connectionCount() const { return m_connections; }

    // "HTTP/1.1 {statusLine}", the header fields (each ending with CRLF) and
    // the body; a Content-Length of the body's size unless `headers` name one.
    static std::string response(const std::string &statusLine, const std::string &body,
                                const std::string &headers = "");
    // The same as an answer sent at once, on a connection that stays open.
    static Answer reply(const std::string &statusLine, const std::string &body, const std::string &headers = "");

private:
    void acceptLoop();
    void serve(int fd);
    bool pause(int ms);  // false when the server is going

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::string, Answer> m_answers;
    std::map<std::string, int> m_requests;
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
};

} // namespace testsupport
