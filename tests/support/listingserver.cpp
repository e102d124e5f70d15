/*
 * Serves an in-memory tree of folders and files over HTTP or HTTPS on loopback, as HTML index
 * pages and file bodies, with faults that a test switches on by path. Test threads and the
 * library's workers share the tree, the fault tables and the request records under m_mutex. A
 * request is recorded, delayed, matched against the faults and then looked up in the tree; file
 * bodies are produced piece by piece after the lock is released. A gate holds stalled or slow
 * answers and frees them at shutdown. A second server acts as a forward proxy that records the
 * URLs and can demand credentials.
 */
#include "listingserver.h"

#include "loopback.h"
#include "scopedenv.h"

#include "net/clientpool.h"
#include "net/http.h"
#include "remote/sizetext.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>

namespace fs = std::filesystem;

namespace testsupport {

// Holds stalled requests until they are released or the server goes, and
// ends the pauses of slow answers when it goes.
struct StallGate {
    std::mutex m;
    std::condition_variable cv;
    bool closing = false;

    // Waits while `stillStalled` says so; false when the server is going.
    template <typename Pred>
    bool wait(Pred stillStalled)
    {
        // The 20 ms timeout is what notices the end of a stall, since setStalled() notifies
        // nobody. The predicate given by handle() locks m_mutex, so a caller must not hold that
        // mutex here.
        std::unique_lock<std::mutex> g(m);
        while (!closing && stillStalled())
            cv.wait_for(g, std::chrono::milliseconds(20));
        return !closing;
    }
    // Sleeps for `d`, or less when the server goes: false then.
    bool pause(std::chrono::milliseconds d)
    {
        std::unique_lock<std::mutex> g(m);
        // The inner wait returns true when the server is closing, hence the negation.
        return !cv.wait_for(g, d, [this] { return closing; });
    }
    void release()
    {
        {
            // Changing the flag under the mutex keeps a waiter from missing the notification
            // between its check and its sleep.
            std::lock_guard<std::mutex> g(m);
            closing = true;
        }
        cv.notify_all();
    }
};

// A folder or a file of the tree. A file's bytes come from one of three sources, and size() asks
// them in this order: a generated size, a file on disk, the stored content. A new node is a folder
// until a caller says otherwise.
struct ListingServer::Node {
    bool folder = true;
    std::string date;
    std::string content;
    std::optional<std::string> lastModified;
    std::optional<std::uint64_t> generatedSize;
    std::string diskPath;
    std::uint64_t diskSize = 0;
    std::vector<std::pair<std::string, std::unique_ptr<Node>>> children;  // listing order

    Node *child(const std::string &name)
    {
        for (auto &[n, c] : children)
            if (n == name)
                return c.get();
        return nullptr;
    }
    std::uint64_t size() const
    {
        if (generatedSize)
            return *generatedSize;
        if (!diskPath.empty())
            return diskSize;
        return content.size();
    }
};

namespace {

// Splits a decoded path into its names; empty segments ("//") are skipped
// as a real server does.
std::vector<std::string> segments(const std::string &path)
{
    std::vector<std::string> out;
    size_t start = 0;
    // The bound is inclusive, and the final step puts start beyond the size, which ends the loop.
    // "/a//b/" gives "a" and "b": the empty pieces before, between and after them fail the length
    // check.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Gives the common key of the fault and page tables, so that a setter and a request agree: "a/b",
// "/a//b" and "/a/b/" all become "/a/b", and an empty path becomes "/".
std::string normalise(const std::string &path)
{
    std::string out;
    for (const auto &s : segments(path))
        out += "/" + s;
    return out.empty() ? "/" : out;
}

std::string escapeHtml(const std::string &s)
{
    std::string o;
    for (char c : s) {
        switch (c) {
        case '&': o += "&amp;"; break;
        case '<': o += "&lt;"; break;
        case '>': o += "&gt;"; break;
        case '"': o += "&quot;"; break;
        default: o += c;
        }
    }
    return o;
}

std::string encodeName(const std::string &name)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string o;
    // Unsigned bytes keep the shift and the table index in range for UTF-8 names: the byte 0xC3
    // becomes "%C3", and a space becomes "%20".
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            o += char(c);
        } else {
            o += '%';
            o += HEX[c >> 4];
            o += HEX[c & 15];
        }
    }
    return o;
}

