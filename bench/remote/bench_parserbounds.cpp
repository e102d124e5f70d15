// The listing parser's bounds on hostile pages: for each page, the time
// httpdir takes to fail it and the growth of the process's peak resident
// size meanwhile; then how soon a parse in progress ends once the cancel
// flag is set. The pages are served gzipped by a child process, so that the
// server's copies do not count. Linux only (reads /proc).
//   build/bench/remote/bench_parserbounds
#include "gzip.h"
#include "listingserver.h"
#include "remote/httpdir.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string repeat(const std::string &s, int times)
{
    std::string out;
    // The full size is reserved at once, so that building pages of many megabytes does not copy
    // the text again and again.
    out.reserve(s.size() * size_t(times));
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

// A real-looking folder of `rows` documents.
std::string docsFolder(int rows)
{
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Index of /Docs/</title></head>"
                       "<body>\n<h1>Index of /Docs/</h1>\n<table>\n"
                       "<tr><th></th><th>Name</th><th>Last modified</th><th>Size</th></tr>\n";
    for (int i = 0; i < rows; ++i) {
        const std::string name = "S2-24" + std::to_string(100000 + i) + ".zip";
        // The size column has a decimal comma and starts over every 900 rows: row 901 reads "1,5
        // KB".
        html += "<tr><td><img src=\"/icons/file.gif\" alt=\"\"></td><td><a href=\"" + name + "\">" + name
                + "</a></td><td>2024/02/29 17:03</td><td>" + std::to_string(i % 900) + ",5 KB</td></tr>\n";
    }
    return html + "</table>\n</body></html>\n";
}

// Rows of `cells` bare cells, each its own slice with a tree of some 250
// bytes a cell, among 6,000 listing rows: slices that cannot all parse at once.
std::string heavyRows(int rows, int cells)
{
    std::string html = "<html><body><table>\n";
    // `to` is exclusive, so the two calls below name the rows n0 to n2999 and n3000 to n5999,
    // without gap or repeat.
    const auto listing = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            html += "<tr><td></td><td>n" + std::to_string(i) + "</td><td>2024/02/10 10:30</td><td>1 KB</td></tr>\n";
    };
    listing(0, 3000);
    // With 8 rows of 280,000 cells, at some 250 bytes a cell, one row's tree takes about 70 MB and
    // all eight together about 560 MB.
    for (int i = 0; i < rows; ++i)
        html += "<tr>" + repeat("<td>", cells) + "</tr>\n";
    listing(3000, 6000);
    return html + "</table></body></html>\n";
}

// One test page: the path it is served under, the label printed with its figures, and its text.
// The server process and the measuring process each build their own set from pages().
struct Page {
    const char *path;
    const char *what;
    std::string html;
};

std::vector<Page> pages()
{
    // The order matters: main picks pages by index for the runs with several copies and for the
    // Stop figures, so a new page belongs at the end.
    return {
        {"/templates/", "300,000 nested <template>", "<table>" + repeat("<template>", 300000)},
        {"/divs/", "200,000 nested <div>", "<table>" + repeat("<div>", 200000)},
        {"/cells/", "16 MB of bare <td>", "<table><tr>" + repeat("<td>", 4 * 1024 * 1024)},
        {"/docs/", "a Docs folder of 20,000 rows", docsFolder(20000)},
        {"/rows/", "8 rows of 280,000 bare <td>", heavyRows(8, 280000)},
        {"/nested/", "1,000 tables around 1,900 rows",
         repeat("<table><tr><td>", 1000) + "<table>"
             + repeat("<tr><td></td><td>n</td><td>2024/02/10 10:30</td><td>1 KB</td></tr>", 1900)},
        {"/longname/", "a name of 31 MB",
         "<table><tr><td></td><td>" + std::string(31 * 1024 * 1024, 'n') + "</td><td>d</td><td>1 KB</td></tr></table>"},
        {"/sloppy/", "a stray <b> before 7,000 rows",
         "<table>" + repeat("<b><tr><td></td><td>n</td><td>2024/02/10 10:30</td><td>1 KB</td></tr>", 7000)},
    };
}

