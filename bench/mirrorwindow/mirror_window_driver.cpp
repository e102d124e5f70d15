// Runs the kestrune executable in mirror mode against a local listing
// server that looks like a meeting folder, on the X display of DISPLAY.
//   shots <kestrune> <outdir> <prefix> [failures]
//                                       screenshots at start, searching,
//                                       mid-download, end;
//                                       with "failures", two files fail and the
//                                       end shows their list too; with "sync",
//                                       a stop at a third, then after the end
//                                       25 documents come and one is revised,
//                                       F5 syncs again, and the list of what
//                                       came is shown
//   close <kestrune> <rounds>           closes the window mid-download and
//                                       reports the time until the process ends
#include "listingserver.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// After Qt: the X11 headers define names that clash with Qt's.
#include "xdrive.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using namespace xdrive;

namespace {

// As the explorer starts it: base URL with "/ftp", folder path with a
// trailing "/", a download folder below the per-user application data.
const std::string RFP = "/tsg_sa/WG2_Arch/TSGS2_165_Hyderabad_2024-10/";
// Appended to the path of a temporary folder, hence the leading "/".
const std::string LOCAL = "/Users/firstname.lastname/AppData/Roaming/Kestrune/download/TSGS2_165_Hyderabad_2024-10";

// The number and total size of the files on offer. shots and closeBench measure progress against
// files, so it has to match what the mirror can really fetch.
struct Served {
    int files = 0;
    std::uint64_t bytes = 0;
};

// Fills the server with 80 + 12 + 6 + 3 = 101 files and returns their totals. The file lambda does
// both the adding and the counting, so a file added past it would be missing from the totals.
Served serveMeeting(testsupport::ListingServer &s)
{
    Served n;
    const std::string root = "/ftp/tsg_sa/WG2_Arch/TSGS2_165_Hyderabad_2024-10";
    auto file = [&](const std::string &path, std::uint64_t size) {
        s.addGeneratedFile(root + path, size, "2024/10/18 09:12");
        ++n.files;
        n.bytes += size;
    };
    // Names run from S2-2409010 to S2-2409089 and sizes from 40,000 to 665,601 bytes. shots relies
    // on two of these names, S2-2409012 and S2-2409015.
    for (int i = 0; i < 80; ++i)
        file("/Docs/S2-24090" + std::to_string(10 + i) + ".zip", 40000 + std::uint64_t(i) * 7919);
    for (int i = 0; i < 12; ++i)
        file("/Inbox/Drafts/Draft_S2-2409" + std::to_string(200 + i) + "-r" + std::to_string(i % 3) + ".zip",
             25000 + std::uint64_t(i) * 3001);
    for (int i = 0; i < 6; ++i)
        file("/Inbox/Chair_Notes/Chair_notes_day" + std::to_string(i + 1) + ".docx", 180000);
    // A "#" would start the fragment of a URL, so these three names arrive only if they are
    // escaped in the request.
    file("/Agenda/S2-2409000_Agenda_SA2#165.docx", 95000);
    file("/Invitation/Invitation_SA2#165_Hyderabad.pdf", 410000);
    file("/Report/Draft_Report_SA2#165_v0.1.0.zip", 650000);
    // An empty folder, which adds nothing to the file count.
    s.addFolder(root + "/Tdoc_List");
    return n;
}

// The mapped top-level window whose title begins with "Download Folder".
Window findMirrorWindow()
{
    // 0 is no valid window in X11, so launch can poll for a result other than 0. The search goes
    // by title over the display, so a second mirror window open there could be taken instead.
    const std::vector<Window> found = windowsTitled("Download Folder");
    return found.empty() ? 0 : found.front();
}

// A press and release of the left button at (x, y) in logical window pixels.
void click(Window w, int x, int y)
{
    // Qt draws the window larger by this factor, while X events count device pixels: at 1.5 the
    // point (435, 105) becomes (652, 157).
    const double scale = std::getenv("QT_SCALE_FACTOR") ? std::atof(std::getenv("QT_SCALE_FACTOR")) : 1.0;
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = display();
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(display());
        e.xbutton.x = int(x * scale);
        e.xbutton.y = int(y * scale);
        e.xbutton.button = Button1;
        e.xbutton.same_screen = True;
        // X reports the button state from just before the event, so the button counts as held in
        // the release but not in the press.
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        XSendEvent(display(), w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    // Xlib only queues the events; without the flush they might not reach the server before the
    // caller starts to wait for their effect.
    XFlush(display());
}

// The same button starts, stops and restarts the run, as shots uses it. The position is fixed, so
// a change to the window's layout has to be followed here.
void clickStart(Window w) { click(w, 435, 105); }

struct Local {
    int complete = 0;
    int temporary = 0;
};

// Counts the files below folder by name: those with __ZRK are unfinished transfers, the others are
// complete. The mirror's database is skipped, since it would make the count one too high. A folder
// that does not exist yet gives zeros, which lets callers poll from the start.
Local scan(const std::string &folder)
{
    Local l;
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return l;
    for (const auto &e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().filename() != ".kestrune-mirror.db")
            ++(e.path().filename().string().find("__ZRK") != std::string::npos ? l.temporary : l.complete);
    return l;
}

// A QProcess cannot be copied, so launch fills an object owned by the caller. Its destructor kills
// a process that still runs, which covers the early returns in shots and closeBench.
struct Launched {
    QProcess process;
    Window window = 0;
};

bool launch(Launched &l, const std::string &exe, const testsupport::ListingServer &s, const std::string &lfolder)
{
    l.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Only the parent is created, because the log file next to lfolder needs it. The log lies
    // outside lfolder, so scan does not count it.
    fs::create_directories(fs::path(lfolder).parent_path());
    l.process.setStandardOutputFile(QString::fromStdString(lfolder + ".log"));
    l.process.start(QString::fromStdString(exe),
                    {"--cmd", "mirror", "--baseurl", QString::fromStdString(s.baseUrl() + "/ftp"), "--rfp",
                     QString::fromStdString(RFP), "--lfolder", QString::fromStdString(lfolder), "--geo", "40x40"});
    if (!l.process.waitForStarted(10000))
        return false;
    // The lambda stores the window as it tests it, so l.window is set when this returns true.
    return waitUntil([&] { return (l.window = findMirrorWindow()) != 0; }, std::chrono::seconds(20));
}

int shots(const std::string &exe, const std::string &outdir, const std::string &prefix, bool failures, bool sync)
{
    testsupport::ListingServer s;
    Served served = serveMeeting(s);
    const std::string root = "/ftp/tsg_sa/WG2_Arch/TSGS2_165_Hyderabad_2024-10";
    if (failures) {
        s.setStatus(root + "/Docs/S2-2409012.zip", 404);
        s.setStatus(root + "/Inbox/Drafts", 403);
        // The file answered 404 and the 12 drafts in the folder answered 403 cannot arrive: 101 -
        // 13 = 88. Without this the wait for the end of the download would run into its timeout.
        served.files -= 13;
    }
    // Both delays stretch the download, so that there is time to catch it halfway.
    s.setLatencyMs(60);
    s.setChunkDelayMs(25);
    QTemporaryDir tmp;
    const std::string lfolder = tmp.path().toStdString() + LOCAL;
    // Declared after tmp and so destroyed first: the process has ended before its download folder
    // is deleted.
    Launched l;
    if (!launch(l, exe, s, lfolder)) {
        std::cerr << "the mirror window did not appear" << std::endl;
        return 1;
    }
    std::cout << "window title: " << windowName(l.window) << std::endl;
    // Let the first frames be painted.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    shoot(l.window, outdir + "/" + prefix + "-1-start.png");
    // One folder's listing hangs for a moment, so that the search shows.
    const std::string held = root + "/Inbox";
    s.setStalled(held, true);
    clickStart(l.window);
    if (!waitUntil([&] { return s.stalledNow() > 0; }, std::chrono::seconds(20))) {
        std::cerr << "the search did not start" << std::endl;
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    shoot(l.window, outdir + "/" + prefix + "-1-searching.png");
    s.setStalled(held, false);
    // A third is 33 of 101 files, or 29 of 88 with failures.
    if (!waitUntil([&] { return scan(lfolder).complete >= served.files / 3; }, std::chrono::seconds(60))) {
        std::cerr << "the download did not start" << std::endl;
        return 1;
    }
    shoot(l.window, outdir + "/" + prefix + "-2-downloading.png");
    if (sync) {
        clickStart(l.window);  // Stop
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        shoot(l.window, outdir + "/" + prefix + "-2-stopped.png");
        clickStart(l.window);  // Restart
    }
    // Temporary files do not count as complete, so equality means that each expected file has its
    // final name.
    if (!waitUntil([&] { return scan(lfolder).complete == served.files; }, std::chrono::seconds(120))) {
        std::cerr << "the download did not end" << std::endl;
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    shoot(l.window, outdir + "/" + prefix + "-3-end.png");
    if (sync) {
        // Adds S2-2409210 to S2-2409234, names that the first listing of Docs did not have.
        for (int i = 0; i < 25; ++i)
            s.addGeneratedFile(root + "/Docs/S2-24092" + std::to_string(10 + i) + ".zip", 52000 + std::uint64_t(i) * 811,
                               "2024/10/19 16:05");
        // Replaces a document already served: its size goes from 79,595 to 91,234 bytes and its
        // date changes, so the next sync can see that it was revised.
        s.addGeneratedFile(root + "/Docs/S2-2409015.zip", 91234, "2024/10/19 16:20");
        pressKeys(l.window, {QStringLiteral("F5")});
        // The revised document was there before and does not change the count, so the target is
        // 101 + 25 = 126.
        if (!waitUntil([&] { return scan(lfolder).complete == served.files + 25; }, std::chrono::seconds(60))) {
            std::cerr << "the sync did not bring the new files" << std::endl;
            return 1;
        }
        // The count above cannot tell whether the revised document has come too; the pause gives
        // it time, and the window time to show the result.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        shoot(l.window, outdir + "/" + prefix + "-4-synced.png");
        std::vector<Window> dialogs;
        // The line above the status line opens the list of what came.
        if (!waitUntil(
                [&] {
                    // A single click may come too early, so it is repeated about once a second for
                    // up to ten seconds. The inner wait leaves dialogs filled when it succeeds,
                    // which makes front() valid below.
                    click(l.window, 100, 90);
                    return waitUntil([&] { return !(dialogs = windowsTitled("New and changed files")).empty(); },
                                     std::chrono::seconds(1));
                },
                std::chrono::seconds(10))) {
            std::cerr << "the list of new files did not open" << std::endl;
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        shoot(dialogs.front(), outdir + "/" + prefix + "-5-arrivals.png");
        closeWindow(dialogs.front());
    }
    if (failures) {
        std::vector<Window> dialogs;
        // The status line opens the list.
        if (!waitUntil(
                [&] {
                    // Same pattern as for the new files, but aimed 20 pixels lower, at the status
                    // line.
                    click(l.window, 100, 110);
                    return waitUntil([&] { return !(dialogs = windowsTitled("Failures")).empty(); },
                                     std::chrono::seconds(1));
                },
                std::chrono::seconds(10))) {
            std::cerr << "the list of failures did not open" << std::endl;
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        shoot(dialogs.front(), outdir + "/" + prefix + "-4-failures.png");
        closeWindow(dialogs.front());
    }
    closeWindow(l.window);
    // exitCode means something only once the process has finished, hence the wait before it is
    // printed.
    l.process.waitForFinished(10000);
    std::cout << "files " << served.files << ", exit " << l.process.exitCode() << std::endl;
    return 0;
}

// Each round uses a new folder and a new process, and waits for that process to end, so that the
// next search by title does not find the old window. A round that fails to get going ends the
// whole run without figures.
int closeBench(const std::string &exe, int rounds)
{
    testsupport::ListingServer s;
    const Served served = serveMeeting(s);
    s.setChunkDelayMs(25);
    std::vector<double> ms;
    int leftovers = 0;
    for (int r = 0; r < rounds; ++r) {
        QTemporaryDir tmp;
        const std::string lfolder = tmp.path().toStdString() + LOCAL;
        Launched l;
        if (!launch(l, exe, s, lfolder))
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        clickStart(l.window);
        // Closing counts as mid-download only with a transfer under way and more than 10 files
        // already done.
        if (!waitUntil([&] { return scan(lfolder).temporary > 0 && scan(lfolder).complete > 10; },
                       std::chrono::seconds(60)))
            return 1;
        const auto t0 = Clock::now();
        closeWindow(l.window);
        l.process.waitForFinished(30000);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // Has to happen before the end of the round, when tmp deletes the folder.
        leftovers += scan(lfolder).temporary;
    }
    std::sort(ms.begin(), ms.end());
    // Minimum, median and maximum rely on the sort above. For an even number of rounds the median
    // is the upper of the two middle values: the third smallest of four.
    std::cout << "close mid-download -> process end, " << rounds << " rounds of " << served.files
              << " files: min " << ms.front() << " ms, median " << ms[ms.size() / 2] << " ms, max " << ms.back()
              << " ms; temporary files left: " << leftovers << std::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    // a[4] is read only after the size check before it. A fifth word other than failures or sync
    // is ignored, and the plain screenshots are taken.
    if ((a.size() == 4 || a.size() == 5) && a[0] == "shots")
        return shots(a[1], a[2], a[3], a.size() == 5 && a[4] == "failures", a.size() == 5 && a[4] == "sync");
    // At least one round is run, also for 0 or text that is no number, because closeBench reads
    // the first and last entry of its results.
    if (a.size() == 3 && a[0] == "close")
        return closeBench(a[1], std::max(1, std::atoi(a[2].c_str())));
    std::cerr << "usage: mirror_window_driver shots <kestrune> <outdir> <prefix> [failures|sync]\n"
                 "       mirror_window_driver close <kestrune> <rounds>"
              << std::endl;
    return 2;
}
