/*
 * Accepts loopback connections on one thread and gives each a worker thread, which reads request
 * heads in turn, judges the credentials and answers with a 407, a fetched response or a tunnel.
 * The state of a connection-based handshake lives in the worker's own Connection, while the
 * request log, the nonces and the socket list are shared under m_mutex. Descriptors that were
 * registered stay open until the destructor, which stops the acceptor, shuts the sockets down to
 * wake the workers, joins them and closes last.
 */
#include "authproxy.h"

#include "credentialcheck.h"
#include "loopback.h"
#include "scopedenv.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

using namespace credentials;

const char REALM[] = "kestrune";

std::string lower(std::string s)
{
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char for bytes above 127.
    for (char &c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    const auto e = s.find_last_not_of(" \t\r\n");
    // Text of blanks alone has no first character to keep, and substr(npos) would throw. Otherwise
    // " abc " gives b = 1 and e = 3, so three characters are kept.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool sendAll(int fd, const std::string &data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, so the loop goes on from `sent`. MSG_NOSIGNAL turns
        // a closed peer into an error return; SIGPIPE would end the whole test program.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

// Reads up to the end of a request head; what came after it stays in `buffer`.
bool readHead(int fd, std::string &buffer, std::string &head)
{
    for (;;) {
        // Searched before receiving, because the bytes left from the last call may already hold a
        // whole head, and recv would then wait for a client that is itself waiting.
        const auto end = buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            head = buffer.substr(0, end);
            buffer.erase(0, end + 4);
            return true;
        }
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, size_t(n));
    }
}

std::string response(int status, const std::string &reason, const std::vector<std::string> &fields,
                     const std::string &body)
{
    std::string r = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto &f : fields)
        r += f + "\r\n";
    // The connection stays open after a reply, so the client needs the length to tell where the
    // body ends.
    return r + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Copies bytes both ways until one side closes.
void relay(int a, int b)
{
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    char buf[16384];
    for (;;) {
        if (::poll(fds, 2, -1) < 0)
            return;
        for (int i = 0; i < 2; ++i) {
            // A hang-up or an error goes through recv as well: data still queued is passed on
            // first, then recv returns 0 or -1 and the tunnel ends in both directions.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
            if (n <= 0 || !sendAll(fds[1 - i].fd, std::string(buf, size_t(n))))
                return;
        }
    }
}

// "127.0.0.1:PORT" or "localhost:PORT": the port; 0 for any other host, so
// that the proxy never reaches beyond this machine.
int loopbackPort(const std::string &hostPort)
{
    const auto colon = hostPort.rfind(':');
    if (colon == std::string::npos)
        return 0;
    const std::string host = hostPort.substr(0, colon);
    if (host != "127.0.0.1" && host != "localhost")
        return 0;
    // atoi gives 0 when no number follows the colon, which the callers treat like a foreign host.
    return std::atoi(hostPort.c_str() + colon + 1);
}

} // namespace

// Lives on the stack of serve and is touched by that one worker, so it needs no lock.
struct AuthProxy::Connection {
    bool authenticated = false;  // by a connection-based method
    // Keeps later Negotiate tokens on the same connection from being counted as new handshakes.
    bool negotiateSeen = false;
    std::string ntlmNonce;       // set while an NTLM handshake is under way
};

AuthProxy::AuthProxy(std::vector<Method> methods, std::string user, std::string password)
    : m_methods(std::move(methods)), m_user(std::move(user)), m_password(std::move(password))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // sin_port stays 0, so the kernel picks a free port at bind and getsockname reads it back for
    // m_port.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
    m_port = ntohs(a.sin_port);
    ::listen(m_listen, 64);
    // Started in the body, not in the initialiser list: m_acceptor is declared before m_mutex and
    // m_workers, which the loop uses and which must be constructed by then.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

AuthProxy::~AuthProxy()
{
    // Set before the shutdown wakes accept, so that the loop ends even if a client got in at that
    // moment.
    m_stopping = true;
    ::shutdown(m_listen, SHUT_RDWR);
    // Once the acceptor has ended, m_workers no longer changes and can be walked without the lock.
    m_acceptor.join();
    ::close(m_listen);
    {
        // Wakes workers blocked in recv or poll. The lock must be gone before the joins, since a
        // worker may still need it to record its last request.
        std::lock_guard<std::mutex> g(m_mutex);
        for (int fd : m_openSockets)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto &t : m_workers)
        t.join();
    // Closed only after the joins, when no worker can use the numbers any more; tunnel sockets are
    // in this list too.
    for (int fd : m_openSockets)
        ::close(fd);
}

std::string AuthProxy::address() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

void AuthProxy::refuseTargetsWith(const std::string &part)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_refusedParts.push_back(part);
}

bool AuthProxy::canAcceptKerberos()
{
    return canCheckKerberos();
}