// Reads one figure in kB from the process's status, such as VmRSS (resident now) or VmHWM (peak
// resident). The colon in the prefix makes the whole field name match; atol then skips the blanks
// and stops before the unit. Gives -1 if no line has the field.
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

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// httpdir on `copies` pages at once, each on a thread of its own.
void measure(const std::string &base, const Page &page, int copies)
{
    // Without this reset a small page would show the peak of a larger one measured earlier. The
    // stream is a temporary, so it is flushed and closed by the end of the statement, before VmRSS
    // is read.
    std::ofstream("/proc/self/clear_refs") << "5";  // peak := current
    const long before = statusKb("VmRSS");
    // One slot per thread, sized before the first thread starts, so that the threads can write
    // without a lock. Only the first copy's outcome is printed.
    std::vector<std::string> outcomes(static_cast<size_t>(copies));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < copies; ++i)
        threads.emplace_back([&, i] {
            try {
                const auto entries = remote::httpdir(remote::ProxySettings(), std::string(page.path), base);
                outcomes[size_t(i)] = std::to_string(entries ? entries->size() : 0) + " entries";
            } catch (const std::exception &e) {
                // A page the parser refuses ends up here, and the message becomes the printed
                // outcome. It must not leave the thread's function, as that would end the program.
                outcomes[size_t(i)] = e.what();
            }
        });
    for (auto &t : threads)
        t.join();
    // Taken after all joins, so the time is that of the slowest copy, and the peak covers all
    // copies together.
    const double ms = msSince(start);
    const long peak = statusKb("VmHWM");
    std::printf("%-30s x%d  %8.0f ms  peak growth %7.1f MB  (%s)\n", page.what, copies, ms, (peak - before) / 1024.0,
                outcomes[0].c_str());
}

// The flag set `delayMs` into read_listing; the time from then until it returns.
void cancelLatency(const char *what, const std::string &html)
{
    double worst = 0;
    std::string outcome;
    // Each delay gets a new thread and a parse from the beginning, so the flag falls at different
    // stages of the work.
    for (const int delayMs : {5, 20, 50, 100, 200, 400}) {
        std::atomic<bool> cancel{false};
        std::atomic<bool> done{false};
        Clock::time_point returned;
        std::thread parse([&] {
            try {
                remote::read_listing(html, &cancel);
                outcome = "finished first";
            } catch (const std::exception &e) {
                outcome = e.what();
            }
            // `returned` and `outcome` are plain variables: the thread writes them, and the main
            // thread reads them only after join().
            returned = Clock::now();
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // Read before the flag is set: a parse that has already finished says nothing about
        // cancelling and is left out. If that holds for every delay, the worst latency prints as
        // 0.0.
        const bool early = done;
        const auto set = Clock::now();
        cancel = true;
        parse.join();
        if (!early) {
            const double ms = std::chrono::duration<double, std::milli>(returned - set).count();
            worst = std::max(worst, ms);
            std::printf("  %-28s cancel at %3d ms: returned %6.1f ms later (%s)\n", what, delayMs, ms, outcome.c_str());
        }
    }
    std::printf("%-30s worst Stop latency: %.1f ms\n", what, worst);
}

} // namespace

int main()
{
    int ready[2];
    if (pipe(ready) != 0)
        return 1;
    // Forked while the process has just one thread, since a child gets only the thread that called
    // fork. The server is created in the child, so its memory stays out of the parent's figures.
    const pid_t server = fork();
    if (server == 0) {
        testsupport::ListingServer s;
        for (const Page &p : pages()) {
            s.setPage(p.path, testsupport::gzip(p.html));
            s.setContentEncoding(p.path, "gzip");
        }
        const int port = s.port();
        // Sent only after every page is set, so the parent's read both delivers the port and waits
        // until the pages are in place.
        if (write(ready[1], &port, sizeof port) != sizeof port)
            _exit(1);
        // Keeps the server up until the parent's SIGTERM.
        pause();
        _exit(0);
    }
    int port = 0;
    if (read(ready[0], &port, sizeof port) != sizeof port)
        return 1;
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    try {  // loads the libraries, so that only the listings count
        remote::httpdir(remote::ProxySettings(), std::string("/none/"), base);
    } catch (...) {
    }

    std::printf("httpdir on pages served gzipped (time until it returns, peak resident growth):\n");
    // Built before the first measurement, so these strings are part of the resident size each
    // growth is counted from.
    const std::vector<Page> all = pages();
    for (const Page &p : all)
        measure(base, p, 1);
    // Several copies at once, to show how the peak grows with parallel listings: the bare cells,
    // the Docs folder, the heavy rows, the nested tables (ten copies) and the long name.
    measure(base, all[2], 4);
    measure(base, all[3], 4);
    measure(base, all[4], 4);
    measure(base, all[5], 10);
    measure(base, all[6], 4);
    // The Stop figures below parse strings in memory and need no server; waitpid reaps the child.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);

    std::printf("\nStop: the cancel flag set while read_listing works on a page in memory:\n");
    cancelLatency("16 MB of bare <td>", all[2].html);
    cancelLatency("a Docs folder of 200,000 rows", docsFolder(200000));
    cancelLatency("9,000 nested <div>, 5,000 <i>", "<table>" + repeat("<div>", 9000) + repeat("<i>x</i>", 5000));
    return 0;
}
