// The mirror window on the offscreen platform against a local listing server.
#include "guitest.h"
#include "mirrorwindowfixture.h"
#include "listingserver.h"
#include "widgets/elidedlabel.h"
#include "mirror/ui/failuredialog.h"
#include "mirror/fetchrecord.h"
#include "mirror/mirror.h"
#include "mirror/ui/mirrorMain.h"
#include "remote/desktop.h"
#include "widgets/scalablefont.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>

namespace fs = std::filesystem;
using namespace mirrorMain;
using guitest::app;
using guitest::waitUntil;

namespace {

using testmirror::DesktopRecorder;

// What the window's two signals carried, in the order the GUI thread got
// them: "msg:<text>" and "pct:<value>".
class Events : public QObject {
public:
    // Using this as the context object ties both connections to the recorder: a signal emitted on
    // another thread is queued to the thread the recorder lives in, and the connections end with
    // it. The tests declare Events after the window, so it is destroyed first.
    explicit Events(mirrorWindow &w)
    {
        connect(&w, &mirrorWindow::progress, this, [this](const QString &m) { items.push_back("msg:" + m); });
        connect(&w, &mirrorWindow::pBar1signal, this,
                [this](int p) { items.push_back("pct:" + QString::number(p)); });
    }
    // Positions returned here count messages and percentages together, so they fit percents() and
    // the from arguments, but not the list that messages() returns. An item that is not found
    // gives -1.
    int indexOf(const QString &item, int from = 0) const { return int(items.indexOf(item, from)); }
    bool hasPrefix(const QString &prefix, int from = 0) const
    {
        for (int i = from; i < items.size(); ++i)
            if (items[i].startsWith(prefix))
                return true;
        return false;
    }
    QStringList messages() const
    {
        QStringList m;
        for (const auto &i : items)
            if (i.startsWith("msg:"))
                m << i.mid(4);
        return m;
    }
    // Takes the half-open range from..to and cuts it off at the end of the list. A to of -1, which
    // indexOf() gives for a missing item, yields an empty result, but from must not be negative
    // because it indexes items directly.
    std::vector<int> percents(int from, int to) const
    {
        std::vector<int> p;
        for (int i = from; i < to && i < items.size(); ++i)
            if (items[i].startsWith("pct:"))
                p.push_back(items[i].mid(4).toInt());
        return p;
    }
    QStringList items;
};

struct RemoteFile {
    // Starts with a slash, so it can be appended as it is to ROOT for the server and to local()
    // for the disk.
    std::string path;  // below the mirrored folder
    std::size_t size;
};

// Builds the same bytes on each call, so nothing has to be stored to compare a copy later. For
// "/Docs/a.txt" (11 characters) the first bytes are a+11, a+18, a+25 and a+(32 % 26), that is
// "lszg". Paths of equal length share this pattern, so only their size tells such files apart.
std::string contentOf(const RemoteFile &f)
{
    std::string c(f.size, '\0');
    for (std::size_t i = 0; i < f.size; ++i)
        c[i] = char('a' + (i * 7 + f.path.size()) % 26);
    return c;
}

// A file that can not be opened reads as an empty string, the same as an empty file. That is why
// complete() checks that the file exists before it compares.
std::string readFile(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two folders without subfolders under the root: discovery reports 50 and
// 100; four files: downloads report 25, 50, 75 and 100.
const std::vector<RemoteFile> SMALL_TREE = {
    {"/Docs/a.txt", 1536}, {"/Docs/b.doc", 3000}, {"/Report/c.txt", 100}, {"/Report/d.zip", 70000}};

// GoogleTest makes a new fixture object for each test, so the server starts with no files and no
// counts. Windows are locals of the test bodies and so are gone before the server member is
// destroyed.
class MirrorWindowTest : public testmirror::MirrorWindowFixture {
protected:

    // Subfolders such as /Docs are not registered by themselves; they reach the server just as
    // part of the file paths.
    void serve(const std::vector<RemoteFile> &files)
    {
        server.addFolder(ROOT);
        for (const auto &f : files)
            server.addFile(ROOT + f.path, contentOf(f));
    }
    // Compares the whole content and not the size alone, so a file of the right length with wrong
    // bytes does not count.
    bool complete(const RemoteFile &f) const
    {
        const fs::path p = local() + f.path;
        return fs::is_regular_file(p) && readFile(p) == contentOf(f);
    }
    int completeCount(const std::vector<RemoteFile> &files) const
    {
        int n = 0;
        for (const auto &f : files)
            n += complete(f) ? 1 : 0;
        return n;
    }
    // Files below the local folder that are not complete copies of remote files.
    std::vector<std::string> strayFiles(const std::vector<RemoteFile> &files) const
    {
        // Only files that are complete right now are expected. A partial file is therefore a stray
        // even under its final name, just like a temporary one.
        std::set<std::string> expected;
        for (const auto &f : files)
            if (complete(f))
                expected.insert(f.path);
        std::vector<std::string> stray;
        // The directory iterator throws on a missing folder, and a run that was stopped early may
        // not have made it.
        if (!fs::exists(local()))
            return stray;
        for (const auto &e : fs::recursive_directory_iterator(local()))
            if (e.is_regular_file() && e.path().filename() != FetchRecord::FILE_NAME) {
                // Brings the path into the form of RemoteFile::path, with a leading slash and
                // forward slashes, so that the lookup in the set can match.
                const std::string rel = "/" + fs::relative(e.path(), local()).generic_string();
                if (!expected.count(rel))
                    stray.push_back(rel);
            }
        return stray;
    }

    // Written without a slash at the end. Some tests pass it to the window like this and others
    // add the slash, so both forms of the remote folder get used.
    const std::string ROOT = "/ftp/Meeting";
    testsupport::ListingServer server;
};

TEST_F(MirrorWindowTest, FormHasItsWidgetsInOrderWithGeometryAndFirstTexts)
{
    app();
    // Start is not pressed here, so the address is just text for the title label and needs no
    // server behind it.
    mainWindow w("http://127.0.0.1:1", "/ftp/Meeting/", "/tmp/x", std::nullopt);
    struct Row {
        const char *name;
        QRect geometry;
        const char *text;
    };
    // The order of the rows is part of the test: it is compared with the order of the window's
    // children. A new named child widget needs a row at the matching place.
    const std::vector<Row> rows = {
        {"bStart", {400, 90, 70, 30}, "Start"},
        {"pBar1", {10, 130, 461, 12}, nullptr},
        {"labelFrom", {10, 40, 51, 20}, "From:"},
        {"labelTo", {10, 60, 51, 20}, "To:"},
        {"tTitle", {10, 0, 461, 40}, "Downloading from http://127.0.0.1:1"},
        {"tProgress", {10, 100, 371, 20}, "Press start to download"},
        {"tFrom", {50, 40, 421, 20}, "/ftp/Meeting/"},
        {"tTo", {50, 60, 421, 20}, "/tmp/x"},
        // Beside the form: what runs brought, how far a stopped one got.
        {"tSummary", {10, 80, 381, 20}, ""},
    };
    // QObject::children() lists children in the order they were added, which is also the stacking
    // order of sibling widgets. Objects that are not widgets and widgets without a name are left
    // out.
    QStringList order;
    for (QObject *c : w.children())
        if (auto *widget = qobject_cast<QWidget *>(c); widget && !widget->objectName().isEmpty())
            order << widget->objectName();
    QStringList expectedOrder;
    for (const auto &r : rows)
        expectedOrder << r.name;
    EXPECT_EQ(order, expectedOrder);

    // The expected size comes from the same helper for this window, so the test does not depend on
    // a fixed number of points.
    const int points = scalableFontSize(&w);
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        auto *widget = w.findChild<QWidget *>(r.name, Qt::FindDirectChildrenOnly);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), r.geometry);
        // The progress bar is neither a label nor a button, so its null text is not compared with
        // anything.
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            EXPECT_EQ(label->text(), r.text);
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            EXPECT_EQ(button->text(), r.text);
        }
        EXPECT_EQ(widget->font().family(), "Calibri");
        EXPECT_EQ(widget->font().pointSize(), points);
    }
    EXPECT_EQ(w.objectName(), "MirrorForm");
    EXPECT_EQ(w.size(), QSize(480, 160));
    // Minimum and maximum equal the size, which is what keeps the user from resizing the form and
    // its fixed geometry.
    EXPECT_EQ(w.minimumSize(), QSize(480, 160));
    EXPECT_EQ(w.maximumSize(), QSize(480, 160));
    EXPECT_EQ(w.pBar1->minimum(), 0);
    EXPECT_EQ(w.pBar1->maximum(), 100);
    EXPECT_EQ(w.pBar1->value(), 0);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.state, STATE_READY);
    EXPECT_EQ(w.windowTitle(), "Download Folder - Meeting");
}