// Binds to a free loopback port. The library listens with a backlog of 5,
// so a burst of ten connects would lose SYNs and stall for a second; the
// backlog is raised on the same socket.
int bindLoopback(httplib::Server &s)
{
    // Shared, because the library keeps the callback after this function has returned.
    auto fd = std::make_shared<int>(-1);
    s.set_socket_options([fd](socket_t sock) {
        *fd = int(sock);
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    const int port = s.bind_to_any_port("127.0.0.1");
    if (*fd >= 0)
        ::listen(*fd, 256);
    return port;
}

void waitUntilRunning(const httplib::Server &s)
{
    // Polls for about one second at most (500 times 2 ms), then returns whether or not the server
    // runs.
    for (int i = 0; i < 500 && !s.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

// Depends on the offset alone, so a piece can start anywhere and still match the whole file:
// offset 27 is 'b' however the body is divided.
char generatedByte(std::uint64_t offset)
{
    return static_cast<char>('a' + offset % 26);
}

} // namespace

int closedPort()
{
    // Bound and never listening: a connection to it is refused, and while
    // the socket is held (to the end of the test program) no server of
    // another test can be given the port, as it could one just closed.
    int port = 0;
    boundLoopbackSocket(port);
    return port;
}

// The program's own rule: its table of literal texts (SizeText) keeps it
// honest, and the pages then agree with it byte for byte.
std::string sizeText(std::uint64_t bytes)
{
    return remote::sizeText(bytes);
}

ListingServer::ListingServer()
    : m_server(std::make_unique<httplib::Server>()), m_root(std::make_unique<Node>()), m_gate(std::make_shared<StallGate>())
{
    start();
}

ListingServer::ListingServer(const TlsIdentity &identity)
    : m_root(std::make_unique<Node>()), m_gate(std::make_shared<StallGate>()), m_tls(true)
{
    BIO *certBio = BIO_new_mem_buf(identity.certificatePem.data(), int(identity.certificatePem.size()));
    BIO *keyBio = BIO_new_mem_buf(identity.keyPem.data(), int(identity.keyPem.size()));
    X509 *cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
    EVP_PKEY *key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    m_server = std::make_unique<httplib::SSLServer>(cert, key);
    // The server's TLS context holds its own references to the certificate and the key, so these
    // can be dropped.
    X509_free(cert);
    EVP_PKEY_free(key);
    BIO_free(certBio);
    BIO_free(keyBio);
    start();
}

void ListingServer::start()
{
    // Tests start their server on the main thread before any request.
    remote::initNetwork();
    // A worker stays with its connection while that is open, so the pool's size limits how many
    // connections, stalled ones included, are served at once.
    m_server->new_task_queue = [] { return new httplib::ThreadPool(48); };
    // A loaded machine (sanitized builds, two test programs at once) may
    // take seconds over a TLS handshake; the library's 5 s closed such
    // connections under the client.
    m_server->set_read_timeout(30, 0);
    m_server->set_write_timeout(30, 0);
    m_server->set_keep_alive_max_count(100000);
    // Headers and body go out in separate writes; without this, delayed
    // ACKs add about 40 ms to every response.
    m_server->set_tcp_nodelay(true);
    // An idle keep-alive connection is polled; without a pause between
    // polls every idle connection spins a core.
    m_server->set_idle_interval(0, 1000);
    m_server->set_keep_alive_timeout(1);
    m_server->set_idle_interval(0, 1000);
    m_server->Get(".*", [this](const httplib::Request &req, httplib::Response &res) { handle(&req, &res); });
    // Binding before the thread starts makes the port known to baseUrl() as soon as the
    // constructor returns.
    m_port = bindLoopback(*m_server);
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    waitUntilRunning(*m_server);
}

ListingServer::~ListingServer()
{
    // Comes first, since handlers that wait in the gate would otherwise keep their workers busy
    // while the server stops.
    m_gate->release();
    // A worker of the library holds a kept-alive connection until the
    // client closes it or the keep-alive runs out: the program's idle ones
    // are closed first, so that the server stops at once.
    remote::closeIdleConnections();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::string ListingServer::baseUrl() const
{
    return (m_tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_port);
}

// Walks down from the root name by name; the caller holds m_mutex. With `create`, missing names
// are added as folders on the way, so "/a/b/c.txt" also makes "/a" and "/a/b". Without it, an
// unknown name gives null. An empty path is the root.
ListingServer::Node *ListingServer::nodeFor(const std::string &path, bool create)
{
    Node *n = m_root.get();
    for (const auto &s : segments(path)) {
        Node *c = n->child(s);
        if (!c) {
            if (!create)
                return nullptr;
            auto fresh = std::make_unique<Node>();
            // Stays in force for folders made only on the way to a deeper path and for the entries
            // of addDirectoryTree(), which sets no date.
            fresh->date = "2023/04/30 12:34";
            c = fresh.get();
            n->children.emplace_back(s, std::move(fresh));
        }
        n = c;
    }
    return n;
}

void ListingServer::addFolder(const std::string &path, const std::string &date)
{
    std::lock_guard<std::mutex> g(m_mutex);
    Node *n = nodeFor(path, true);
    n->folder = true;
    n->date = date;
}

void ListingServer::addFile(const std::string &path, const std::string &content, const std::string &date,
                            const std::optional<std::string> &lastModified)
{
    std::lock_guard<std::mutex> g(m_mutex);
    Node *n = nodeFor(path, true);
    n->folder = false;
    n->content = content;
    n->date = date;
    n->lastModified = lastModified;
}

void ListingServer::addGeneratedFile(const std::string &path, std::uint64_t size, const std::string &date)
{
    std::lock_guard<std::mutex> g(m_mutex);
    Node *n = nodeFor(path, true);
    n->folder = false;
    // Only the number is stored; the bytes are computed as they are sent, so a file of many
    // gigabytes takes no memory.
    n->generatedSize = size;
    n->date = date;
    n->lastModified = "Sun, 30 Apr 2023 12:34:56 GMT";
}

void ListingServer::addDirectoryTree(const std::string &root)
{
    std::vector<fs::path> entries;
    for (const auto &e : fs::recursive_directory_iterator(root))
        entries.push_back(e.path());
    // Directory iteration has no defined order; sorting gives the listings a fixed one.
    std::sort(entries.begin(), entries.end());
    std::lock_guard<std::mutex> g(m_mutex);
    for (const auto &p : entries) {
        const std::string rel = "/" + fs::relative(p, root).generic_string();
        Node *n = nodeFor(rel, true);
        n->folder = fs::is_directory(p);
        if (!n->folder) {
            // The content stays on disk and is read for each piece sent. The size is noted now and
            // later announced as the body's length, so the file has to stay unchanged while it is
            // served.
            n->diskPath = p.string();
            n->diskSize = fs::file_size(p);
            n->lastModified = "Sun, 30 Apr 2023 12:34:56 GMT";
        }
    }
}

void ListingServer::setPage(const std::string &path, const std::string &body, const std::string &contentType)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_pages[normalise(path)] = {body, contentType};
}

void ListingServer::setEndless(const std::string &path, int width)
{
    std::lock_guard<std::mutex> g(m_mutex);
    // There is one endless tree at a time; a later call replaces it.
    m_endless = normalise(path);
    m_endlessWidth = width;
}

void ListingServer::setStatus(const std::string &path, int status)
{
    std::lock_guard<std::mutex> g(m_mutex);
    // Applies to each later request of the path, unlike failNext(), which runs out.
    m_statuses[normalise(path)] = status;
}

void ListingServer::setTruncated(const std::string &path, std::uint64_t bytes)
{
    std::lock_guard<std::mutex> g(m_mutex);
    // The response still announces the full size; the connection is dropped once this many bytes
    // of the body have gone out.
    m_truncated[normalise(path)] = bytes;
}

void ListingServer::setListingSizeOverride(const std::string &path, const std::string &text)
{
    std::lock_guard<std::mutex> g(m_mutex);
    // Changes only the text in the parent's listing; the file itself is still served with its real
    // size.
    m_sizeOverrides[normalise(path)] = text;
}

void ListingServer::failNext(const std::string &path, int status, int count,
                             const std::optional<std::string> &retryAfter)
{
    std::lock_guard<std::mutex> g(m_mutex);
    // Replaces what was left of an earlier call. With a count of 2, the next two requests get the
    // status and the third is answered normally.
    m_failNext[normalise(path)] = Failing{status, count, retryAfter};
}

void ListingServer::cutNext(const std::string &path, int count)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_cutNext[normalise(path)] = count;
}

void ListingServer::setStalled(const std::string &path, bool stalled)
{
    std::lock_guard<std::mutex> g(m_mutex);
    // Erasing the path is enough to free its waiting requests: they look it up again within about
    // 20 ms.
    if (stalled)
        m_stalled.insert(normalise(path));
    else
        m_stalled.erase(normalise(path));
}

void ListingServer::setContentEncoding(const std::string &path, const std::string &encoding)
{
    std::lock_guard<std::mutex> g(m_mutex);
    // Only the header comes from here. The body goes out as it was stored, so a test that wants it
    // to match stores bytes already encoded.
    m_encodings[normalise(path)] = encoding;
}

int ListingServer::requestsOf(const std::string &path) const
{
    std::lock_guard<std::mutex> g(m_mutex);
    const std::string want = normalise(path);
    // The paths are recorded as they arrived, so both sides are normalised: a request for "/a/"
    // counts for "/a". Requests answered with an error count too.
    return int(std::count_if(m_paths.begin(), m_paths.end(), [&](const std::string &p) { return normalise(p) == want; }));
}

int ListingServer::listingConnectionCount() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    // A client port stands for a connection, so several requests over one kept-alive connection
    // count once.
    return int(m_listingPorts.size());
}

int ListingServer::fileConnectionCount() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return int(m_filePorts.size());
}