void AuthProxy::acceptKerberos(const std::string &keytab)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_keytab = keytab;
}

std::vector<std::string> AuthProxy::principals() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_principals;
}

bool AuthProxy::checkNegotiate(Connection &c, const std::string &token)
{
    std::string keytab;
    {
        // Copied so that the token check runs without the lock, which is taken again below;
        // std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> g(m_mutex);
        keytab = m_keytab;
    }
    const std::string who = keytab.empty() ? std::string() : kerberosPrincipal(token, keytab);
    // rfind from position 0 tests the start alone: for user "alice", "alice@REALM" passes in
    // whatever realm, while "alice2@REALM" and an empty principal fail.
    if (who.rfind(m_user + "@", 0) != 0)
        return false;
    std::lock_guard<std::mutex> g(m_mutex);
    m_principals.push_back(who);
    c.authenticated = true;
    return true;
}

std::vector<AuthProxy::Request> AuthProxy::requests() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_requests;
}

void AuthProxy::acceptLoop()
{
    for (;;) {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0 || m_stopping) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        // Held over both additions, so the socket is on the destructor's list together with its
        // worker. The count is raised first, so the first connection is number 1.
        std::lock_guard<std::mutex> g(m_mutex);
        m_openSockets.push_back(fd);
        m_workers.emplace_back([this, fd, number = ++m_connections] { serve(fd, number); });
    }
}

// Gives one challenge per line, which serve splits into separate fields. Call it without m_mutex
// held, because the Digest case locks it.
std::string AuthProxy::challenges()
{
    std::string out;
    for (Method m : m_methods) {
        std::string c;
        switch (m) {
        case Method::Basic: c = std::string("Basic realm=\"") + REALM + "\""; break;
        case Method::Digest: {
            // Each call issues a fresh nonce, and the earlier ones stay valid, so a client may go
            // on using the one it has.
            const std::string nonce = hex(randomBytes(16));
            std::lock_guard<std::mutex> g(m_mutex);
            m_nonces.push_back(nonce);
            c = std::string("Digest realm=\"") + REALM + "\", qop=\"auth\", nonce=\"" + nonce + "\", algorithm=MD5";
            break;
        }
        case Method::NTLM: c = "NTLM"; break;
        case Method::Negotiate: c = "Negotiate"; break;
        }
        out += (out.empty() ? "" : "\n") + c;
    }
    return out;
}

bool AuthProxy::checkDigest(const std::string &method, const std::string &fields)
{
    const auto p = authParams(fields);
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // A nonce that no challenge of this proxy issued is refused before the response itself is
        // checked.
        const auto nonce = p.find("nonce");
        if (nonce == p.end() || std::find(m_nonces.begin(), m_nonces.end(), nonce->second) == m_nonces.end())
            return false;
    }
    return digestMatches(method, p, REALM, m_user, m_password);
}

// Returns false with `challenge` filled after a type 1 message, which means the handshake goes on;
// false with it untouched is a refusal.
bool AuthProxy::checkNtlm(Connection &c, const std::string &token, std::string &challenge)
{
    const std::string msg = unbase64(token);
    const unsigned type = ntlmMessageType(msg);
    if (type == 1) {
        ++m_handshakes;
        c.ntlmNonce = randomBytes(8);
        challenge = "NTLM " + base64(ntlmChallenge(c.ntlmNonce));
        return false;
    }
    const std::string nonce = c.ntlmNonce;
    // Cleared whatever the outcome, so one challenge serves one answer at most.
    c.ntlmNonce.clear();
    if (type != 3 || !ntlmMatches(msg, nonce, m_user, m_password))
        return false;
    c.authenticated = true;
    return true;
}

bool AuthProxy::authorised(Connection &c, const std::string &method, const std::string &authorization,
                           std::string &challenge)
{
    if (m_methods.empty())
        return true;  // a proxy that asks nobody
    if (authorization.empty()) {
        // Only NTLM and Negotiate set this flag; Basic and Digest clients must send their field
        // with every request.
        if (c.authenticated)
            return true;
        challenge = challenges();
        return false;
    }
    const auto sp = authorization.find(' ');
    const std::string scheme = lower(authorization.substr(0, sp));
    const std::string token = sp == std::string::npos ? std::string() : trim(authorization.substr(sp + 1));
    const auto offers = [this](Method m) { return std::find(m_methods.begin(), m_methods.end(), m) != m_methods.end(); };
    // Stays false for an unknown scheme or one that is not offered, so such a request ends as a
    // counted refusal.
    bool ok = false;
    if (scheme == "basic" && offers(Method::Basic)) {
        ok = token == base64(m_user + ":" + m_password);
    } else if (scheme == "digest" && offers(Method::Digest)) {
        ok = checkDigest(method, token);
    } else if (scheme == "ntlm" && offers(Method::NTLM)) {
        ok = checkNtlm(c, token, challenge);
        if (!ok && !challenge.empty())
            return false;  // the handshake goes on
    } else if (scheme == "negotiate" && offers(Method::Negotiate)) {
        if (!c.negotiateSeen)
            ++m_handshakes;
        c.negotiateSeen = true;
        ok = checkNegotiate(c, token);
    }
    if (!ok) {
        ++m_refused;
        challenge = challenges();
    }
    return ok;
}