TEST_F(MirrorWindowTest, LongPathsKeepTheirTextAndShowBothEnds)
{
    // The 60 extra letters make the path far too wide for a label of 421 pixels, so it has to be
    // shortened for display.
    const std::string rfp = "/tsg_sa/WG2_Arch/TSGS2_165_Hyderabad_2024-10/Inbox/Drafts/Very_long_folder_name_"
                            + std::string(60, 'x') + "/";
    const std::string lfolder = "/home/firstname.lastname/.local/share/Kestrune/download/" + std::string(60, 'y')
                                + "/TSGS2_165";
    mainWindow w("http://127.0.0.1:1/ftp", rfp, lfolder, std::nullopt);
    for (auto [label, text] : {std::pair{w.tFrom, rfp}, std::pair{w.tTo, lfolder}}) {
        auto *elided = qobject_cast<ElidedLabel *>(label);
        ASSERT_NE(elided, nullptr);
        // The label keeps the full path as its text and shortens just what it paints; code that
        // reads text() must still get all of it.
        EXPECT_EQ(elided->text().toStdString(), text);
        const QString shown = elided->shownText();
        // U+2026 is the ellipsis character. For the remote path the shown text has to begin with
        // "/tsg" and end with "xxx/", so the cut lies between the two ends.
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_LE(elided->fontMetrics().horizontalAdvance(shown), elided->contentsRect().width());
        EXPECT_TRUE(shown.startsWith(QString::fromStdString(text.substr(0, 4))));
        EXPECT_TRUE(shown.endsWith(QString::fromStdString(text.substr(text.size() - 4))));
    }
    w.msgProgress("Downloading files [3/5]");
    // A text that fits is shown unchanged, without an ellipsis.
    EXPECT_EQ(qobject_cast<ElidedLabel *>(w.tProgress)->shownText(), "Downloading files [3/5]");
}

