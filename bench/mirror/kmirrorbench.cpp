// kmirrorbench [--discover-only] [--quiet] [--proxy ADDRESS] BASEURL RFP LFOLDER
// Mirrors the remote folder RFP below BASEURL into LFOLDER as the mirror
// window does, without a window. Exit status 0 when every file is in place,
// 1 when some are not or the run failed (the cause on standard error), and
// 128 + the signal when SIGINT or SIGTERM stopped it (transfers in flight
// end at once; no temporary file stays).
#include "mirror/mconfig.h"
#include "mirror/mirror.h"
#include "mirror/mutil.h"
#include "platform/paths.h"

#include <csignal>
#include <chrono>
#include <pthread.h>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c == EOF ? 0 : c; }
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Files of the tree that are not in place locally, by the engine's own test.
int missingFiles(const Tree::RootNode &tree, const std::string &lfolder)
{
    int missing = 0;
    for (const Tree::FileNode *f : tree.files()) {
        std::error_code ec;
        const fs::path local = platform::localPath(lfolder + f->fullpath());
        const auto size = fs::file_size(local, ec);
        if (!nameok(*f) || ec || getKB(size) != f->size) {
            std::cerr << "missing: " << f->fullpath() << "\n";
            ++missing;
        }
    }
    return missing;
}

// Peak resident memory of this process in MiB (Linux: VmHWM, which a
// fork's memory before exec does not inflate).
double peakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

} // namespace

int run(int argc, char **argv)
{
    bool discoverOnly = false, quiet = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--discover-only")
            discoverOnly = true;
        else if (a == "--quiet")
            quiet = true;
        else if (a == "--proxy" && i + 1 < argc)
            mconfig::setProxyConfiguration(std::string(argv[++i]));
        else
            args.push_back(a);
    }
    if (args.size() != 3) {
        std::cerr << "usage: kmirrorbench [--discover-only] [--quiet] [--proxy ADDRESS] BASEURL RFP LFOLDER\n";
        return 2;
    }
    const std::string &baseurl = args[0], &rfp = args[1], &lfolder = args[2];

    std::mutex m;
    std::string lastStatus;
    Mirror mirror([&](const std::string &t) {
        std::lock_guard<std::mutex> g(m);
        lastStatus = t;
    });

    // SIGINT and SIGTERM are taken by one thread, which stops the run; the
    // workers, started later, inherit the blocked mask. SIGUSR2 only ends
    // the watcher when the run is over.
    sigset_t signals;
    sigemptyset(&signals);
    for (int sig : {SIGINT, SIGTERM, SIGUSR2})
        sigaddset(&signals, sig);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::atomic<int> stoppedBy{0};
    std::thread watcher([&mirror, &stoppedBy, signals] {
        int sig = 0;
        if (sigwait(&signals, &sig) == 0 && sig != SIGUSR2) {
            stoppedBy = sig;
            mirror.pause();
        }
    });
    struct WatcherEnd {
        std::thread &t;
        ~WatcherEnd()
        {
            pthread_kill(t.native_handle(), SIGUSR2);
            t.join();
        }
    } watcherEnd{watcher};

    NullBuffer null;
    std::streambuf *out = std::cout.rdbuf();
    if (quiet)
        std::cout.rdbuf(&null);  // the tree printout and per-file lines
    const auto start = std::chrono::steady_clock::now();
    mirror.read(baseurl, rfp);
    const double readTime = secondsSince(start);
    const auto copyStart = std::chrono::steady_clock::now();
    if (!discoverOnly)
        mirror.copy(lfolder);
    const double copyTime = secondsSince(copyStart);
    const double wall = secondsSince(start);
    std::cout.rdbuf(out);

    if (stoppedBy) {
        std::fprintf(stderr, "kmirrorbench: stopped by signal %d\n", int(stoppedBy));
        return 128 + stoppedBy;
    }
    const Tree::RootNode *tree = mirror.tree();
    const int folders = tree ? tree->nfolders : 0;
    const int files = tree ? tree->nfiles : 0;
    std::printf("read: %.3f s, %d folders, %d files\n", readTime, folders, files);
    if (discoverOnly) {
        std::printf("peak memory: %.1f MiB\n", peakMiB());
        return tree ? 0 : 1;
    }
    std::printf("copy: %.3f s, %d in place, %d failed\n", copyTime, mirror.downloaded(), mirror.failed());
    std::printf("wall time: %.3f s, %.1f files/s\n", wall, wall > 0 ? files / wall : 0.0);
    std::printf("last status: %s\n", lastStatus.c_str());
    if (const auto fatal = mirror.fatalError())
        std::fprintf(stderr, "kmirrorbench: %s\n", fatal->c_str());
    std::printf("peak memory: %.1f MiB\n", peakMiB());
    if (!tree)
        return 1;
    const int missing = missingFiles(*tree, lfolder);
    return missing == 0 && mirror.failed() == 0 && mirror.failedFolders() == 0 && !mirror.fatalError() ? 0 : 1;
}

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kmirrorbench: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "kmirrorbench: unknown error\n");
    }
    return 1;
}
