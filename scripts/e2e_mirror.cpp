// The mirror window walked through end to end, as a user drives it, with a
// check after every step: the real executable in mirror mode on the X
// display of DISPLAY (scripts/e2e_walk.sh runs it under xvfb-run) against a
// local listing server whose files come slowly enough that a run takes a
// few seconds. The window's one button is pressed with the keyboard (it has
// the focus), and F5 syncs again; its status lines and button text come
// back on the program's standard output (KESTRUNE_ECHO_STATUS); the
// server's request log tells what was fetched. The desktop opener is whatever `xdg-open` PATH finds
// (the script puts a stand-in there that logs to WORKDIR/xdg-open.log).
// Screenshots at 100 % and 200 % go to OUTDIR.
//   e2e_mirror <kestrune> <outdir> <workdir>
#include "listingserver.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

// After Qt and the standard library: the X11 headers define names that
// clash with theirs.
#include "xdrive.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace xdrive;

namespace {

// Starts and ends with a slash, so "/ftp" can go straight before it and a file's relative path
// straight after it.
const std::string RFP = "/tsg_sa/WG2_Arch/TSGS2_166_Orlando_2025-01/";
// Generous: a sanitized build is several times slower than a normal one.
constexpr auto STATUS_WAIT = 30s;
constexpr auto RUN_WAIT = 90s;
constexpr auto END_WAIT = 20s;

// What the server hands out for one file, kept so that the copy on disk can be compared with it:
// the bytes by scan, the time by the Restart step. Both time fields come from one broken-down time
// and name the same second.
struct ServedFile {
    std::string bytes;
    std::string lastModified;  // the server's time of the file
    std::time_t time = 0;
};

// Files below RFP, by their path below it.
using Files = std::map<std::string, ServedFile>;

// Bytes that differ from file to file and from place to place.
std::string contentOf(const std::string &path, std::size_t size)
{
    // The path is mixed into a 32-bit state, which shift-and-xor steps then carry from byte to
    // byte, the low eight bits being kept each time. The same path and size give the same bytes on
    // every run, so a piece written to the wrong place or under another file's name shows up in a
    // comparison.
    std::string out(size, '\0');
    std::uint32_t x = 2166136261u;
    for (char c : path)
        x = (x ^ std::uint8_t(c)) * 16777619u;
    for (std::size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x);
    }
    return out;
}

void addFiles(testsupport::ListingServer &s, Files &files, const std::string &folder, const std::string &stem,
              int count, int day)
{
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + stem + std::to_string(100 + i) + ".zip";
        // Seven size classes 41000 bytes apart, plus 97 bytes for each file: 180000 for i = 0,
        // 385485 for i = 5, 180679 for i = 7. With the counts used here no two files of one call
        // have the same size.
        const std::size_t size = 180000 + std::size_t(i % 7) * 41000 + std::size_t(i) * 97;
        ServedFile f;
        f.bytes = contentOf(path, size);
        std::tm tm{};
        tm.tm_year = 2025 - 1900;
        tm.tm_mon = 0;
        tm.tm_mday = day;
        tm.tm_hour = 8 + i % 10;
        tm.tm_min = (i * 7) % 60;
        tm.tm_sec = (i * 13) % 60;
        // timegm reads the fields as UTC, which the "GMT" text below and the comparison with
        // st_mtime rely on; mktime would shift them by the local zone. It also fills in the
        // weekday, so it has to run before strftime uses %a: day 14 with i = 5 becomes "Tue, 14
        // Jan 2025 13:35:05 GMT".
        f.time = timegm(&tm);
        char text[64];
        std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &tm);
        f.lastModified = text;
        char listed[32];
        // The listing shows the time without its seconds, 13:35 for 13:35:05, so the exact time
        // can only come from lastModified.
        std::strftime(listed, sizeof listed, "%Y/%m/%d %H:%M", &tm);
        s.addFile("/ftp" + RFP + path, f.bytes, listed, f.lastModified);
        // The key is the path below RFP with forward slashes, the same form that scan builds from
        // the disk.
        files[path] = f;
    }
}

struct Local {
    int complete = 0;  // under a final name
    int temporary = 0;
    std::vector<std::string> wrong;  // under a final name but not the server's bytes
    std::vector<std::string> completeNames;
};