TEST_F(MirrorWindowTest, TitleNamesTheMeetingOfTheLastFolder)
{
    // A meeting folder turns into group and number: TSGS2_165_... gives SA2#165 and TSGR1_118b
    // gives RAN1#118b. Of the folders below it just the last is added, so Inbox/Drafts gives
    // "Drafts". Without a meeting in the path the last folder's own name is used, and an empty
    // path or a lone slash leaves the bare title.
    const std::vector<std::pair<std::string, QString>> cases = {
        {"/ftp/tsg_sa/WG2_Arch/TSGS2_165_Hyderabad_2024-10/", "Download Folder - SA2#165"},
        {"/ftp/tsg_sa/WG2_Arch/TSGS2_165_Hyderabad_2024-10", "Download Folder - SA2#165"},
        {"/ftp/tsg_sa/WG2_Arch/TSGS2_165_Hyderabad_2024-10/Docs/", "Download Folder - SA2#165 Docs"},
        {"/ftp/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/Inbox/Drafts", "Download Folder - SA2#160 Drafts"},
        {"/ftp/tsg_ran/WG1_RL1/TSGR1_118b/Docs/", "Download Folder - RAN1#118b Docs"},
        {"/ftp/tsg_sa/WG2_Arch/", "Download Folder - WG2_Arch"},
        {"/ftp/Specs/archive/23_series/23.501/", "Download Folder - 23.501"},
        {"/", "Download Folder"},
        {"", "Download Folder"},
    };
    for (const auto &[rfp, title] : cases)
        EXPECT_EQ(mirrorWindow::windowTitleFor(rfp), title) << rfp;
    app();
    mainWindow w("http://127.0.0.1:1", cases[0].first, "/tmp/x", std::nullopt);
    EXPECT_EQ(w.windowTitle(), cases[0].second);
}

TEST_F(MirrorWindowTest, PositionTextMovesTheWindowBeforeItShows)
{
    // An absent position, an empty one and one with a single number all have to leave the
    // placement to the window system.
    const std::vector<std::optional<std::string>> unmoved = {std::nullopt, std::string(), std::string("200")};
    for (const auto &position : unmoved) {
        mainWindow w("http://127.0.0.1:1", "/ftp/", "/tmp/x", position);
        // Qt sets WA_Moved when a window is given a position explicitly, so the attribute tells a
        // real move from a window that happens to be at some place.
        EXPECT_FALSE(w.testAttribute(Qt::WA_Moved)) << position.value_or("(absent)");
    }
    mainWindow w("http://127.0.0.1:1", "/ftp/", "/tmp/x", std::string("200X200"));
    EXPECT_TRUE(w.testAttribute(Qt::WA_Moved));
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(200, 200));
}

