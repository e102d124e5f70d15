// End-to-end run of the explorer as a user drives it, on the X display of
// DISPLAY (scripts/e2e_explorer.sh runs it under xvfb-run): a local listing
// server holds a meeting tree; the real executable is started in explorer
// mode and driven with xdotool (real pointer and key events). Screenshots go
// to OUTDIR; the desktop opener is whatever `xdg-open` PATH finds.
//   e2e_explorer <kestrune> <outdir> <workdir>
#include "listingserver.h"
#include "zipwriter.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// After Qt: the X11 headers define names that clash with Qt's.
#include "xdrive.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using namespace xdrive;

namespace {

// Tests the explorer from outside: it fills a local server with a meeting tree, starts the
// executable against it as a child process, and steers the windows with pointer and key events.
// Success is judged by window titles, files on disk and the opener's log. The steps build on each
// other, since each click aims at a row that the step before brought into view. Positions come
// from the environment; without a row height the run stops after one screenshot, from which they
// can be measured. A failed check prints its reason and returns 1.
const std::string AREA = "/tsg_sa/WG2_Arch";
const std::string MEETING = AREA + "/TSGS2_165_Hyderabad_2024-10";
const std::string DATE = "2024/10/18 09:12";

// Counts the files placed anywhere under Inbox, here 5 + 6 + 1 = 12. The mirror check waits for
// exactly this number, so a file added to that tree must raise it as well.
int servedInbox = 0;

// The tree and the clicks in main belong together: main picks rows by number, counted from 0, with
// this meeting at 3 in its area and Docs at 1 and Inbox at 2 inside it. A folder added before one
// of these shifts the rows that main must click.
void serveMeetings(testsupport::ListingServer &s)
{
    // Server paths carry the /ftp prefix because the base URL given to the explorer ends in it;
    // AREA and MEETING stay without it, as main passes them relative to that URL.
    const std::string root = "/ftp" + MEETING;
    for (const char *m : {"TSGS2_162_Fukuoka_2024-05", "TSGS2_163_Jeju_2024-05", "TSGS2_164_Maastricht_2024-08"})
        s.addFolder("/ftp" + AREA + "/" + m, "2024/08/30 16:20");
    s.addFolder(root, "2024/10/21 07:45");
    s.addFile("/ftp" + AREA + "/Meeting_calendar.htm", "<html><body>SA2 meetings</body></html>", "2024/09/02 10:00");
    s.addFolder(root + "/Agenda", DATE);
    s.addFolder(root + "/Docs", DATE);
    s.addFolder(root + "/Inbox", DATE);
    s.addFolder(root + "/Invitation", DATE);
    s.addFolder(root + "/Report", DATE);
    s.addFolder(root + "/Tdoc_List", DATE);
    for (int i = 0; i < 8; ++i) {
        const std::string id = "S2-24090" + std::to_string(10 + i);
        // For i = 2 this is S2-2409012.zip, holding one document of 23,000 times 'c' and dated
        // 2024/10/16 12:02. Main later looks for that document's name in the opener's log.
        s.addFile(root + "/Docs/" + id + ".zip",
                  testzip::bytes({{id + " CR 23.501 Rel-19.docx", std::string(20000 + i * 1500, char('a' + i))}}),
                  "2024/10/1" + std::to_string(4 + i % 5) + " 1" + std::to_string(i) + ":0" + std::to_string(i));
    }
    s.addGeneratedFile(root + "/Docs/TDoc_List_Meeting_SA2#165.xlsx", 251904, "2024/10/18 23:58");
    for (int i = 0; i < 5; ++i) {
        s.addGeneratedFile(root + "/Inbox/Chair_Notes/Chair_notes_day" + std::to_string(i + 1) + ".docx",
                           150000 + i * 10000, DATE);
        ++servedInbox;
    }
    for (int i = 0; i < 6; ++i) {
        s.addGeneratedFile(root + "/Inbox/Drafts/Draft_S2-24092" + std::to_string(10 + i) + "-r1.zip",
                           30000 + i * 3001, DATE);
        ++servedInbox;
    }
    s.addGeneratedFile(root + "/Inbox/Agenda_with_Tdocs_Day5.docx", 88000, DATE);
    ++servedInbox;
}

// Waits for xdotool to end and then pauses, which gives the explorer time to handle the event
// before the next one is sent.
void xdotool(const QStringList &args)
{
    QProcess::execute(QStringLiteral("xdotool"), args);
    std::this_thread::sleep_for(150ms);
}

// Pointer actions at (x, y) inside window w, in window pixels.
void clickAt(Window w, int x, int y, int repeat = 1, const QString &modifier = QString())
{
    const QString id = QString::number(w);
    xdotool({"mousemove", "--window", id, QString::number(x), QString::number(y)});
    // The key is held down around the click and must be released after it, or it would still count
    // as pressed for the clicks and typing that follow.
    if (!modifier.isEmpty())
        xdotool({"keydown", modifier});
    xdotool({"click", "--repeat", QString::number(repeat), "--delay", "80", "1"});
    if (!modifier.isEmpty())
        xdotool({"keyup", modifier});
}

// A file that does not exist yet reads as an empty string, so the waits in main can poll the
// opener's log before its first entry is written.
std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts regular files at every depth, and gives 0 for a folder that does not exist yet. Names
// containing "__ZRK" and the mirror's database are left out, because main waits for an exact
// number of files and these would upset it.
int countFiles(const std::string &folder)
{
    int n = 0;
    std::error_code ec;
    if (!fs::exists(folder, ec))
        return 0;
    for (const auto &e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().filename().string().find("__ZRK") == std::string::npos
            && e.path().filename() != ".kestrune-mirror.db")
            ++n;
    return n;
}

// The explorer's geometry under Xvfb at 100 %: first table row centre and
// row pitch, the toolbar icons and the address field (see the screenshots).
struct Layout {
    int rowX = 60;
    int row0Y = 0;
    int rowH = 0;
    int downloadX = 0, downloadY = 0;
    int folderOpenX = 0, folderOpenY = 0;
    int addressX = 0, addressY = 0;
    // Rows count from 0: with row0Y = 100 and rowH = 24, row 3 is at 172.
    int rowY(int i) const { return row0Y + i * rowH; }
};

// Reads the positions from the environment, except rowX, which keeps its default. An unset
// variable gives the fallback 0, and so does text that atoi cannot read as a number; a rowH of 0
// is what main takes as "no layout given".
Layout layoutFromEnv()
{
    Layout l;
    auto get = [](const char *name, int fallback) {
        const char *v = std::getenv(name);
        return v ? std::atoi(v) : fallback;
    };
    l.row0Y = get("E2E_ROW0_Y", 0);
    l.rowH = get("E2E_ROW_H", 0);
    l.downloadX = get("E2E_DOWNLOAD_X", 0);
    l.downloadY = get("E2E_DOWNLOAD_Y", 0);
    l.addressX = get("E2E_ADDRESS_X", 0);
    l.folderOpenX = get("E2E_FOLDEROPEN_X", 0);
    l.folderOpenY = get("E2E_FOLDEROPEN_Y", 0);
    l.addressY = get("E2E_ADDRESS_Y", 0);
    return l;
}

// Returns the exit status, so that a failing check in main can report and leave in one statement.
int fail(const std::string &what)
{
    std::cerr << "FAILED: " << what << std::endl;
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: e2e_explorer <kestrune> <outdir> <workdir>" << std::endl;
        return 2;
    }
    const std::string exe = argv[1], outdir = argv[2], work = argv[3];
    const std::string downloads = work + "/downloads/";
    const std::string openLog = work + "/xdg-open.log";
    fs::create_directories(downloads);