bool isTemporary(const std::string &name)
{
    return name.find("__ZRK") != std::string::npos;
}

std::string readFile(const fs::path &path)
{
    // A file that cannot be opened gives an empty string and no error; the Open step counts on
    // this while the opener's log does not exist yet.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What the destination holds; with `compare`, every file under a final name
// is checked against the server's bytes.
Local scan(const std::string &folder, const Files &files, bool compare)
{
    // Runs while the program is still writing, so a missing folder means zero counts and an error
    // in the iteration ends the count early instead of throwing.
    Local l;
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return l;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const std::string name = it->path().filename().string();
        // The program's own database is no copy of a server file and would be counted as wrong.
        // The prefix test also leaves out names that go on after ".db".
        if (name == ".kestrune-mirror.db" || name.rfind(".kestrune-mirror.db", 0) == 0)
            continue;
        if (isTemporary(name)) {
            ++l.temporary;
            continue;
        }
        ++l.complete;
        // Relative to the folder scanned, not to the destination: below "Late" a name comes out
        // without "Late/" and matches no key of the map. A scan with `compare` therefore has to
        // start at the destination itself.
        const std::string rel = fs::relative(it->path(), folder).generic_string();
        l.completeNames.push_back(rel);
        if (compare) {
            const auto f = files.find(rel);
            // A file that the server never had counts as wrong too, not just one with different
            // bytes.
            if (f == files.end() || readFile(it->path()) != f->second.bytes)
                l.wrong.push_back(rel);
        }
    }
    return l;
}