TEST_F(MirrorWindowTest, MainOpensTheWindowFromTheOptionsAndReturnsWhenItCloses)
{
    cmdline::Args args;
    args.cmd = "mirror";
    args.baseurl = server.baseUrl() + "/ftp";
    args.rfp = "/tsg_sa/WG2_Arch/TSGS2_165_Hyderabad_2024-10/";
    args.lfolder = local();
    args.geo = "200X200";
    bool seen = false;
    // main() runs the event loop itself, so the window can only be examined from inside it. The
    // timer fires once that loop runs, and closing the window at the end lets main() return.
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *w = qobject_cast<mainWindow *>(top); w && w->isVisible()) {
                seen = true;
                EXPECT_EQ(w->baseurl, *args.baseurl);
                EXPECT_EQ(w->rfp, *args.rfp);
                EXPECT_EQ(w->lfolder, *args.lfolder);
                EXPECT_EQ(w->frameGeometry().topLeft(), QPoint(200, 200));
                EXPECT_EQ(w->windowTitle(), "Download Folder - SA2#165");
                EXPECT_EQ(w->state, STATE_READY);
                w->close();
            }
    });
    mirrorMain::main(args, std::nullopt);
    // Without this check the test would pass even if the lambda had found no window and compared
    // nothing.
    EXPECT_TRUE(seen);
}

TEST_F(MirrorWindowTest, RightClicksOpenTheRemoteAndTheLocalFolder)
{
    mainWindow w(server.baseUrl(), "/ftp/My Docs/", local(), std::nullopt);
    // Left clicks on the paths, and on the caption beside them, must not open anything.
    for (QLabel *label : {w.tFrom, w.tTo, w.labelFrom})
        QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(desktop.urls.empty());
    EXPECT_TRUE(desktop.paths.empty());

    QTest::mouseClick(w.tFrom, Qt::RightButton);
    // The base address and the remote folder are joined and the space is encoded as %20, while the
    // local path further down is handed over as it is.
    EXPECT_EQ(desktop.urls, std::vector<std::string>{server.baseUrl() + "/ftp/My%20Docs/"});
    QTest::mouseClick(w.tTo, Qt::RightButton);
    EXPECT_EQ(desktop.paths, std::vector<std::string>{local()});
    EXPECT_EQ(w.state, STATE_READY);
    EXPECT_EQ(w.tProgress->text(), "Press start to download");
}

TEST_F(MirrorWindowTest, FullRunFillsTheBarInTwoStagesAndOpensTheFolderAtTheEnd)
{
    serve(SMALL_TREE);
    mainWindow w(server.baseUrl(), ROOT + "/", local(), std::nullopt);
    Events events(w);

    QTest::mouseClick(w.bStart, Qt::LeftButton);
    // These three are checked before events are processed again: the click itself sets them, and
    // the messages of the run arrive later through the event loop.
    EXPECT_EQ(w.bStart->text(), "Stop");
    EXPECT_EQ(w.state, STATE_ONPROGRESS);
    EXPECT_EQ(w.tProgress->text(), "Downloading started");

    ASSERT_TRUE(waitUntil([&] { return w.bStart->text() == "Open"; }));
    EXPECT_EQ(w.state, STATE_FINISHED);
    for (const auto &f : SMALL_TREE)
        EXPECT_TRUE(complete(f)) << f.path;

    const QStringList msgs = events.messages();
    ASSERT_FALSE(msgs.isEmpty());
    EXPECT_EQ(msgs.first(), "Discovering the folder structure.");
    const int startCopy = int(msgs.indexOf("Starting downloading files."));
    ASSERT_GT(startCopy, 0);
    // Between the first message and the start of the copy nothing but search messages may come,
    // which shows that the two phases do not overlap.
    for (int i = 1; i < startCopy; ++i)
        EXPECT_TRUE(msgs[i].startsWith("Searching: ")) << msgs[i].toStdString();
    // mid() with a length of 1 gives an empty list if no message follows, so a missing one fails
    // the comparison instead of reading past the end.
    EXPECT_EQ(msgs.mid(startCopy + 1, 1), QStringList{"Downloading 4 files"});
    EXPECT_EQ(msgs.last(), "Downloading files [4/4]: Completed");
    EXPECT_EQ(w.tProgress->text(), msgs.last());

    // This position counts all recorded items and splits the percentages by phase; startCopy
    // counts messages alone and would not fit here. It can not be -1, since the assertion on
    // startCopy has already found the message.
    const int split = events.indexOf("msg:Starting downloading files.");
    const std::vector<int> discovery = events.percents(0, split);
    const std::vector<int> download = events.percents(split, int(events.items.size()));
    ASSERT_FALSE(discovery.empty());
    EXPECT_EQ(discovery.front(), 0);
    // Discovery fills the first tenth of the bar: its reports of 50 and 100 arrive as 5 and 10.
    EXPECT_EQ(discovery.back(), 10);
    for (int p : discovery)
        EXPECT_TRUE(p == 0 || p == 5 || p == 10) << p;
    ASSERT_FALSE(download.empty());
    for (int p : download)  // 10 + 9/10 of 25, 50, 75 and 100
        EXPECT_TRUE(p == 32 || p == 55 || p == 77 || p == 100) << p;
    EXPECT_EQ(download.back(), 100);
    EXPECT_EQ(w.pBar1->value(), 100);

    // The end of the run does not open the folder by itself; it takes the click on the button, now
    // labelled "Open".
    EXPECT_TRUE(desktop.paths.empty());
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    EXPECT_EQ(w.tProgress->text(), "Opening the local folder");
    EXPECT_EQ(desktop.paths, std::vector<std::string>{local()});
    EXPECT_EQ(w.bStart->text(), "Open");
    EXPECT_EQ(w.state, STATE_FINISHED);
}

