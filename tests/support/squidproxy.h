#pragma once
// Debian's squid as a forward proxy on 127.0.0.1, started by the test with a
// configuration of its own in a temporary folder: open, or asking for a user
// through Basic (basic_ncsa_auth) or Digest (digest_file_auth), with rules
// that refuse tunnels or some paths. What it answered is read from its
// access log.
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class SquidProxy {
public:
    enum class Auth { Open, Basic, Digest };
    struct Config {
        Auth auth = Auth::Open;
        std::string user = "alice";
        std::string password = "s3cret";
        bool denyConnect = false;        // CONNECT is refused (403)
        std::string deniedPathPrefix;    // requests for paths beginning so get 403
        // Uses of a Digest nonce before squid gives out a new one (each
        // change a 407 with stale=true); squid's own default is 50.
        int digestNonceMaxCount = 1000000;
    };

    // Whether squid and its sign-in helpers are installed.
    static bool available();

    // Starts squid and waits until it takes connections (throws when it
    // does not come up).
    explicit SquidProxy(Config config);
    SquidProxy() : SquidProxy(Config{}) {}
    ~SquidProxy();
    SquidProxy(const SquidProxy &) = delete;
    SquidProxy &operator=(const SquidProxy &) = delete;

    int port() const { return m_port; }
    std::string address() const;  // "127.0.0.1:PORT"
    // "http://user:password@127.0.0.1:PORT" (or without the credentials)
    std::string url(bool withCredentials = true) const;

    struct Entry {
        std::string code;    // "TCP_DENIED", "TCP_MISS", "TCP_TUNNEL", ...
        int status = 0;      // 407, 200, ...
        std::string method;  // "GET", "CONNECT"
        std::string target;
    };
    // The access log's entries for requests so far.
    std::vector<Entry> log() const;
    // Entries with this status, after waiting (up to a deadline) until the
    // log holds at least `atLeast` entries: squid writes an entry once the
    // answer has gone out.
    int countStatus(int status, std::size_t atLeast = 0) const;
    std::string cacheLog() const;

private:
    bool start();
    void stop();

    Config m_config;
    std::string m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
};

// A loopback port whose listening socket's queue is full: the kernel drops
// connection attempts there without an answer, as a firewall drops them for
// a proxy that is down behind it, so a client waits for its connect time-out.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort &) = delete;
    SilentPort &operator=(const SilentPort &) = delete;
    int port() const { return m_port; }
    std::string address() const;

private:
    int m_listen = -1;
    std::vector<int> m_fillers;
    int m_port = 0;
};

} // namespace testsupport