std::string joinFirst(const std::vector<std::string> &names, std::size_t n = 5)
{
    // The number in brackets is the total, not the rest: seven names give five of them and then ",
    // ... (7)".
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < n; ++i)
        out += (i ? ", " : "") + names[i];
    if (names.size() > n)
        out += ", ... (" + std::to_string(names.size()) + ")";
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::cerr << "usage: e2e_mirror <kestrune> <outdir> <workdir>" << std::endl;
        return 2;
    }
    const QString exe = QString::fromLocal8Bit(argv[1]);
    const std::string outdir = argv[2], work = argv[3];
    const std::string dest = work + "/mirror/TSGS2_166_Orlando_2025-01";
    const std::string openLog = work + "/xdg-open.log";
    // Just the parent is made here; the destination itself does not exist until the program
    // creates it.
    fs::create_directories(work + "/mirror");

    testsupport::ListingServer server;
    Files files;
    // 48 documents and 12 drafts make the 60 files that the status and summary patterns below
    // spell out; a change of either count has to be carried over to them.
    addFiles(server, files, "Docs/", "S2-2501", 48, 14);
    addFiles(server, files, "Inbox/Drafts/", "Draft_S2-2501", 12, 15);
    server.addFolder("/ftp" + RFP + "Tdoc_List");
    // About five pieces of 64 KiB a file, each after a pause: ten workers
    // need a few seconds for the lot.
    server.setLatencyMs(20);
    server.setChunkDelayMs(80);
    const std::string base = server.baseUrl() + "/ftp";
    // Requests are counted from the server's start and never set back, so a later step has to
    // compare with a count taken before it.
    const auto fileRequests = [&](const std::string &path) { return server.requestsOf("/ftp" + RFP + path); };

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTRUNE_ECHO_STATUS"), QStringLiteral("1"));
    // A scale inherited from the caller would spoil the 100 % screenshots; the last step sets its
    // own in a copy of this environment.
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    const QStringList args{QStringLiteral("--cmd"),     QStringLiteral("mirror"),
                           QStringLiteral("--baseurl"), QString::fromStdString(base),
                           QStringLiteral("--rfp"),     QString::fromStdString(RFP),
                           QStringLiteral("--lfolder"), QString::fromStdString(dest)};

    Walk walk("mirror", outdir);
    const auto status = [&](Followed &p, const std::string &pattern, std::size_t from,
                            std::chrono::milliseconds wait = STATUS_WAIT) {
        // The search begins at `from`, a mark taken before the key press, so that a line of an
        // earlier step such as "button: Stop" cannot pass for the new one. The line is
        // dereferenced right after the check, which therefore must not return on failure.
        const auto line = p.waitLine(std::regex(pattern), from, wait);
        check(bool(line), "no line matching /" + pattern + "/; the last status: \"" + p.lastStatus() + "\"");
        // Cuts off the kind of line at the first ": " alone: "status: Downloading files [60/60]:
        // Completed" keeps its ending ": Completed".
        return line->substr(line->find(": ") + 2);
    };
    // The back-reference asks for the same number on both sides, so [60/60] matches and [59/60]
    // does not, and runs with other totals can share the pattern.
    const auto completed = "^status: Downloading files \\[([0-9]+)/\\1\\]: Completed$";
    const auto count = [](auto n) { return std::to_string(n); };
    // Starts a mirror process and waits for its window.
    const auto launch = [&](Followed &p, const QProcessEnvironment &e) {
        p.start(exe, args, e);
        Window w = 0;
        check(waitUntil(
                  [&] {
                      // The title alone could belong to another process's window, so the process
                      // id has to match as well.
                      for (Window c : windowsTitled("Download Folder"))
                          if (windowPid(c) == p.pid())
                              w = c;
                      return w != 0;
                  },
                  30s),
              "no window titled Download Folder");
        // Both lines are waited for before any key is sent. Searching from 0 is right here because
        // each Followed is started once.
        status(p, "^status: Press start to download$", 0);
        status(p, "^button: Start$", 0);
        return w;
    };
    // The same key starts, stops, restarts or opens, depending on what the button shows, so a step
    // waits for the new button text before the next one presses again.
    const auto press = [&](Window w) { pressKeys(w, {QStringLiteral("space")}); };
    // Every file under a final name is the server's, and no temporary file
    // is left.
    const auto intact = [&](const std::string &when) {
        const Local l = scan(dest, files, true);
        check(l.wrong.empty(), when + ": files under their final name that are not the server's: " + joinFirst(l.wrong));
        check(l.temporary == 0, when + ": " + count(l.temporary) + " temporary files left");
        return l;
    };
    const auto closeAndWait = [&](Followed &p, Window w) {
        // From here on the end of the process is wanted, so it is taken off the watch before the
        // window is closed.
        walk.unwatch(p);
        closeWindow(w);
        // The exit code means something only once the process has ended, hence this order. A
        // sanitizer report fails the step even if the exit code is 0.
        check(p.waitEnded(END_WAIT), p.name() + " still runs " + count(END_WAIT.count()) + " s after its window was closed");
        check(!p.crashed() && p.exitCode() == 0, p.name() + " ended with " + p.endText());
        if (const auto report = p.sanitizerReport())
            throw StepFailed(p.name() + " reported: " + *report);
    };

    Followed first("the first mirror", outdir + "/mirror-1.log");
    walk.watch(first);
    Window w = 0;
    // Steps are chained through `ok`: after the first failure the later ones are skipped, since
    // each builds on the window and the files that the one before left behind.
    bool ok = walk.step("start", [&] {
        w = launch(first, env);
        check(server.requestCount() == 0, "the window asked the server before its start");
        return "window \"" + windowName(w) + "\": \"Press start to download\", button Start";
    });

    // Filled by the Stop step and read by the Restart step, to tell files that were finished at
    // the stop from those cut off by it.
    std::set<std::string> doneAtStop;
    ok = ok && walk.step("Start", [&] {
        const std::size_t m = first.mark();
        press(w);
        status(first, "^button: Stop$", m);
        status(first, "^status: Downloading started$", m);
        // Under way: some files in place, others coming.
        check(waitUntil(
                  [&] {
                      // Both conditions matter to the next steps: finished files are what a
                      // restart must leave alone, and a temporary one shows that the stop will cut
                      // into running transfers.
                      const Local l = scan(dest, files, false);
                      return l.complete >= 10 && l.temporary > 0;
                  },
                  RUN_WAIT),
              "the downloads did not get under way: " + count(scan(dest, files, false).complete) + " files in place");
        check(server.requestsOf("/ftp" + RFP) >= 1, "the folder was not listed");
        status(first, "^status: Downloading files \\[[0-9]+/60\\]$", m);
        return "\"" + first.lastStatus() + "\"";
    });

    ok = ok && walk.step("Stop during downloads", [&] {
        const std::size_t m = first.mark();
        press(w);
        status(first, "^button: Restart$", m);
        status(first, "^status: Downloading paused$", m);
        const std::string shown = status(first, "^status: Paused$", m);
        // Scanned only after "Paused" has been shown. The number found on disk must equal the one
        // in the summary line, so a file that still arrived after the summary would fail the step.
        const Local l = intact("after the stop");
        // With all 60 files in place the stop would have interrupted nothing and the step would
        // prove nothing.
        check(l.complete < int(files.size()), "the run was not stopped: all files are in place");
        status(first, "^summary: Stopped at " + count(l.complete) + " of 60 files$", m);
        for (const auto &name : l.completeNames)
            doneAtStop.insert(name);
        return "\"" + shown + "\", " + count(l.complete) + " of " + count(files.size()) +
               " files in place, none half-written";
    });

    ok = ok && walk.step("Restart, run to the end", [&] {
        const std::size_t m = first.mark();
        press(w);
        status(first, "^button: Stop$", m);
        status(first, "^status: Downloading started$", m);
        const std::string shown = status(first, completed, m, RUN_WAIT);
        status(first, "^button: Open$", m);
        const Local l = intact("at the end");
        check(l.complete == int(files.size()), count(l.complete) + " of " + count(files.size()) + " files in place");
        std::vector<std::string> again, wrongTime;
        for (const auto &[path, f] : files) {
            const int asked = fileRequests(path);
            // A file cut off by the stop may rightly be asked for twice, so a count other than 1
            // is held only against files that were already complete then.
            if (asked != 1 && doneAtStop.count(path))
                again.push_back(path + " (" + count(asked) + ")");
            struct stat st {};
            // Whole seconds are compared. A file that cannot be read by stat is reported here as
            // well.
            if (::stat((dest + "/" + path).c_str(), &st) != 0 || st.st_mtime != f.time)
                wrongTime.push_back(path);
        }
        check(again.empty(), "files in place at the stop were fetched again: " + joinFirst(again));
        check(wrongTime.empty(), "files without the server's time: " + joinFirst(wrongTime));
        return "\"" + shown + "\", every file the server's, with its time; none fetched twice";
    });
    // Outside the steps, so it needs its own test: w is a real window only if the start succeeded.
    if (ok)
        shootSettled(w, outdir + "/mirror-100.png");

    ok = ok && walk.step("Open", [&] {
        const std::size_t m = first.mark();
        const int before = server.requestCount();
        press(w);
        const std::string shown = status(first, "^status: Opening the local folder$", m);
        std::string asked;
        check(waitUntil(
                  [&] {
                      // The opener is a separate process that writes its log in its own time, so
                      // the log is read again until the destination appears in it.
                      asked = readFile(openLog);
                      return asked.find(dest) != std::string::npos;
                  },
                  STATUS_WAIT),
              "the desktop opener was not asked for " + dest + " (it was asked for: \"" + asked + "\")");
        check(server.requestCount() == before, "opening the copy asked the server");
        return "\"" + shown + "\", the opener was asked for the destination";
    });

    // 25 documents come and one is revised: F5 in the same window fetches
    // those 26 alone and says so.
    ok = ok && walk.step("Sync again (F5)", [&] {
        addFiles(server, files, "Docs/", "S2-2501N", 25, 16);
        const std::string revised = "Docs/S2-2501105.zip";
        // A reference into the map, so that the later comparison uses the revised bytes. The
        // altered seed changes the content throughout and not just the 3000 bytes added at the
        // end; the listed date and the size change, while Last-Modified stays as it was.
        ServedFile &f = files[revised];
        f.bytes = contentOf(revised + " revised", f.bytes.size() + 3000);
        server.addFile("/ftp" + RFP + revised, f.bytes, "2025/01/16 18:40", f.lastModified);
        // Taken after the new files were added, so they start at 0, while the older files keep the
        // requests of the earlier runs.
        std::map<std::string, int> before;
        for (const auto &entry : files)
            before[entry.first] = fileRequests(entry.first);
        const std::size_t m = first.mark();
        pressKeys(w, {QStringLiteral("F5")});
        status(first, "^button: Stop$", m);
        const std::string shown = status(first, completed, m, RUN_WAIT);
        status(first, "^button: Open$", m);
        // 25 new, 1 changed and 59 untouched make the 85 files now on the server.
        const std::string summary = status(first, "^summary: 25 new, 1 changed, 59 up to date$", m);
        std::vector<std::string> asked;
        for (const auto &entry : files)
            if (fileRequests(entry.first) != before[entry.first])
                asked.push_back(entry.first);
        // The count and the name test belong together: 26 different names, each either the revised
        // file or one of the 25 new ones, can only be exactly those 26.
        check(asked.size() == 26, count(asked.size()) + " files were asked for: " + joinFirst(asked));
        for (const auto &name : asked)
            check(name == revised || name.find("S2-2501N") != std::string::npos, name + " was asked for again");
        intact("after the sync");
        shootSettled(w, outdir + "/mirror-sync-100.png");
        return "\"" + shown + "\", \"" + summary + "\", the 26 asked for alone";
    });

    ok = ok && walk.step("window closed", [&] {
        closeAndWait(first, w);
        return first.endText();
    });

    Followed second("the second mirror", outdir + "/mirror-2.log");
    ok = ok && walk.step("a second run on the same destination", [&] {
        walk.watch(second);
        const Window w2 = launch(second, env);
        const int filesBefore = server.fileRequestCount();
        const int listingsBefore = server.listingRequestCount();
        const std::size_t m = second.mark();
        press(w2);
        const std::string shown = status(second, completed, m, RUN_WAIT);
        status(second, "^button: Open$", m);
        check(server.fileRequestCount() == filesBefore,
              count(server.fileRequestCount() - filesBefore) + " files were fetched again");
        // Without this, a run that never looked at the server would also pass as having fetched
        // nothing.
        check(server.listingRequestCount() > listingsBefore, "the folders were not listed");
        intact("after the second run");
        closeAndWait(second, w2);
        return "\"" + shown + "\", no file fetched, " + count(server.listingRequestCount() - listingsBefore) +
               " listings";
    });

    // New files on the server: the next run has something to fetch.
    addFiles(server, files, "Late/", "S2-2501L", 30, 20);
    Followed third("the third mirror", outdir + "/mirror-3.log");
    ok = ok && walk.step("window closed during a download", [&] {
        walk.watch(third);
        const Window w3 = launch(third, env);
        const std::size_t m = third.mark();
        press(w3);
        status(third, "^button: Stop$", m);
        // The folder may not exist yet, which scan reports as zero. A temporary file in it means
        // that the close will hit a running transfer.
        check(waitUntil([&] { return scan(dest + "/Late", files, false).temporary > 0; }, RUN_WAIT),
              "no download of the new files got under way");
        walk.checkWatched();
        const auto t0 = std::chrono::steady_clock::now();
        closeAndWait(third, w3);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
        const Local l = intact("after the close");
        const int late = scan(dest + "/Late", files, false).complete;
        // If all 30 had arrived, the window would have been closed after the download and not
        // during it.
        check(late < 30, "all the new files came before the close");
        int asked = 0;
        // These files were added after the second run, so the plain sum needs no earlier count to
        // compare with.
        for (const auto &[path, f] : files)
            if (path.rfind("Late/", 0) == 0)
                asked += fileRequests(path);
        check(asked > 0, "none of the new files was asked for");
        return "ended " + count(ms.count()) + " ms after the close, " + third.endText() + "; " + count(late) +
               " of 30 new files in place, none half-written";
    });

    Followed large("the mirror at 200 %", outdir + "/mirror-200.log");
    ok = ok && walk.step("the rest fetched, screenshot at 200 %", [&] {
        walk.watch(large);
        QProcessEnvironment scaled = env;
        scaled.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        const Window w4 = launch(large, scaled);
        const std::size_t m = large.mark();
        press(w4);
        const std::string shown = status(large, completed, m, RUN_WAIT);
        status(large, "^button: Open$", m);
        const Local l = intact("at the end");
        // By now 60 + 25 + 30 = 115 files, including those that the close cut off; the revised one
        // kept its key and adds none.
        check(l.complete == int(files.size()), count(l.complete) + " of " + count(files.size()) + " files in place");
        shootSettled(w4, outdir + "/mirror-200.png");
        closeAndWait(large, w4);
        return "\"" + shown + "\"";
    });

    return ok ? 0 : 1;
}
