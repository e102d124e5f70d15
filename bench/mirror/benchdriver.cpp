// kmirrorbenchdriver [tree|big|discovery]...: serves generated trees with the
// local listing server and measures kmirrorbench against them.
//   tree       ~200 folders, 3,000 files of 1-50 KB, 20 ms per response:
//              read + copy against the latency floor, connections and
//              requests per phase, then a second run over the complete copy
//   retry      the same tree with 5 % of the file requests answered 503 once
//   signal     SIGINT during a stalled transfer: time until kmirrorbench
//              has ended, and what it left
//   big        one 1 GiB file: peak memory of the mirror process
//   discovery  100,000 files in 1,000 folders: peak memory of the search
//   proxy      the tree through squid (open, Basic, Digest): wall time and
//              the proxy's 407 answers; Digest against Basic as a ratio
//   failover   20 files through a proxy list whose first entry drops
//              connection attempts, against the working proxy alone
//   redirects  61 folders served by Debian's nginx, which redirects a folder
//              asked for without its trailing "/": the requests of a first
//              run and of a second one over the complete copy, for the
//              mirrored folder written with and without a trailing "/"
// KMIRRORBENCH names another kmirrorbench to measure (an older build's).
#include "listingserver.h"
#include "nginxorigin.h"
#include "squidproxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// KMIRRORBENCH_LATENCY_MS changes it, e.g. to 0 to see the cost of the
// work around the requests.
const int LATENCY_MS = std::getenv("KMIRRORBENCH_LATENCY_MS") ? std::atoi(std::getenv("KMIRRORBENCH_LATENCY_MS")) : 20;
// Both latency floors in benchTree divide by this, so it has to equal the number of requests the
// mirror keeps in flight at once, or the printed ratios lose their meaning.
constexpr int WORKERS = 10;
// benchTree compares each copied file's st_mtime with this value, and benchRedirects gives it to
// the files of the nginx origin.
constexpr std::int64_t SERVER_TIME = 1682858096;  // Sun, 30 Apr 2023 12:34:56 GMT

// wall counts seconds from just before the fork until the process was reaped. output holds
// standard output only, and exitCode is -1 when the wait status says that the process did not exit
// by itself.
struct Run {
    int exitCode = -1;
    double wall = 0;
    std::string output;
};