    testsupport::ListingServer server;
    serveMeetings(server);
    server.setLatencyMs(40);
    server.setChunkDelayMs(10);
    const QString base = QString::fromStdString(server.baseUrl() + "/ftp");
    std::cout << "server " << base.toStdString() << std::endl;

    QProcess explorer;
    // Error output goes into the same log file as standard output.
    explorer.setProcessChannelMode(QProcess::MergedChannels);
    explorer.setStandardOutputFile(QString::fromStdString(work + "/explorer.log"));
    explorer.start(QString::fromStdString(exe), {"--cmd", "veltrane", "--baseurl", base, "--rfp",
                                                 QString::fromStdString(AREA + "/"), "--lfolder",
                                                 QString::fromStdString(downloads)});
    if (!explorer.waitForStarted(10000))
        return fail("the explorer did not start");
    Window w = 0;
    // The condition also stores its result: w becomes the first window with the title, and a
    // window id of 0 counts as not found.
    if (!waitUntil([&] { auto v = windowsTitled("Veltrane"); return !v.empty() && (w = v.front()); }, 20s))
        return fail("no Veltrane window");
    // A window can be found by its title before its contents are drawn, hence the pause before the
    // picture.
    std::this_thread::sleep_for(1500ms);
    shoot(w, outdir + "/1-start.png");
    const Layout l = layoutFromEnv();
    if (l.rowH == 0) {
        std::cout << "layout not given; stopping after the first screenshot" << std::endl;
        // The child is ended and waited for here, so that the QProcess is not destroyed while its
        // process still runs.
        explorer.kill();
        explorer.waitForFinished();
        return 0;
    }