TEST_F(MirrorWindowTest, StopDuringDiscoveryPausesAndRestartCompletesSkippingCompleteFiles)
{
    std::vector<RemoteFile> files = SMALL_TREE;
    // The nested folders add further listings, and together with the delay on each answer they
    // keep discovery going long enough to be stopped.
    files.push_back({"/Docs/Deep/Deeper/e.txt", 2048});
    serve(files);
    server.setLatencyMs(150);
    fs::create_directories(local() + "/Docs");
    // This copy is put there by the test and not by a run. The restarted run has to recognise it
    // as complete and not ask for it.
    std::ofstream(local() + SMALL_TREE[0].path, std::ios::binary) << contentOf(SMALL_TREE[0]);

    mainWindow w(server.baseUrl(), ROOT + "/", local(), std::nullopt);
    Events events(w);
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return events.hasPrefix("msg:Searching: "); }));
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    EXPECT_EQ(w.bStart->text(), "Restart");
    EXPECT_EQ(w.state, STATE_PAUSED);
    EXPECT_EQ(w.tProgress->text(), "Downloading paused");
    // Stopping has two steps: the click shows "Downloading paused" at once, and "Paused" follows
    // when the run has really ended.
    ASSERT_TRUE(waitUntil([&] { return w.tProgress->text() == "Paused"; }));
    EXPECT_FALSE(w.running());
    EXPECT_EQ(w.bStart->text(), "Restart");
    EXPECT_EQ(w.state, STATE_PAUSED);
    EXPECT_EQ(events.indexOf("msg:Starting downloading files."), -1);
    EXPECT_EQ(server.fileRequestCount(), 0);

    // Resetting after the stopped run has ended keeps its requests out of the counts for the
    // restart.
    server.resetCounters();
    server.setLatencyMs(0);
    const int restartAt = int(events.items.size());
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    EXPECT_EQ(w.bStart->text(), "Stop");
    EXPECT_EQ(w.state, STATE_ONPROGRESS);
    EXPECT_EQ(w.tProgress->text(), "Downloading started");
    ASSERT_TRUE(waitUntil([&] { return w.bStart->text() == "Open"; }));
    EXPECT_EQ(events.percents(restartAt, int(events.items.size())).front(), 0);
    for (const auto &f : files)
        EXPECT_TRUE(complete(f)) << f.path;
    // Five files are served and a.txt is already there, so four are requested. The final message
    // still says [5/5], because the file that was skipped counts as done.
    EXPECT_EQ(server.fileRequestCount(), int(files.size()) - 1);
    for (const auto &p : server.requestedPaths())
        EXPECT_EQ(p.find("a.txt"), std::string::npos) << p;
    EXPECT_EQ(w.tProgress->text(), "Downloading files [5/5]: Completed");
}