int ListingServer::connectionCount() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return int(m_clientPorts.size());
}

std::vector<std::string> ListingServer::requestedTargets() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    // Targets are as the client sent them, with escapes and query; requestedPaths() gives the
    // decoded paths.
    return m_targets;
}

std::vector<std::string> ListingServer::requestedPaths() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_paths;
}

void ListingServer::resetCounters()
{
    std::lock_guard<std::mutex> g(m_mutex);
    // m_seenPorts is left as it is, so connections that are already open do not pay the connect
    // latency again.
    m_requests = 0;
    m_fileRequests = 0;
    m_listingRequests = 0;
    m_clientPorts.clear();
    m_listingPorts.clear();
    m_filePorts.clear();
    m_targets.clear();
    m_paths.clear();
}

// Builds the index page of a folder; the caller holds m_mutex, as the size overrides are read
// here.
std::string ListingServer::listingPage(const std::string &path, const Node &folder) const
{
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Index of "
                       + escapeHtml(path) + "</title></head><body>\n<h1>Index of " + escapeHtml(path)
                       + "</h1>\n<table>\n<tr><th></th><th>Name</th><th>Last modified</th><th>Size</th></tr>\n";
    // Without this, a child of the root would be looked up as "//name", which no normalised key
    // matches.
    const std::string base = path == "/" ? "" : path;
    for (const auto &[name, child] : folder.children) {
        std::string size;
        if (!child->folder) {
            const auto o = m_sizeOverrides.find(base + "/" + name);
            size = o != m_sizeOverrides.end() ? o->second : sizeText(child->size());
        }
        // Links are relative and percent-encoded, while the visible name is HTML-escaped. The
        // closing slash marks a folder and lets the links of its own page resolve below it.
        const std::string href = encodeName(name) + (child->folder ? "/" : "");
        html += "<tr><td><img src=\"/icons/" + std::string(child->folder ? "folder" : "file")
                + ".gif\" alt=\"\"></td><td><a href=\"" + href + "\">" + escapeHtml(name) + "</a></td><td>"
                + child->date + "</td><td>" + size + "</td></tr>\n";
    }
    html += "</table>\n</body></html>\n";
    return html;
}

