#pragma once
// A forward proxy on 127.0.0.1 that asks who the client is, the way company
// proxies do: Basic, Digest, NTLM or Negotiate, one or several offered at
// once. It takes absolute-form requests (fetched from their server) and
// CONNECT (a tunnel to a loopback port), keeps connections alive, and
// remembers per connection whether a connection-based method has
// authenticated it. It records what every request carried.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class AuthProxy {
public:
    enum class Method { Basic, Digest, NTLM, Negotiate };

    // Offers `methods` in this order and accepts `user` with `password`
    // through any of them (no methods: every request is served). A Negotiate token is recorded and refused unless
    // the proxy has its Kerberos keys (acceptKerberos).
    AuthProxy(std::vector<Method> methods, std::string user, std::string password);
    ~AuthProxy();
    AuthProxy(const AuthProxy &) = delete;
    AuthProxy &operator=(const AuthProxy &) = delete;

    int port() const { return m_port; }
    std::string address() const;  // "127.0.0.1:PORT"
    // Requests whose target holds `part` are refused whatever they carry:
    // a proxy whose rules keep this user away from some places.
    void refuseTargetsWith(const std::string &part);
    // Negotiate tokens are checked with the service keys in `keytab`; a
    // Kerberos ticket of `user` (any realm) is accepted. False when this
    // build has no GSS-API to check them with.
    static bool canAcceptKerberos();
    void acceptKerberos(const std::string &keytab);
    // The client principals that Negotiate tokens proved, in order.
    std::vector<std::string> principals() const;

    struct Request {
        int connection = 0;         // numbered in the order of acceptance, from 1
        std::string method;         // "GET", "CONNECT"
        std::string target;         // as sent
        std::string authorization;  // the Proxy-Authorization field, or empty
        int status = 0;             // what the proxy answered (200 for a tunnel)
    };
    std::vector<Request> requests() const;
    int connectionCount() const { return m_connections; }
    // Handshakes begun: NTLM negotiate messages and first Negotiate tokens.
    int handshakeCount() const { return m_handshakes; }
    // Requests that carried credentials and were refused.
    int refusedCount() const { return m_refused; }

private:
    struct Connection;
    void acceptLoop();
    void serve(int fd, int number);
    bool authorised(Connection &c, const std::string &method, const std::string &authorization,
                    std::string &challenge);
    bool checkDigest(const std::string &method, const std::string &fields);
    bool checkNtlm(Connection &c, const std::string &token, std::string &challenge);
    bool checkNegotiate(Connection &c, const std::string &token);
    std::string challenges();

    std::vector<Method> m_methods;
    std::string m_user;
    std::string m_password;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_acceptor;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    std::vector<int> m_openSockets;
    std::vector<Request> m_requests;
    std::vector<std::string> m_nonces;
    std::vector<std::string> m_refusedParts;
    std::string m_keytab;
    std::vector<std::string> m_principals;
    std::atomic<int> m_connections{0};
    std::atomic<int> m_handshakes{0};
    std::atomic<int> m_refused{0};
};

} // namespace testsupport