// Stop in the middle of the downloads, then Restart: either once the stopped
// run has ended ("Paused" shown) or at once, while it is still ending. Runs
// are kept apart, so no complete file is requested twice and the old run's
// end changes nothing.
TEST_F(MirrorWindowTest, RestartAfterStopDuringDownloadContinuesTheCopy)
{
    std::vector<RemoteFile> files;
    // Ten workers hold at most ten files when Stop comes, so some are left.
    for (int i = 0; i < 40; ++i)
        files.push_back({"/Docs/f" + std::to_string(i) + ".bin", 150000 + std::size_t(i)});
    for (const bool waitForPaused : {true, false}) {
        SCOPED_TRACE(waitForPaused ? "restart after Paused" : "restart while ending");
        // The second pass has to start with no copies, or the files of the first would be skipped.
        // The server is also new in each pass, so its request count starts at zero.
        fs::remove_all(local());
        testsupport::ListingServer slow;
        slow.addFolder(ROOT);
        for (const auto &f : files)
            slow.addFile(ROOT + f.path, contentOf(f));
        slow.setChunkDelayMs(40);

        mainWindow w(slow.baseUrl(), ROOT, local(), std::nullopt);
        Events events(w);
        QTest::mouseClick(w.bStart, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return events.hasPrefix("msg:Downloading files [1/40]"); }));
        QTest::mouseClick(w.bStart, Qt::LeftButton);
        EXPECT_EQ(w.bStart->text(), "Restart");
        EXPECT_EQ(w.tProgress->text(), "Downloading paused");

        QStringList seen;
        if (waitForPaused) {
            ASSERT_TRUE(waitUntil([&] { return w.tProgress->text() == "Paused"; }));
            EXPECT_TRUE(events.messages().contains("Downloading stopped"));
            // Transfers cut off by Stop are not counted as failures, and the stopped run reports
            // its end exactly once.
            EXPECT_EQ(events.messages().filter(": Ended with 0 failures").size(), 1);
            EXPECT_TRUE(strayFiles(files).empty());
        }
        const int doneBefore = completeCount(files);
        EXPECT_LT(doneBefore, 40);

        QTest::mouseClick(w.bStart, Qt::LeftButton);
        EXPECT_EQ(w.bStart->text(), "Stop");
        EXPECT_EQ(w.tProgress->text(), "Downloading started");
        ASSERT_TRUE(waitUntil([&] {
            // Notes the status line at each poll, so that a "Paused" from the old run, showing up
            // after the new one has started, can be seen.
            seen << w.tProgress->text();
            return w.bStart->text() == "Open";
        }));
        if (!waitForPaused) {
            EXPECT_FALSE(seen.contains("Paused"));
        }
        EXPECT_EQ(w.state, STATE_FINISHED);
        EXPECT_EQ(w.tProgress->text(), "Downloading files [40/40]: Completed");
        EXPECT_EQ(completeCount(files), 40);
        // Stop ends the transfers in flight; only those are asked for again.
        EXPECT_GE(slow.fileRequestCount(), 40);
        // Each worker can lose at most the one file it holds at Stop. With the ten workers named
        // above that allows 50 requests; more would mean that a finished file was fetched again.
        EXPECT_LE(slow.fileRequestCount(), 40 + NUM_WORKERS);
        EXPECT_TRUE(strayFiles(files).empty());
    }
}

TEST_F(MirrorWindowTest, StopBeforeTheEngineExistsSkipsBothPhases)
{
    serve(SMALL_TREE);
    mainWindow w(server.baseUrl(), ROOT + "/", local(), std::nullopt);
    Events events(w);
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    // The second click follows with no wait in between, so Stop arrives while the run is still
    // being set up.
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    EXPECT_EQ(w.bStart->text(), "Restart");
    EXPECT_EQ(w.tProgress->text(), "Downloading paused");
    EXPECT_TRUE(w.shouldstop());
    ASSERT_TRUE(waitUntil([&] { return w.tProgress->text() == "Paused"; }));
    // The engine is still created in the stopped run; the stop is noticed afterwards and keeps it
    // from copying.
    EXPECT_NE(w.mirror(), nullptr);
    EXPECT_EQ(w.pBar1->value(), 0);
    EXPECT_EQ(events.indexOf("msg:Starting downloading files."), -1);
    // One listing request is tolerated, since the run may have begun asking for the root folder
    // before it noticed the stop.
    EXPECT_LE(server.listingRequestCount(), 1);
    EXPECT_EQ(server.fileRequestCount(), 0);
    EXPECT_FALSE(fs::exists(local()));
}