void AuthProxy::serve(int fd, int number)
{
    Connection c;
    std::string buffer, head;
    while (!m_stopping && readHead(fd, buffer, head)) {
        std::vector<std::string> lines;
        // An empty head still yields one empty line, so lines.front() below is valid. The last
        // line has no CRLF, and min turns npos into the end of the head.
        for (size_t start = 0; start <= head.size();) {
            const size_t end = std::min(head.find("\r\n", start), head.size());
            lines.push_back(head.substr(start, end - start));
            start = end + 2;
        }
        Request r;
        r.connection = number;
        std::istringstream first(lines.front());
        first >> r.method >> r.target;
        for (size_t i = 1; i < lines.size(); ++i) {
            const auto colon = lines[i].find(':');
            if (colon != std::string::npos && lower(lines[i].substr(0, colon)) == "proxy-authorization")
                r.authorization = trim(lines[i].substr(colon + 1));
        }
        std::string challenge;
        bool ok = authorised(c, r.method, r.authorization, challenge);
        if (ok) {
            std::lock_guard<std::mutex> g(m_mutex);
            for (const auto &part : m_refusedParts)
                ok = ok && r.target.find(part) == std::string::npos;
        }
        // Needed when a refused part turned down a request whose credentials passed: authorised
        // left no challenge then, and m_refused does not count this case.
        if (!ok && challenge.empty())
            challenge = challenges();
        r.status = ok ? 200 : 407;
        std::string reply;
        int upstream = -1;
        if (!ok) {
            std::vector<std::string> fields;
            for (size_t start = 0; start <= challenge.size();) {
                const size_t end = std::min(challenge.find('\n', start), challenge.size());
                fields.push_back("Proxy-Authenticate: " + challenge.substr(start, end - start));
                start = end + 1;
            }
            fields.push_back("Content-Type: text/html");
            reply = response(407, "Proxy Authentication Required", fields,
                             "<html><body>Proxy authentication required</body></html>");
        } else if (r.method == "CONNECT") {
            const int port = loopbackPort(r.target);
            upstream = port ? connectLoopback(port) : -1;
            r.status = upstream >= 0 ? 200 : 502;
            // Carries no Content-Length, as what follows the blank line belongs to the tunnel.
            reply = upstream >= 0 ? "HTTP/1.1 200 Connection established\r\n\r\n"
                                  : response(502, "Bad Gateway", {}, "");
        } else {
            // Absolute form: http://host:port/path
            const auto hostStart = r.target.find("://");
            const auto pathStart = hostStart == std::string::npos ? hostStart : r.target.find('/', hostStart + 3);
            const int port = hostStart == std::string::npos
                ? 0 : loopbackPort(r.target.substr(hostStart + 3, pathStart - hostStart - 3));
            std::unique_ptr<httplib::Response> got;
            if (port) {
                httplib::Client cli("127.0.0.1", port);
                if (auto res = cli.Get(pathStart == std::string::npos ? "/" : r.target.substr(pathStart)))
                    got = std::make_unique<httplib::Response>(res.value());
            }
            // Empty for a foreign host as well as for a failed fetch; both become a 502.
            if (got) {
                r.status = got->status;
                std::vector<std::string> fields;
                for (const char *name : {"Content-Type", "Last-Modified"})
                    if (got->has_header(name))
                        fields.push_back(std::string(name) + ": " + got->get_header_value(name));
                reply = response(got->status, got->reason.empty() ? "Status" : got->reason, fields, got->body);
            } else {
                r.status = 502;
                reply = response(502, "Bad Gateway", {}, "");
            }
        }
        {
            // Recorded before the reply goes out, so a test that has its answer finds the request
            // in requests(). The tunnel socket is registered here for the destructor to shut down.
            std::lock_guard<std::mutex> g(m_mutex);
            m_requests.push_back(r);
            if (upstream >= 0)
                m_openSockets.push_back(upstream);
        }
        if (!sendAll(fd, reply))
            break;
        if (upstream >= 0) {
            relay(fd, upstream);
            ::shutdown(upstream, SHUT_RDWR);
            break;
        }
    }
    // The sockets are closed when the proxy goes, so that no descriptor is
    // reused while the destructor may still shut it down.
    ::shutdown(fd, SHUT_RDWR);
}

} // namespace testsupport