// Starts the program in a child whose standard output is a pipe and reads that pipe to its end
// before reaping the child. whileRunning gets the child's pid and runs before the first read, so a
// child that prints more than the pipe can hold would block until the callback returns.
Run runBench(const std::vector<std::string> &args, const std::function<void(pid_t)> &whileRunning = {})
{
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(3);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        // execv does no PATH search, so the variable has to hold a usable path to the program, not
        // just its name.
        const char *program = std::getenv("KMIRRORBENCH") ? std::getenv("KMIRRORBENCH") : KMIRRORBENCH;
        std::vector<char *> argv{const_cast<char *>(program)};
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        // execv finds the end of the argument list by this null pointer. The other entries point
        // into args, which stays alive until the new program replaces the child.
        argv.push_back(nullptr);
        execv(program, argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and the flushing of stdio
        // buffers copied from the parent, whose pending text would otherwise appear twice; 127 is
        // the shell's status for a command that was not found.
        _exit(127);
    }
    // The parent's copy of the write end has to go, otherwise the read loop below never sees the
    // end of the stream after the child has exited.
    close(fds[1]);
    if (whileRunning)
        whileRunning(pid);
    Run r;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        r.output.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Returns a path that does not exist yet: whatever an earlier run left there is deleted and only
// its parent is created. The pid in the parent's name keeps two drivers running at once apart, and
// main deletes that parent at the end.
fs::path freshFolder(const std::string &name)
{
    const fs::path p = fs::temp_directory_path() / ("kmirrorbench-" + std::to_string(getpid())) / name;
    fs::remove_all(p);
    fs::create_directories(p.parent_path());
    return p;
}

void printRun(const Run &r)
{
    std::cout << r.output;
    std::printf("  exit %d, process wall %.3f s\n", r.exitCode, r.wall);
}

// nfolders includes the root folder, because the mirror has to request its listing too. busy
// counts the files whose first request is answered 503.
struct BenchTree {
    int nfolders = 0;
    int nfiles = 0;
    int busy = 0;
};

BenchTree addBenchTree(testsupport::ListingServer &server, bool busyFiles)
{
    // A fixed seed gives the same file sizes in each run with the same standard library, so that
    // results can be compared.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> size(1024, 50 * 1024);
    // 1 + 10 + 190 folders; 15 files in each of the 200 below the root.
    std::vector<std::string> folders;
    // Gives 10 folders A and 19 folders B below each of them, 10 + 190 = 200 in all. With 15 files
    // in each that makes 3,000 files.
    for (int a = 0; a < 10; ++a) {
        folders.push_back("/bench/A" + std::to_string(a));
        for (int b = 0; b < 19; ++b)
            folders.push_back("/bench/A" + std::to_string(a) + "/B" + std::to_string(b));
    }
    int nfiles = 0;
    int busy = 0;
    for (const auto &f : folders) {
        server.addFolder(f);
        for (int i = 0; i < 15; ++i, ++nfiles) {
            const std::string path = f + "/file" + std::to_string(i) + ".zip";
            server.addFile(path, std::string(size_t(size(rng)), 'z'));
            // nfiles still holds the index of the current file over the whole tree here, so files
            // 7, 27, 47 and so on are chosen: 150 of 3,000, which is the 5 %.
            if (busyFiles && nfiles % 20 == 7) {
                server.failNext(path, 503, 1);
                ++busy;
            }
        }
    }
    // The one added is /bench itself, which is not in the vector: 201 folders.
    return BenchTree{int(folders.size()) + 1, nfiles, busy};
}

void benchTree(bool busyFiles)
{
    testsupport::ListingServer server;
    const BenchTree tree = addBenchTree(server, busyFiles);
    const int nfolders = tree.nfolders, nfiles = tree.nfiles, busy = tree.busy;
    server.setLatencyMs(LATENCY_MS);

    const fs::path local = freshFolder("tree");
    // The shortest time possible if latency were the only cost and all connections stayed busy: at
    // 20 ms, 20 x (201 + 3,000) / 1000 / 10 = 6.402 s. A latency of 0 counts as 1 ms here, so that
    // the ratio below does not divide by zero.
    const double floor = std::max(1, LATENCY_MS) * (nfolders + nfiles) / 1000.0 / WORKERS;
    std::printf("== tree: %d folders, %d files of 1-50 KB, %d ms per response; %d files answered 503 once\n",
                nfolders, nfiles, LATENCY_MS, busy);
    Run r = runBench({"--quiet", server.baseUrl(), "/bench", local.string()});
    printRun(r);
    std::printf("  latency floor (folders + files) x %d ms / %d = %.3f s; ratio %.3f\n", LATENCY_MS, WORKERS,
                floor, r.wall / floor);
    std::printf("  read: %d listing requests on %d connections; copy: %d file requests on %d connections;"
                " %d requests on %d connections in all\n",
                server.listingRequestCount(), server.listingConnectionCount(), server.fileRequestCount(),
                server.fileConnectionCount(), server.requestCount(), server.connectionCount());
    int withServerTime = 0, onDisk = 0;
    // Walks the copy and counts the files whose modification time was set to the server's. The
    // mirror's own database lies in the same folder and is left out, as it is no mirrored file.
    for (const auto &e : fs::recursive_directory_iterator(local)) {
        if (!e.is_regular_file() || e.path().filename() == ".kestrune-mirror.db")
            continue;
        ++onDisk;
        struct stat st {};
        if (stat(e.path().c_str(), &st) == 0 && st.st_mtime == SERVER_TIME)
            ++withServerTime;
    }
    std::printf("  %d files on disk, %d with the server's time\n", onDisk, withServerTime);
    // With the 503 answers only the first run is of interest; the second one is measured by the
    // plain tree.
    if (busyFiles) {
        fs::remove_all(local);
        return;
    }

    // Without this the counts printed below would include the requests of the first run.
    server.resetCounters();
    // Over a complete copy only the listings should be needed, so the files drop out of the floor:
    // 201 x 20 / 1000 / 10 = 0.402 s.
    const double floor2 = nfolders * LATENCY_MS / 1000.0 / WORKERS;
    std::printf("== second run over the complete copy\n");
    r = runBench({"--quiet", server.baseUrl(), "/bench", local.string()});
    printRun(r);
    std::printf("  %d listing requests, %d file requests; floor folders x %d ms / %d = %.3f s; ratio %.3f\n",
                server.listingRequestCount(), server.fileRequestCount(), LATENCY_MS, WORKERS, floor2,
                r.wall / floor2);
    fs::remove_all(local);
}

// The first line of the output that begins with `prefix`.
std::string lineOf(const std::string &output, const std::string &prefix)
{
    // The search takes the first match wherever it stands, so a prefix has to be distinctive
    // enough not to turn up earlier within another line. On a last line without a newline the
    // inner find returns npos, and substr then stops at the end of the output.
    const auto at = output.find(prefix);
    return at == std::string::npos ? std::string("(none)") : output.substr(at, output.find('\n', at) - at);
}

// A loopback relay in front of a proxy that holds each piece a client sends
// for `delayMs` before passing it on: a request (and so every round trip
// to the proxy, its 407 answers too) costs that much, as on a network.
class DelayedRelay {
public:
    // Binds to port 0, which lets the system choose a free port; getsockname then tells which one
    // it was. The acceptor thread starts last, when the listening socket and the members it reads
    // are set.
    DelayedRelay(int targetPort, int delayMs) : m_target(targetPort), m_delayMs(delayMs)
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || listen(m_listen, 64) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &length) != 0)
            std::exit(3);
        m_port = ntohs(a.sin_port);
        m_acceptor = std::thread([this] { acceptLoop(); });
    }
    // The shutdown wakes the acceptor from its blocking accept. It has to be joined before the
    // loop over m_pumps, because acceptLoop appends to that vector without a lock. Joining a pump
    // waits until its connection has ended, so the client process should be gone by then; in
    // benchProxy runBench has already reaped it.
    ~DelayedRelay()
    {
        m_stopping = true;
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        m_acceptor.join();
        for (auto &t : m_pumps)
            t.join();
    }
    int port() const { return m_port; }