// A destination that can not be made ends the run with its cause, ready to
// be started again; nothing is asked of the server. The status line is too
// short for the cause: its tool tip and the list of failures hold all of it.
// Folders that are only missing above the destination are made.
TEST_F(MirrorWindowTest, DestinationThatCanNotBeMadeEndsTheRunReadyToRestart)
{
    serve(SMALL_TREE);
    // A plain file where a folder is needed makes the creation of anything below it fail. The
    // error names blocker/deeper, the first folder that could not be made, and not the full
    // destination.
    const std::string blocker = tmp.path().toStdString() + "/blocker";
    std::ofstream(blocker) << "a file, not a folder";
    const std::string target = blocker + "/deeper/copy";
    mainWindow w(server.baseUrl(), ROOT + "/", target, std::nullopt);
    Events events(w);
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !w.running(); }));
    EXPECT_EQ(w.bStart->text(), "Restart");
    EXPECT_EQ(w.state, STATE_PAUSED);
    const QString cause = QString::fromStdString("filesystem error: cannot create directory: Not a directory ["
                                                 + blocker + "/deeper]");
    EXPECT_EQ(w.tProgress->text(), "ERROR: " + cause);
    EXPECT_NE(static_cast<ElidedLabel *>(w.tProgress)->shownText(), w.tProgress->text());
    EXPECT_TRUE(w.tProgress->toolTip().contains(cause)) << w.tProgress->toolTip().toStdString();
    QTest::mouseClick(w.tProgress, Qt::LeftButton);
    ASSERT_NE(w.failureDialog(), nullptr);
    EXPECT_TRUE(w.failureDialog()->isVisible());
    EXPECT_TRUE(w.failureDialog()->list->toPlainText().contains(cause));
    // The run ended before any file was tried, so there is nothing to retry alone; the way on is
    // the Restart button.
    EXPECT_FALSE(w.failureDialog()->retryButton->isEnabled());
    w.failureDialog()->close();
    EXPECT_EQ(server.fileRequestCount(), 0);
    EXPECT_FALSE(w.canRetryFailed());

    fs::remove(blocker);
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    EXPECT_EQ(w.bStart->text(), "Stop");
    ASSERT_TRUE(waitUntil([&] { return w.bStart->text() == "Open"; }));
    EXPECT_EQ(w.tProgress->text(), "Downloading files [4/4]: Completed");
    EXPECT_TRUE(w.tProgress->toolTip().isEmpty());
    EXPECT_TRUE(fs::is_regular_file(target + SMALL_TREE[3].path));
}

// After a run with failures the status line opens their list, and Retry
// failed (from the list or the button's menu) asks only for what failed.
TEST_F(MirrorWindowTest, FailuresAreListedAndRetriedAlone)
{
    serve(SMALL_TREE);
    // Each path fails for a single request, so the retry further down succeeds without any change
    // to the server.
    server.failNext(ROOT + "/Docs/b.doc", 404, 1);
    server.failNext(ROOT + "/Report", 404, 1);
    mainWindow w(server.baseUrl(), ROOT, local(), std::nullopt);
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return w.bStart->text() == "Open" && !w.running(); }));
    // The failed listing hides c.txt and d.zip, so just the two files in Docs are known and one of
    // them arrives. The two failures are the file b.doc and the folder Report.
    EXPECT_EQ(w.tProgress->text(), "Downloading files [1/2]: Ended with 2 failures");
    ASSERT_EQ(w.failureLines().size(), 2);
    EXPECT_TRUE(w.tProgress->toolTip().contains(w.failureLines()[0]));
    EXPECT_TRUE(w.tProgress->toolTip().contains(w.failureLines()[1]));
    EXPECT_TRUE(fs::is_regular_file(w.failureReportPath().toStdString()));
    EXPECT_TRUE(w.failureReportPath().startsWith(tmp.path()));

    QTest::mouseClick(w.tProgress, Qt::LeftButton);
    ASSERT_NE(w.failureDialog(), nullptr);
    EXPECT_TRUE(w.failureDialog()->isVisible());
    EXPECT_TRUE(w.failureDialog()->list->isReadOnly());
    EXPECT_EQ(w.failureDialog()->list->toPlainText(), w.failureLines().join("\n"));
    EXPECT_TRUE(w.failureDialog()->retryButton->isEnabled());

    // The button's menu offers the same.
    emit w.bStart->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(w.retryAction()->isEnabled());
    // The menu is closed without using its action; the retry below is started from the button in
    // the list.
    w.startMenu()->close();

    server.resetCounters();
    QTest::mouseClick(w.failureDialog()->retryButton, Qt::LeftButton);
    EXPECT_EQ(w.bStart->text(), "Stop");
    ASSERT_TRUE(waitUntil([&] { return w.bStart->text() == "Open" && !w.running(); }));
    // The retry covers b.doc and the two files found once Report can be listed, which makes three.
    // The fourth name in the list of requests below is the listing of Report itself.
    EXPECT_EQ(w.tProgress->text(), "Downloading files [3/3]: Completed");
    auto asked = server.requestedPaths();
    // Files are fetched by several workers at once, so the order of the requests is not fixed.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{ROOT + "/Docs/b.doc", ROOT + "/Report", ROOT + "/Report/c.txt",
                                               ROOT + "/Report/d.zip"}));
    EXPECT_EQ(completeCount(SMALL_TREE), 4);
    EXPECT_FALSE(w.canRetryFailed());
    EXPECT_TRUE(w.tProgress->toolTip().isEmpty());
}

