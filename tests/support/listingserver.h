#pragma once
// A local HTTP server for tests and benchmarks: serves an in-memory (or
// disk-backed) folder tree as listing pages and files, and can act as a
// forward proxy. Binds to 127.0.0.1 on a free port.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace testsupport {

// Size text as the listing pages write it: "1 KB", "1,5 KB".
std::string sizeText(std::uint64_t bytes);

// A certificate and its private key, in PEM.
struct TlsIdentity {
    std::string certificatePem;
    std::string keyPem;
};

class ListingServer {
public:
    ListingServer();
    // A server that speaks HTTPS only, with this certificate.
    explicit ListingServer(const TlsIdentity &identity);
    ~ListingServer();
    ListingServer(const ListingServer &) = delete;
    ListingServer &operator=(const ListingServer &) = delete;

    int port() const { return m_port; }
    std::string baseUrl() const;  // "http://127.0.0.1:PORT" ("https://..." with TLS)

    // Tree content. Paths begin with "/"; parents are created as needed.
    void addFolder(const std::string &path, const std::string &date = "2023/04/30 12:34");
    void addFile(const std::string &path, const std::string &content,
                 const std::string &date = "2023/04/30 12:34",
                 const std::optional<std::string> &lastModified = std::string("Sun, 30 Apr 2023 12:34:56 GMT"));
    // A file of `size` bytes whose content is generated on the fly (no memory).
    void addGeneratedFile(const std::string &path, std::uint64_t size,
                          const std::string &date = "2023/04/30 12:34");
    // Serves the folder tree below `root` on disk.
    void addDirectoryTree(const std::string &root);
    // A page served as it is for `path` (with its Content-Type).
    void setPage(const std::string &path, const std::string &body,
                 const std::string &contentType = "text/html; charset=utf-8");
    // A tree with no end below `path`: every folder there lists `width`
    // deeper folders ("d0", "d1", ...) and a file "f.txt" of one byte.
    void setEndless(const std::string &path, int width = 1);
    // An error status for `path`.
    void setStatus(const std::string &path, int status);
    // Sends only the first `bytes` of the file at `path`, then drops the connection.
    void setTruncated(const std::string &path, std::uint64_t bytes);

    // The next `count` requests of `path` are answered with `status` (and a
    // Retry-After of `retryAfter` when given); later ones are served.
    void failNext(const std::string &path, int status, int count,
                  const std::optional<std::string> &retryAfter = std::nullopt);
    // The next `count` requests of the file at `path` break off halfway
    // through the body; later ones are served whole.
    void cutNext(const std::string &path, int count);
    // Requests of `path` hang (a file after the first piece of its body)
    // until released or the server goes.
    void setStalled(const std::string &path, bool stalled);
    // Requests that hang at this moment.
    int stalledNow() const { return m_stalledNow; }
    // Sends the file or page at `path` with this Content-Encoding, unasked.
    void setContentEncoding(const std::string &path, const std::string &encoding);
    // How often `path` was requested.
    int requestsOf(const std::string &path) const;

    // Behaviour of every response.
    void setLatencyMs(int ms) { m_latencyMs = ms; }
    // A pause before each piece (up to 64 KiB) of a file body: slow transfers.
    void setChunkDelayMs(int ms) { m_chunkDelayMs = ms; }
    void setOmitContentLength(bool omit) { m_omitLength = omit; }
    void setListingSizeOverride(const std::string &path, const std::string &sizeText);
    // A pause before the first answer on each new connection: the cost of
    // opening a connection to a distant server.
    void setConnectLatencyMs(int ms) { m_connectLatencyMs = ms; }

    // Counters.
    int requestCount() const { return m_requests; }
    int connectionCount() const;
    // Connections that carried listing requests / file requests.
    int listingConnectionCount() const;
    int fileConnectionCount() const;
    int fileRequestCount() const { return m_fileRequests; }
    int listingRequestCount() const { return m_listingRequests; }
    std::vector<std::string> requestedTargets() const;  // as sent (still encoded)
    std::vector<std::string> requestedPaths() const;    // decoded
    void resetCounters();

private:
    struct Node;
    Node *nodeFor(const std::string &path, bool create);
    void handle(const void *req, void *res);
    std::string listingPage(const std::string &path, const Node &folder) const;

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::unique_ptr<Node> m_root;
    std::map<std::string, std::pair<std::string, std::string>> m_pages;
    std::map<std::string, int> m_statuses;
    std::map<std::string, std::uint64_t> m_truncated;
    std::map<std::string, std::string> m_sizeOverrides;
    struct Failing {
        int status = 0;
        int remaining = 0;
        std::optional<std::string> retryAfter;
    };
    std::map<std::string, Failing> m_failNext;
    std::map<std::string, int> m_cutNext;
    std::set<std::string> m_stalled;
    std::map<std::string, std::string> m_encodings;
    std::string m_endless;  // empty: none
    int m_endlessWidth = 1;
    std::shared_ptr<struct StallGate> m_gate;
    std::atomic<int> m_stalledNow{0};
    std::atomic<int> m_latencyMs{0};
    std::atomic<int> m_chunkDelayMs{0};
    std::atomic<bool> m_omitLength{false};
    std::atomic<int> m_requests{0};
    std::atomic<int> m_fileRequests{0};
    std::atomic<int> m_listingRequests{0};
    std::set<int> m_clientPorts;
    std::set<int> m_listingPorts;
    std::set<int> m_filePorts;
    std::vector<std::string> m_targets;
    std::vector<std::string> m_paths;
    std::atomic<int> m_connectLatencyMs{0};
    std::set<int> m_seenPorts;  // never reset: tells a new connection from a reused one
    bool m_tls = false;
    void start();
};

// A forward proxy on 127.0.0.1: takes absolute-form requests, fetches them
// from their server and records the URLs it was asked for.
class ForwardProxy {
public:
    ForwardProxy();
    ~ForwardProxy();
    int port() const { return m_port; }
    std::string address() const;  // "127.0.0.1:PORT"
    std::vector<std::string> requestedUrls() const;
    // From now on, requests without these credentials (Basic) get 407.
    void requireCredentials(const std::string &user, const std::string &password);
    // Requests refused for want of the right credentials.
    int refusedCount() const { return m_refused; }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_urls;
    std::optional<std::string> m_authorization;  // the expected Proxy-Authorization
    std::atomic<int> m_refused{0};
};

} // namespace testsupport
