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
//   redirects  61 folders served by Debian's nginx, which redirects a folder
//              asked for without its trailing "/": the requests of a first
//              run and of a second one over the complete copy, for the
//              mirrored folder written with and without a trailing "/"
// KMIRRORBENCH names another kmirrorbench to measure (an older build's).
#include "listingserver.h"
#include "nginxorigin.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
constexpr int WORKERS = 10;
constexpr std::int64_t SERVER_TIME = 1682858096;  // Sun, 30 Apr 2023 12:34:56 GMT

struct Run {
    int exitCode = -1;
    double wall = 0;
    std::string output;
};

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
        const char *program = std::getenv("KMIRRORBENCH") ? std::getenv("KMIRRORBENCH") : KMIRRORBENCH;
        std::vector<char *> argv{const_cast<char *>(program)};
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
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

void benchTree(bool busyFiles)
{
    testsupport::ListingServer server;
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> size(1024, 50 * 1024);
    // 1 + 10 + 190 folders; 15 files in each of the 200 below the root.
    std::vector<std::string> folders;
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
            if (busyFiles && nfiles % 20 == 7) {
                server.failNext(path, 503, 1);
                ++busy;
            }
        }
    }
    const int nfolders = int(folders.size()) + 1;
    server.setLatencyMs(LATENCY_MS);

    const fs::path local = freshFolder("tree");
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
    for (const auto &e : fs::recursive_directory_iterator(local)) {
        if (!e.is_regular_file() || e.path().filename() == ".kestrune-mirror.db")
            continue;
        ++onDisk;
        struct stat st {};
        if (stat(e.path().c_str(), &st) == 0 && st.st_mtime == SERVER_TIME)
            ++withServerTime;
    }
    std::printf("  %d files on disk, %d with the server's time\n", onDisk, withServerTime);
    if (busyFiles) {
        fs::remove_all(local);
        return;
    }

    server.resetCounters();
    const double floor2 = nfolders * LATENCY_MS / 1000.0 / WORKERS;
    std::printf("== second run over the complete copy\n");
    r = runBench({"--quiet", server.baseUrl(), "/bench", local.string()});
    printRun(r);
    std::printf("  %d listing requests, %d file requests; floor folders x %d ms / %d = %.3f s; ratio %.3f\n",
                server.listingRequestCount(), server.fileRequestCount(), LATENCY_MS, WORKERS, floor2,
                r.wall / floor2);
    fs::remove_all(local);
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
        auto temporary = [&] {
            std::error_code ec;
            for (const auto &e : fs::directory_iterator(local, ec))
                if (e.path().filename().string().find("__ZRK") != std::string::npos)
                    return true;
            return false;
        };
        while (!(server.stalledNow() > 0 && temporary()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto t0 = std::chrono::steady_clock::now();
        kill(pid, SIGINT);
        int status = 0;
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
    for (int d = 0; d < 1000; ++d)
        for (int f = 0; f < 100; ++f)
            server.addGeneratedFile("/disc/D" + std::to_string(d / 40) + "/E" + std::to_string(d) + "/document-"
                                        + std::to_string(f) + ".zip",
                                    4096);
    std::printf("== discovery of 100,000 files in 1,026 folders\n");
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
    const auto count = [](const std::vector<std::string> &requests, const char *status) {
        int n = 0;
        for (const auto &r : requests)
            n += r.rfind(status, 0) == 0;
        return n;
    };
    for (const char *rfp : {"/bench/", "/bench"}) {
        const fs::path local = freshFolder("redirects");
        for (const char *run : {"first run", "second run over the complete copy"}) {
            origin.clearRequests();
            const Run r = runBench({"--quiet", origin.baseUrl(), rfp, local.string()});
            const auto requests = origin.requests();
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
        else if (w == "redirects")
            benchRedirects();
        else
            std::cerr << "unknown benchmark: " << w << "\n";
        std::fflush(stdout);
    }
    fs::remove_all(fs::temp_directory_path() / ("kmirrorbench-" + std::to_string(getpid())));
    return 0;
}