private:
    void acceptLoop()
    {
        for (;;) {
            const int client = accept(m_listen, nullptr, nullptr);
            if (client < 0)
                return;
            const int upstream = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(std::uint16_t(m_target));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            // When the proxy does not accept the connection, the client's is closed as well and
            // the relay goes on with the next client.
            if (connect(upstream, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                close(client);
                close(upstream);
                continue;
            }
            // Turns off Nagle's algorithm on both sides, so that small pieces are not held back
            // for an acknowledgement and the added time stays close to delayMs.
            const int one = 1;
            setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            setsockopt(upstream, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // Two threads serve each connection, one per direction. Only the way from the client
            // to the proxy is delayed, so a round trip costs the delay once and not twice.
            m_pumps.emplace_back([this, client, upstream] { pump(client, upstream, m_delayMs); });
            m_pumps.emplace_back([this, client, upstream] { pump(upstream, client, 0); });
        }
    }
    // Copies one direction until the stream ends, or a read or write fails. The delay applies to
    // each read of up to 64 KB, not to each request: a request that arrives in two pieces waits
    // twice.
    static void pump(int from, int to, int delayMs)
    {
        char buf[65536];
        for (;;) {
            const ssize_t n = read(from, buf, sizeof buf);
            if (n <= 0)
                break;
            if (delayMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            if (write(to, buf, size_t(n)) != n)
                break;
        }
        // Passes the end of this direction on while the other pump can still deliver what is under
        // way the other way.
        shutdown(to, SHUT_WR);
        shutdown(from, SHUT_RD);
    }

    int m_target;
    int m_delayMs;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_pumps;
};

void benchProxy()
{
    using testsupport::SquidProxy;
    if (!SquidProxy::available()) {
        std::printf("== proxy: squid is not installed (scripts/setup.sh installs it)\n");
        return;
    }
    testsupport::ListingServer server;
    const BenchTree tree = addBenchTree(server, false);
    // The time goes on the way to the proxy, so that a 407 costs as much as
    // an answer.
    std::printf("== tree through squid: %d folders, %d files, %d ms per request on the way to the proxy\n",
                tree.nfolders, tree.nfiles, LATENCY_MS);
    struct Setup {
        const char *name;
        SquidProxy::Auth auth;
        // 0 leaves the value that SquidProxy::Config starts with.
        int nonceMaxCount;
    };
    // The two Digest rows differ only in how often a nonce may be used. The one with 1,000,000
    // goes into the ratio with Basic; the one with 50 shows what the extra challenges cost.
    const Setup setups[] = {
        {"open", SquidProxy::Auth::Open, 0},
        {"Basic", SquidProxy::Auth::Basic, 0},
        {"Digest", SquidProxy::Auth::Digest, 1000000},
        {"Digest, squid's default nonce_max_count 50", SquidProxy::Auth::Digest, 50},
    };
    double basic = 0, digest = 0;
    for (const auto &setup : setups) {
        SquidProxy::Config config;
        config.auth = setup.auth;
        if (setup.nonceMaxCount)
            config.digestNonceMaxCount = setup.nonceMaxCount;
        SquidProxy proxy(config);
        // Declared after the proxy and so destroyed before it: the relay's threads end while the
        // proxy still runs.
        DelayedRelay relay(proxy.port(), LATENCY_MS);
        std::string address = proxy.url();
        address.replace(address.rfind(':') + 1, std::string::npos, std::to_string(relay.port()));
        const fs::path local = freshFolder("proxy");
        const Run r = runBench({"--quiet", "--proxy", address, server.baseUrl(), "/bench", local.string()});
        // One 200 is expected for each listing and each file: 201 + 3,000 = 3,201.
        const std::size_t answers = std::size_t(tree.nfolders + tree.nfiles);
        const int ok = proxy.countStatus(200, answers);
        const int challenged = proxy.countStatus(407);
        std::printf("-- %s: exit %d, wall %.3f s; %s; proxy answers: %d x 200, %d x 407\n", setup.name, r.exitCode,
                    r.wall, lineOf(r.output, "copy:").c_str(), ok, challenged);
        if (setup.auth == SquidProxy::Auth::Basic)
            basic = r.wall;
        else if (setup.auth == SquidProxy::Auth::Digest && setup.nonceMaxCount == 1000000)
            digest = r.wall;
        fs::remove_all(local);
    }
    if (basic > 0)
        std::printf("  Digest / Basic wall time: %.3f\n", digest / basic);
}

void benchFailover()
{
    using testsupport::SquidProxy;
    if (!SquidProxy::available()) {
        std::printf("== failover: squid is not installed (scripts/setup.sh installs it)\n");
        return;
    }
    testsupport::ListingServer server;
    for (int i = 0; i < 20; ++i)
        server.addFile("/fo/doc" + std::to_string(i) + ".zip", std::string(4000, 'f'));
    server.setLatencyMs(LATENCY_MS);
    SquidProxy proxy;
    testsupport::SilentPort dead;
    std::printf("== failover: 20 files, %d ms per response\n", LATENCY_MS);
    double alone = 0;
    // The working proxy alone has to come first, since its time is the baseline for the second
    // entry. The first string is only a label; the proxy list the program gets is the second one,
    // separated by semicolons.
    for (const auto &[name, address] :
         {std::pair<std::string, std::string>{"working proxy alone", proxy.url()},
          {"PROXY dead; PROXY working; DIRECT", "http://" + dead.address() + ";" + proxy.url() + ";DIRECT"}}) {
        const fs::path local = freshFolder("failover");
        // Runs without --quiet, which would silence std::cout in kmirrorbench and with it any line
        // about the dead proxy that is looked for below.
        const Run r = runBench({"--proxy", address, server.baseUrl(), "/fo", local.string()});
        std::printf("-- %s: exit %d, wall %.3f s; %s\n", name.c_str(), r.exitCode, r.wall,
                    lineOf(r.output, "copy:").c_str());
        const std::string said = lineOf(r.output, "proxy " + dead.address());
        if (said != "(none)")
            std::printf("   said: %s\n", said.c_str());
        // alone is still 0 in the first round only, which is how the baseline is told from the run
        // that has to fail over.
        if (alone == 0)
            alone = r.wall;
        else
            std::printf("  time to fail over: %.3f s more than the working proxy alone\n", r.wall - alone);
        fs::remove_all(local);
    }
}

void benchSignal()
{
    testsupport::ListingServer server;
    for (int i = 0; i < 30; ++i)
        server.addFile("/sig/small" + std::to_string(i) + ".txt", std::string(5000, 's'));
    server.addGeneratedFile("/sig/stalled.bin", 4 << 20);
    server.setStalled("/sig/stalled.bin", true);
    const fs::path local = freshFolder("signal");
    std::printf("== SIGINT during a stalled transfer\n");
    double stopToEnd = -1;
    const Run r = runBench({"--quiet", server.baseUrl(), "/sig", local.string()}, [&](pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The folder may not exist yet when this is first called. With the error code the iterator
        // is then simply empty instead of throwing. Names with __ZRK are the temporary files of
        // transfers.
        auto temporary = [&] {
            std::error_code ec;
            for (const auto &e : fs::directory_iterator(local, ec))
                if (e.path().filename().string().find("__ZRK") != std::string::npos)
                    return true;
            return false;
        };
        // Both conditions are needed for the signal to hit a transfer in flight: the server holds
        // the stalled file, and a temporary file is on disk. After 30 s the signal is sent anyway,
        // so that the benchmark cannot hang here.
        while (!(server.stalledNow() > 0 && temporary()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto t0 = std::chrono::steady_clock::now();
        kill(pid, SIGINT);
        int status = 0;
        // Waiting here, not in runBench, keeps the reading of the output out of the measured time.
        // The child is reaped by this call, so its exit status has to be printed here; the waitpid
        // in runBench no longer finds it.
        waitpid(pid, &status, 0);
        stopToEnd = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("  exit status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    });
    int left = 0;
    for (const auto &e : fs::directory_iterator(local))
        left += e.path().filename().string().find("__ZRK") != std::string::npos;
    std::printf("  SIGINT -> process end: %.1f ms; temporary files left: %d\n", stopToEnd, left);
    fs::remove_all(local);
}

void benchBig()
{
    testsupport::ListingServer server;
    server.addGeneratedFile("/small/one.bin", std::uint64_t(1) << 20);
    // The peaks of the two runs are meant to be compared: whatever the 1 GiB file needs beyond the
    // 1 MiB baseline depends on the file's size.
    server.addGeneratedFile("/big/one.bin", std::uint64_t(1) << 30);
    for (const auto &[rfp, title] : {std::pair<std::string, std::string>{"/small", "1 MiB (baseline)"},
                                     {"/big", "1 GiB"}}) {
        const fs::path local = freshFolder("big");
        std::printf("== one file of %s\n", title.c_str());
        printRun(runBench({"--quiet", server.baseUrl(), rfp, local.string()}));
        fs::remove_all(local);
    }
}

void benchDiscovery()
{
    testsupport::ListingServer server;
    // d / 40 spreads the 1,000 folders E over 25 folders D, so folder E85 lies in D2. With the
    // root that makes 1 + 25 + 1,000 = 1,026 folders.
    for (int d = 0; d < 1000; ++d)
        for (int f = 0; f < 100; ++f)
            server.addGeneratedFile("/disc/D" + std::to_string(d / 40) + "/E" + std::to_string(d) + "/document-"
                                        + std::to_string(f) + ".zip",
                                    4096);
    std::printf("== discovery of 100,000 files in 1,026 folders\n");
    // The program insists on three positional arguments, so a local folder is named although
    // --discover-only copies nothing into it.
    const Run r = runBench({"--quiet", "--discover-only", server.baseUrl(), "/disc", freshFolder("disc").string()});
    printRun(r);
}

void benchRedirects()
{
    testsupport::NginxOrigin origin;
    if (!origin.failure().empty()) {
        std::printf("== redirects: not run (%s)\n", origin.failure().c_str());
        return;
    }
    // 1 + 6 + 54 folders, two files in each of the 54 at the bottom.
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 9; ++b)
            for (int f = 0; f < 2; ++f)
                origin.addFile("/bench/A" + std::to_string(a) + "/B" + std::to_string(b) + "/file" + std::to_string(f)
                                   + ".zip",
                               std::string(2048, 'z'), SERVER_TIME);
    origin.writeListingPages();
    // Counts the entries that begin with the given status. The caller's trailing space makes sure
    // that the whole number is matched.
    const auto count = [](const std::vector<std::string> &requests, const char *status) {
        int n = 0;
        for (const auto &r : requests)
            n += r.rfind(status, 0) == 0;
        return n;
    };
    for (const char *rfp : {"/bench/", "/bench"}) {
        // Created once for both runs, so that the second one finds the copy the first one made.
        const fs::path local = freshFolder("redirects");
        for (const char *run : {"first run", "second run over the complete copy"}) {
            origin.clearRequests();
            const Run r = runBench({"--quiet", origin.baseUrl(), rfp, local.string()});
            const auto requests = origin.requests();
            // A folder written with a trailing "/" yields such a path when another "/" is put
            // before a child's name.
            int doubled = 0;
            for (const auto &q : requests)
                doubled += q.find("//") != std::string::npos;
            std::printf("== redirects: --rfp %s, %s: exit %d; %zu requests, %d of them 301, %d paths with \"//\"\n",
                        rfp, run, r.exitCode, requests.size(), count(requests, "301 "), doubled);
        }
        fs::remove_all(local);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> which(argv + 1, argv + argc);
    // proxy and failover have to be named explicitly; both need an installed squid.
    if (which.empty())
        which = {"tree", "retry", "signal", "big", "discovery", "redirects"};
    for (const auto &w : which) {
        if (w == "tree")
            benchTree(false);
        else if (w == "retry")
            benchTree(true);
        else if (w == "signal")
            benchSignal();
        else if (w == "big")
            benchBig();
        else if (w == "discovery")
            benchDiscovery();
        else if (w == "proxy")
            benchProxy();
        else if (w == "failover")
            benchFailover();
        else if (w == "redirects")
            benchRedirects();
        else
            std::cerr << "unknown benchmark: " << w << "\n";
        // Into a file or pipe stdout is fully buffered. Flushing after each benchmark keeps its
        // results in order with the messages on standard error.
        std::fflush(stdout);
    }
    fs::remove_all(fs::temp_directory_path() / ("kmirrorbench-" + std::to_string(getpid())));
    return 0;
}