// Stop holds neither on a stalled transfer nor on a stalled listing.
TEST_F(MirrorWindowTest, StopOfAStalledRunEndsAtOnce)
{
    // Far below the 60 s after which a stalled transfer fails by itself.
    constexpr int BOUND_MS = 10000;
    for (const bool duringDownloads : {false, true}) {
        SCOPED_TRACE(duringDownloads ? "transfer" : "listing");
        testsupport::ListingServer stalling;
        stalling.addFolder(ROOT);
        for (const auto &f : SMALL_TREE)
            stalling.addFile(ROOT + f.path, contentOf(f));
        stalling.addGeneratedFile(ROOT + "/Docs/big.bin", 500000);
        stalling.setStalled(duringDownloads ? ROOT + "/Docs/big.bin" : ROOT + "/Report", true);
        // Looks for the temporary file of the stalled transfer. The error code overload makes a
        // missing Docs folder count as "not yet" instead of throwing while the test polls.
        const auto bigInFlight = [&] {
            std::error_code ec;
            for (const auto &e : fs::directory_iterator(local() + "/Docs", ec))
                if (e.path().filename().string().rfind("big.bin__ZRK", 0) == 0)
                    return true;
            return false;
        };
        mainWindow w(stalling.baseUrl(), ROOT, local(), std::nullopt);
        QTest::mouseClick(w.bStart, Qt::LeftButton);
        // A stalled answer alone does not show that the client has begun to write, so the transfer
        // case also waits for the temporary file.
        ASSERT_TRUE(waitUntil([&] { return stalling.stalledNow() > 0 && (!duringDownloads || bigInFlight()); }));
        QTest::mouseClick(w.bStart, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return w.tProgress->text() == "Paused" && !w.running(); }, BOUND_MS));
        // big.bin is not part of SMALL_TREE, so any remains of it, partial or temporary, would be
        // reported here.
        EXPECT_TRUE(strayFiles(SMALL_TREE).empty());
    }
}

TEST_F(MirrorWindowTest, ClosingDuringDownloadsStopsTheEngineWithoutTemporaryFiles)
{
    std::vector<RemoteFile> files;
    // Twelve files of 1.5 MB sent in delayed chunks keep the run busy well past the moment the
    // window is closed.
    for (int i = 0; i < 12; ++i)
        files.push_back({"/Big/f" + std::to_string(i) + ".bin", 1500000});
    serve(files);
    server.setChunkDelayMs(50);
    mainWindow w(server.baseUrl(), ROOT + "/", local(), std::nullopt);
    Events events(w);
    QTest::mouseClick(w.bStart, Qt::LeftButton);
    // Transfers are in flight once their temporary files exist.
    ASSERT_TRUE(waitUntil([&] { return !strayFiles(files).empty(); }));
    w.close();
    EXPECT_FALSE(w.isVisible());
    // close() hides the window at once, but the run may still be ending; the folder can be checked
    // for leftovers after that.
    ASSERT_TRUE(waitUntil([&] { return !w.running(); }));
    EXPECT_TRUE(strayFiles(files).empty());
    EXPECT_LT(completeCount(files), 12);
    // Closing stops the run without going through the button, so its text stays as it was and does
    // not turn to "Restart".
    EXPECT_EQ(w.bStart->text(), "Stop");
}

} // namespace