    // Number 1 went to the start picture. The mirror and whole-screen pictures further down raise
    // the same counter, so the file names sort in the order of the run up to 9.
    int step = 2;
    auto shot = [&](const std::string &name) { shoot(w, outdir + "/" + std::to_string(step++) + "-" + name + ".png"); };

    // Browse: the meeting folder (row 3 of the working group), then Docs.
    clickAt(w, l.rowX, l.rowY(3), 2);
    std::this_thread::sleep_for(1200ms);
    shot("meeting");
    clickAt(w, l.rowX, l.rowY(1), 2);
    std::this_thread::sleep_for(1200ms);
    shot("docs");

    // Open a document from an archive: row 2 is S2-2409012.zip.
    clickAt(w, l.rowX, l.rowY(2), 2);
    // The log has to name the document inside the archive, not the .zip, so this passes only once
    // the archive has been unpacked and its content handed to the opener.
    if (!waitUntil([&] { return readFile(openLog).find("S2-2409012 CR 23.501 Rel-19.docx") != std::string::npos; },
                   20s))
        return fail("the document of S2-2409012.zip was not opened");
    std::this_thread::sleep_for(500ms);
    shot("opened-from-archive");

    // Two files, chosen with ctrl-clicks, then the download icon.
    clickAt(w, l.rowX, l.rowY(4));
    // Ctrl adds row 8 to the selection; a plain click would replace row 4, and only one file would
    // arrive.
    clickAt(w, l.rowX, l.rowY(8), 1, "ctrl");
    clickAt(w, l.downloadX, l.downloadY);
    // The count covers the whole download folder, so the work directory must start without files
    // there: one left by an earlier run would be counted too.
    if (!waitUntil([&] { return countFiles(downloads) == 2; }, 30s))
        return fail("the two selected files did not arrive");
    std::this_thread::sleep_for(800ms);
    shot("two-files-downloaded");

    // The download-folder icon shows the folder on the desktop.
    clickAt(w, l.folderOpenX, l.folderOpenY);
    if (!waitUntil([&] { return readFile(openLog).find(downloads) != std::string::npos; }, 10s))
        return fail("the download folder was not shown");

    // Back to the meeting by the address field, then a mirror of Inbox.
    clickAt(w, l.addressX, l.addressY);
    // Selects the old address so that the typed one replaces it instead of being added to it.
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "20", base + QString::fromStdString(MEETING)});
    xdotool({"key", "Return"});
    std::this_thread::sleep_for(1500ms);
    shot("address-typed");
    clickAt(w, l.rowX, l.rowY(2));  // Inbox
    shot("inbox-selected");
    clickAt(w, l.downloadX, l.downloadY);
    Window m = 0;
    if (!waitUntil([&] { auto v = windowsTitled("Download Folder"); return !v.empty() && (m = v.front()); }, 20s))
        return fail("no mirror window");
    std::this_thread::sleep_for(1200ms);
    shoot(m, outdir + "/" + std::to_string(step++) + "-mirror-window.png");
    // Unlike the explorer's positions, this one is fixed in the code and must be adjusted here if
    // the mirror window's layout changes.
    clickAt(m, 435, 105);  // the mirror's start button
    // No slash is needed between the two, as downloads already ends in one.
    const std::string inbox = downloads + "Inbox";
    if (!waitUntil([&] { return countFiles(inbox) == servedInbox; }, 120s))
        return fail("the mirror did not finish: " + std::to_string(countFiles(inbox)) + " files");
    std::this_thread::sleep_for(1500ms);
    shoot(m, outdir + "/" + std::to_string(step++) + "-mirror-done.png");
    // The whole screen: the explorer with the mirror window over it.
    shoot(DefaultRootWindow(display()), outdir + "/" + std::to_string(step++) + "-screen-at-end.png");

    // Inbox lies inside the download folder, so its files are taken off the total: 14 - 12 leaves
    // the 2 files chosen by hand.
    std::cout << "downloads: " << countFiles(downloads) - countFiles(inbox) << " files, Inbox mirror: "
              << countFiles(inbox) << " of " << servedInbox << std::endl;
    std::cout << "xdg-open was asked for:\n" << readFile(openLog);
    for (Window x : windowsTitled("Download Folder"))
        closeWindow(x);
    // The explorer is closed as a user would close it, not killed, so the wait below also tests
    // that it ends by itself.
    closeWindow(w);
    if (!explorer.waitForFinished(10000))
        return fail("the explorer did not end after its window was closed");
    if (!waitUntil([] { return windowsTitled("Download Folder").empty(); }, 10s))
        return fail("a mirror window is still open");
    return 0;
}