// Answers each GET. The first rule that applies wins: a counted failure, a fixed status, a set
// page, the endless tree, then the real tree or 404. A stall of anything but a file is waited out
// after the counted failures and before the rest.
void ListingServer::handle(const void *reqp, void *resp)
{
    const auto &req = *static_cast<const httplib::Request *>(reqp);
    auto &res = *static_cast<httplib::Response *>(resp);
    const std::string path = normalise(req.path);
    bool freshConnection = false;
    {
        // Recorded before any delay or fault, so that failed and stalled requests are seen as
        // well. The lock ends with this block and is not held during the pauses.
        std::lock_guard<std::mutex> g(m_mutex);
        ++m_requests;
        m_clientPorts.insert(req.remote_port);
        freshConnection = m_seenPorts.insert(req.remote_port).second;
        m_targets.push_back(req.target);
        m_paths.push_back(req.path);
    }
    const int connectMs = freshConnection ? m_connectLatencyMs.load() : 0;
    if (connectMs > 0 && !m_gate->pause(std::chrono::milliseconds(connectMs)))
        return;
    // Added to the connect latency: with 100 ms and 20 ms, the first request of a connection waits
    // 120 ms and later ones 20 ms.
    if (const int ms = m_latencyMs; ms > 0 && !m_gate->pause(std::chrono::milliseconds(ms)))
        return;

    std::unique_lock<std::mutex> g(m_mutex);
    if (auto f = m_failNext.find(path); f != m_failNext.end() && f->second.remaining > 0) {
        --f->second.remaining;
        res.status = f->second.status;
        if (f->second.retryAfter)
            res.set_header("Retry-After", *f->second.retryAfter);
        res.set_content("<html><body>Error " + std::to_string(res.status) + "</body></html>", "text/html");
        return;
    }
    const bool stalled = m_stalled.count(path) > 0;
    // The path is captured by value because the body's provider keeps this function after handle()
    // has returned.
    const auto stillStalled = [this, path] {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stalled.count(path) > 0;
    };
    // A known file is let through here; its stall comes later, in the middle of the body.
    if (stalled && !(nodeFor(path, false) && !nodeFor(path, false)->folder)) {
        // A listing (or an unknown path) hangs before any answer.
        g.unlock();
        // The lock is released first, as stillStalled takes the same mutex and other requests must
        // go on meanwhile.
        ++m_stalledNow;
        const bool open = m_gate->wait(stillStalled);
        --m_stalledNow;
        if (!open)
            return;
        // The tables are searched only after locking again, so changes made during the stall take
        // effect.
        g.lock();
    }
    if (const auto s = m_statuses.find(path); s != m_statuses.end()) {
        res.status = s->second;
        res.set_content("<html><body>Error " + std::to_string(s->second) + "</body></html>", "text/html");
        return;
    }
    if (const auto p = m_pages.find(path); p != m_pages.end()) {
        ++m_listingRequests;
        m_listingPorts.insert(req.remote_port);
        if (const auto e = m_encodings.find(path); e != m_encodings.end())
            res.set_header("Content-Encoding", e->second);
        res.set_content(p->second.first, p->second.second.c_str());
        return;
    }
    // The added slash keeps the match to whole names: an endless "/loop" covers "/loop/d0" but not
    // "/loopback".
    if (!m_endless.empty() && (path == m_endless || path.rfind(m_endless + "/", 0) == 0)) {
        if (path.size() > 6 && path.compare(path.size() - 6, 6, "/f.txt") == 0) {
            ++m_fileRequests;
            res.set_content("e", "application/octet-stream");
            return;
        }
        ++m_listingRequests;
        // The page comes from a temporary folder that is gone after the request, so the depth of
        // the tree costs no memory.
        Node folder;
        auto file = std::make_unique<Node>();
        file->folder = false;
        file->date = "2023/04/30 12:34";
        file->content = "e";
        folder.children.emplace_back("f.txt", std::move(file));
        for (int i = 0; i < m_endlessWidth; ++i) {
            auto child = std::make_unique<Node>();
            child->date = "2023/04/30 12:34";
            folder.children.emplace_back("d" + std::to_string(i), std::move(child));
        }
        res.set_content(listingPage(path, folder), "text/html; charset=utf-8");
        return;
    }
    const Node *n = nodeFor(path, false);
    if (!n) {
        res.status = 404;
        res.set_content("<html><body>Not Found</body></html>", "text/html");
        return;
    }
    if (n->folder) {
        ++m_listingRequests;
        m_listingPorts.insert(req.remote_port);
        res.set_content(listingPage(path, *n), "text/html; charset=utf-8");
        return;
    }
    ++m_fileRequests;
    m_filePorts.insert(req.remote_port);
    if (n->lastModified)
        res.set_header("Last-Modified", *n->lastModified);
    const std::uint64_t size = n->size();
    std::optional<std::uint64_t> cut;
    if (const auto t = m_truncated.find(path); t != m_truncated.end())
        cut = t->second;
    if (auto c = m_cutNext.find(path); c != m_cutNext.end() && c->second > 0) {
        --c->second;
        // Takes precedence over a fixed truncation: a file of 3000 bytes is cut after 1500.
        cut = size / 2;
    }
    if (const auto e = m_encodings.find(path); e != m_encodings.end())
        res.set_header("Content-Encoding", e->second);
    // Copies of what the provider needs, so it does not hold the lock.
    const std::string content = n->content;
    const std::string diskPath = n->diskPath;
    const bool generated = n->generatedSize.has_value();
    g.unlock();

    // Read once for each request; a later change affects only later requests.
    const int chunkDelayMs = m_chunkDelayMs;
    auto gate = m_gate;
    std::atomic<int> *stalledNow = &m_stalledNow;
    // The library calls this repeatedly with the next offset until the whole size is sent; false
    // drops the connection. Each call writes at most 64 KiB, so 150000 bytes go out as 65536,
    // 65536 and 18928.
    auto provide = [content, diskPath, generated, size, cut, chunkDelayMs, stalled, stillStalled, gate,
                    stalledNow](size_t offset, size_t length, httplib::DataSink &sink) -> bool {
        if (chunkDelayMs > 0 && !gate->pause(std::chrono::milliseconds(chunkDelayMs)))
            return false;
        // The first call passes, so the client already has the headers and some bytes when the
        // transfer stops.
        if (stalled && offset > 0) {
            ++*stalledNow;
            const bool open = gate->wait(stillStalled);
            --*stalledNow;
            if (!open)
                return false;
        }
        if (cut && offset >= *cut)
            return false;  // drop the connection mid-body
        size_t n = std::min<size_t>(length, 65536);
        if (stalled && offset == 0)
            n = std::min<size_t>(n, std::max<size_t>(size / 2, 1));  // a first piece, then the stall
        // Ends the piece exactly at the cut: with 1500 of 3000 bytes, the first call sends 1500
        // and the next, at offset 1500, drops the connection.
        if (cut)
            n = std::min<size_t>(n, *cut - offset);
        std::string buf;
        if (generated) {
            buf.resize(n);
            for (size_t i = 0; i < n; ++i)
                buf[i] = generatedByte(offset + i);
        } else if (!diskPath.empty()) {
            std::ifstream in(diskPath, std::ios::binary);
            in.seekg(std::streamoff(offset));
            buf.resize(n);
            in.read(buf.data(), std::streamsize(n));
            buf.resize(size_t(in.gcount()));
        } else {
            buf = content.substr(offset, n);
        }
        sink.write(buf.data(), buf.size());
        return true;
    };
    if (m_omitLength) {
        res.set_chunked_content_provider("application/octet-stream",
                                         [provide, size](size_t offset, httplib::DataSink &sink) {
                                             // A chunked body has no announced length, so its end
                                             // has to be signalled here; an empty file ends at
                                             // once.
                                             if (offset >= size) {
                                                 sink.done();
                                                 return true;
                                             }
                                             return provide(offset, size - offset, sink);
                                         });
    } else if (size == 0) {
        // A provider of length 0 would go out without Content-Length.
        res.set_content(std::string(), "application/octet-stream");
    } else {
        // The full size goes into Content-Length even when a cut is set, which lets a client
        // notice the missing bytes.
        res.set_content_provider(size, "application/octet-stream", provide);
    }
}

