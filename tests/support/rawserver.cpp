/*
 * Answers HTTP requests with prepared bytes over plain sockets, without checking that they form a
 * valid response. One thread accepts connections and gives each a worker, which reads a request
 * head, looks up its path and sends the bytes, whole or in pieces. A mutex guards the answers, the
 * request counts and the list of workers. Waits for input poll in steps of 50 ms and drip pauses
 * wait on a condition variable, so both notice the stop flag that the destructor sets before it
 * joins the threads.
 */
#include "rawserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {

namespace {

// Setting, counting and serving all pass through here, so they agree on one key: "/a/b/?x=1"
// becomes "/a/b", while "/" stays as it is.
std::string keyOf(std::string path)
{
    const auto query = path.find('?');
    if (query != std::string::npos)
        path.resize(query);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Waits until `fd` is readable; false when the server is going or the wait
// ended otherwise.
bool readable(int fd, const std::atomic<bool> &stopping)
{
    while (!stopping) {
        pollfd p{fd, POLLIN, 0};
        // A timeout gives 0 and goes round again, which is when the stop flag is looked at.
        const int n = ::poll(&p, 1, 50);
        if (n > 0)
            return true;
        if (n < 0)
            return false;
    }
    return false;
}

bool sendAll(int fd, const char *data, std::size_t n)
{
    while (n > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error return; otherwise SIGPIPE could end the test process.
        const ssize_t sent = ::send(fd, data, n, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        n -= std::size_t(sent);
    }
    return true;
}

} // namespace

RawServer::RawServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(m_listener, 64) != 0)
        throw std::runtime_error("RawServer: can not listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

RawServer::~RawServer()
{
    m_stopping = true;
    m_wake.notify_all();
    // The acceptor goes first because it adds to m_workers; once it has ended, the list can be
    // walked without the lock.
    m_acceptor.join();
    for (auto &t : m_workers)
        t.join();
    ::close(m_listener);
}

std::string RawServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void RawServer::setAnswer(const std::string &path, Answer answer)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_answers[keyOf(path)] = std::move(answer);
}

int RawServer::requestsOf(const std::string &path) const
{
    std::lock_guard<std::mutex> g(m_mutex);
    const auto it = m_requests.find(keyOf(path));
    return it == m_requests.end() ? 0 : it->second;
}

std::string RawServer::response(const std::string &statusLine, const std::string &body, const std::string &headers)
{
    std::string out = "HTTP/1.1 " + statusLine + "\r\n" + headers;
    // A length given by the caller stays even when it differs from the body's size. The search is
    // case-sensitive.
    if (headers.find("Content-Length:") == std::string::npos)
        out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return out + "\r\n" + body;
}

RawServer::Answer RawServer::reply(const std::string &statusLine, const std::string &body,
                                   const std::string &headers)
{
    Answer a;
    a.bytes = response(statusLine, body, headers);
    return a;
}

void RawServer::acceptLoop()
{
    while (readable(m_listener, m_stopping)) {
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++m_connections;
        std::lock_guard<std::mutex> g(m_mutex);
        m_workers.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

bool RawServer::pause(int ms)
{
    std::unique_lock<std::mutex> g(m_mutex);
    // wait_for returns the predicate's value, true when stopping, hence the negation. The mutex is
    // released during the wait, so other connections go on.
    return !m_wake.wait_for(g, std::chrono::milliseconds(ms), [this] { return m_stopping.load(); });
}

void RawServer::serve(int fd)
{
    std::string pending;
    std::string leftover;
    for (;;) {
        // One request: its head up to the blank line (GETs carry no body).
        std::size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
            if (!readable(fd, m_stopping))
                return;
            char buf[4096];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                return;
            pending.append(buf, std::size_t(n));
        }
        const std::string head = pending.substr(0, end);
        // Bytes after the blank line stay in `pending`: they may begin the client's next request.
        pending.erase(0, end + 4);
        const auto sp1 = head.find(' ');
        const auto sp2 = head.find(' ', sp1 + 1);
        // "GET /a/?q HTTP/1.1" has its spaces at 3 and 9, which gives "/a/?q" and the key "/a".
        const std::string key = keyOf(sp1 == std::string::npos ? "" : head.substr(sp1 + 1, sp2 - sp1 - 1));

        Answer answer;
        {
            // The answer is copied under the lock, so a slow send does not hold up other threads
            // and a later setAnswer() does not change it midway. The request is counted before
            // anything is sent, so a client that has its answer finds it counted.
            std::lock_guard<std::mutex> g(m_mutex);
            ++m_requests[key];
            const auto it = m_answers.find(key);
            answer = it != m_answers.end() ? it->second : reply("404 Not Found", "no such path");
        }
        const std::string bytes = leftover + answer.bytes;
        leftover = answer.leftover;
        // Ten bytes with a drip of 4 go out as 4, 4 and 2. With no bytes at all the step is 0, but
        // the loop is not entered.
        const std::size_t step = answer.dripBytes ? answer.dripBytes : bytes.size();
        for (std::size_t pos = 0; pos < bytes.size(); pos += step) {
            if (answer.dripBytes && !pause(answer.dripPauseMs))
                return;
            if (!sendAll(fd, bytes.data() + pos, std::min(step, bytes.size() - pos)))
                return;
        }
        if (answer.close)
            return;
    }
}

} // namespace testsupport
