// Peak memory of one listing of 200,000 rows (about 22 MB of HTML): the
// growth of the process's peak resident size while httpdir fetches and parses
// the page. The page is served by a child process so that the server's own
// copies do not count. Linux only (reads /proc).
//   build/bench/remote/bench_listingmemory [rows]
#include "listingserver.h"
#include "remote/httpdir.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string page(int rows)
{
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Index of /big/</title></head>"
                       "<body>\n<h1>Index of /big/</h1>\n<table>\n"
                       "<tr><th></th><th>Name</th><th>Last modified</th><th>Size</th></tr>\n";
    for (int i = 0; i < rows; ++i) {
        const bool dir = i % 10 == 0;
        const std::string name = (dir ? "TSGS2_" : "S2-23") + std::to_string(100000 + i) + (dir ? "" : ".zip");
        html += "<tr><td></td><td><a href=\"" + name + "\">" + name
                + "</a></td><td>2023/04/30 12:34</td><td>" + (dir ? "" : std::to_string(i % 900) + ",5 KB")
                + "</td></tr>\n";
    }
    return html + "</table>\n</body></html>\n";
}

long statusKb(const char *field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string want = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(want, 0) == 0)
            return std::atol(line.c_str() + want.size());
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 200000;
    int ready[2];
    if (pipe(ready) != 0)
        return 1;
    const pid_t server = fork();
    if (server == 0) {
        testsupport::ListingServer s;
        s.setPage("/big/", page(rows));
        const int port = s.port();
        if (write(ready[1], &port, sizeof port) != sizeof port)
            _exit(1);
        pause();
        _exit(0);
    }
    int port = 0;
    if (read(ready[0], &port, sizeof port) != sizeof port)
        return 1;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const size_t pageBytes = page(rows).size();

    // A first small request loads the libraries, so that only the listing counts.
    try {
        remote::httpdir(remote::ProxySettings(), std::string("/none/"), base);
    } catch (...) {
    }
    std::ofstream("/proc/self/clear_refs") << "5";  // peak := current
    const long before = statusKb("VmRSS");
    size_t entries = 0;
    try {
        entries = remote::httpdir(remote::ProxySettings(), std::string("/big/"), base).value_or(
            std::vector<remote::ListingEntry>{}).size();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    const long peak = statusKb("VmHWM");
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    std::printf("rows: %d  entries: %zu  page: %.1f MB\n", rows, entries, pageBytes / 1e6);
    std::printf("resident before: %.1f MB  peak during httpdir: %.1f MB  growth: %.1f MB = %.1f x the page\n",
                before / 1024.0, peak / 1024.0, (peak - before) / 1024.0, (peak - before) * 1024.0 / pageBytes);
    return entries == size_t(rows) ? 0 : 1;
}