ForwardProxy::ForwardProxy() : m_server(std::make_unique<httplib::Server>())
{
    m_server->new_task_queue = [] { return new httplib::ThreadPool(16); };
    m_server->set_keep_alive_timeout(1);
    m_server->set_idle_interval(0, 1000);
    m_server->Get(".*", [this](const httplib::Request &req, httplib::Response &res) {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            // Recorded before the credentials are checked, so refused requests are listed too.
            m_urls.push_back(req.target);
            if (m_authorization && req.get_header_value("Proxy-Authorization") != *m_authorization) {
                ++m_refused;
                res.status = 407;
                res.set_header("Proxy-Authenticate", "Basic realm=\"test\"");
                return;
            }
        }
        // Absolute form: http://host:port/path
        const std::string &t = req.target;
        const auto hostStart = t.find("://");
        if (hostStart == std::string::npos) {
            res.status = 400;
            return;
        }
        const auto pathStart = t.find('/', hostStart + 3);
        const std::string origin = t.substr(0, pathStart);
        const std::string path = pathStart == std::string::npos ? "/" : t.substr(pathStart);
        // By now the lock is released, so a slow fetch does not hold up other requests.
        httplib::Client cli(origin);
        auto r = cli.Get(path.c_str());
        if (!r) {
            res.status = 502;
            return;
        }
        res.status = r->status;
        // Besides the status, the body and its type, only Last-Modified is passed on.
        for (const auto &[k, v] : r->headers)
            if (k == "Last-Modified")
                res.set_header(k, v);
        res.set_content(r->body, r->get_header_value("Content-Type").c_str());
    });
    m_port = bindLoopback(*m_server);
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    waitUntilRunning(*m_server);
}

ForwardProxy::~ForwardProxy()
{
    // As for ListingServer: the kept-alive connections would hold the stop.
    remote::closeIdleConnections();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::string ForwardProxy::address() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

void ForwardProxy::requireCredentials(const std::string &user, const std::string &password)
{
    std::lock_guard<std::mutex> g(m_mutex);
    const std::string plain = user + ":" + password;
    // Base64 needs four characters for every three bytes begun, and EVP_EncodeBlock adds a zero
    // byte. "user:pass" has 9 bytes, so 13 are reserved and 12 remain after the resize.
    std::string encoded(4 * ((plain.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(encoded.data()),
                                  reinterpret_cast<const unsigned char *>(plain.data()), int(plain.size()));
    encoded.resize(size_t(n));
    // Compared with the whole header value. Until this is set the proxy asks for nothing;
    // afterwards a request without the exact text gets 407.
    m_authorization = "Basic " + encoded;
}

std::vector<std::string> ForwardProxy::requestedUrls() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_urls;
}

} // namespace testsupport
