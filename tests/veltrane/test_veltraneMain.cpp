/*
 * Runs a real MainWindow against a local listing server and compares what it shows with what the
 * server was given. The fixture fills the server and a test then builds a window on its address,
 * which starts loading at once, so the results are read after idle(w). What is read before that
 * wait is the state while a request is still under way. Helpers flatten the table and the
 * breadcrumb into strings, so that a whole view is compared in one check. The server's request
 * counters tell whether a click caused a load; they are compared with a value taken just before
 * the click.
 */
#include "guitest.h"
#include "listingserver.h"
#include "listing/utf8.h"
#include "veltrane/ui/veltraneMain.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using guitest::idle;
using guitest::status;

namespace {

using Strings = std::vector<std::string>;

// The initializer runs before main, so the environment is registered ahead of RUN_ALL_TESTS.
// GoogleTest owns the object and deletes it; nothing here may do so.
const auto *const ENVIRONMENT = testing::AddGlobalTestEnvironment(new guitest::IsolatedHome);

// The date expected for entries that are added without one, as all of fillTree's are.
const std::string DATE = "2023/04/30 12:34";

// The root's order is sorted neither by name nor by type, so a test can tell listing order from
// sorted order. Adding an entry here changes the item counts and the row lists that several tests
// expect.
void fillTree(testsupport::ListingServer &server)
{
    server.addFolder("/tsg_sa");
    // 1536 bytes are 1.5 times 1024, which the table is expected to show as "1,5 KB".
    server.addFile("/readme.txt", std::string(1536, 'r'));
    server.addFolder("/Inbox");
    server.addFile("/notes.zip", std::string(10, 'z'));
    server.addFolder("/tsg_sa/WG2_Arch");
    // The content is 13 bytes long, 6 for the opening tag and 7 for the closing one; the size
    // column is checked against that.
    server.addFile("/tsg_sa/index.htm", "<html></html>");
    server.addFolder("/tsg_sa/WG2_Arch/Docs");
}

// "name|type|date|size" for every row the table shows.
Strings rows(const MainWindow &w)
{
    Strings out;
    const QAbstractItemModel *m = w.tableView->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        std::string line;
        // The bar goes before every column but the first, so a folder, which has no size, ends in
        // a bare "|".
        for (int c = 0; c < m->columnCount(); ++c)
            line += (c ? "|" : "") + m->index(r, c).data().toString().toStdString();
        out.push_back(line);
    }
    return out;
}

// "text -> fullpath" for every breadcrumb label, in order.
Strings breadcrumb(const MainWindow &w)
{
    Strings out;
    // The layout also holds a stretch, whose widget() is null; qobject_cast turns that into null
    // again and the item is skipped.
    for (int i = 0; i < w.hlFolder->count(); ++i)
        if (auto *label = qobject_cast<FolderLabel *>(w.hlFolder->itemAt(i)->widget()))
            out.push_back(label->text().toStdString() + " -> " + label->getFullPath().toStdString());
    return out;
}

// Keeps the order of emission. The spied signal must have at least one argument, because the first
// one is read unchecked.
Strings texts(const QSignalSpy &spy)
{
    Strings out;
    for (const auto &args : spy)
        out.push_back(args.at(0).toString().toStdString());
    return out;
}

// Double-clicks the cell at (row, column) as a user would.
void doubleClick(MainWindow &w, int row, int column)
{
    const QModelIndex index = w.tableView->model()->index(row, column);
    // visualRect answers in viewport coordinates, which is why the events go to the viewport and
    // not to the table itself. The row must exist: an invalid index has an empty rectangle, and
    // the clicks would miss the cell.
    const QPoint at = w.tableView->visualRect(index).center();
    // A real double-click: press and release, then the double-click event.
    QTest::mouseClick(w.tableView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(w.tableView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// GoogleTest builds a new fixture for each test, so the tree and the request counts start afresh.
// The windows are locals of the test bodies and are therefore gone before the server and the
// download folder are destroyed.
class ExplorerWindow : public testing::Test {
protected:
    ExplorerWindow()
    {
        fillTree(server);
        base = QString::fromStdString(server.baseUrl());
    }
    testsupport::ListingServer server;
    QString base;
    // The folder is deleted from disk together with this object.
    QTemporaryDir downloads;
};

} // namespace

// Looks at one load twice: right after the constructor, while the request is pending, and again
// once the listing has arrived.
TEST_F(ExplorerWindow, StartOnRootShowsTheListing)
{
    MainWindow w(base, "/", downloads.path());
    // Attached after the constructor, so the first "Retrieving" message is not among the recorded
    // ones; the two that end the load are.
    QSignalSpy spy(&w, &veltraneWindow::sBarSignal);
    // The request is on its way; the table shows its titles only.
    EXPECT_EQ(status(w), "Retrieving " + server.baseUrl() + "/");
    EXPECT_EQ(breadcrumb(w), Strings{">  -> /"});
    EXPECT_EQ(w.tableView->model()->rowCount(), 0);
    EXPECT_EQ(w.tableView->model()->columnCount(), 4);
    // The busy cursor belongs to the whole application, not to this window, so it has to be taken
    // back when a load ends.
    EXPECT_NE(QApplication::overrideCursor(), nullptr);

    ASSERT_TRUE(idle(w));
    EXPECT_EQ(texts(spy), (Strings{"Retrieving / is done", "4 items in /"}));
    // The rows are in the order in which fillTree added them, folders and files mixed.
    EXPECT_EQ(rows(w), (Strings{"tsg_sa|<DIR>|" + DATE + "|", "readme.txt|<FILE>|" + DATE + "|1,5 KB",
                                "Inbox|<DIR>|" + DATE + "|", "notes.zip|<FILE>|" + DATE + "|" + testsupport::sizeText(10)}));
    EXPECT_EQ(w.textInput->text(), base + "/");
    EXPECT_EQ(w.textInput->styleSheet(), "color: green;");
    // The colour follows the text at once, without a request: a full address is green, this text
    // red.
    w.setInput("not an address");
    EXPECT_EQ(w.textInput->styleSheet(), "color: red;");
    EXPECT_EQ(w.getCurrentPath(), "/");
    // QTemporaryDir gives its path without a closing slash; the window adds one.
    EXPECT_EQ(w.downloadfolder, downloads.path() + "/");
    EXPECT_EQ(w.tabledata.size(), 4);
    EXPECT_EQ(w.windowTitle(), "Veltrane");

    QStringList titles;
    for (int c = 0; c < 4; ++c)
        titles << w.tableView->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"Name", "Type", "Date", "Size"}));
    // An invalid header value means that the rows carry no numbers.
    EXPECT_FALSE(w.tableView->model()->headerData(0, Qt::Vertical).isValid());
    // Fixed rows of 12 pixels, or the font's height where it needs more.
    const int rowHeight = std::max(12, QFontMetrics(w.font).height());
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(w.tableView->rowHeight(r), rowHeight);
    EXPECT_EQ(w.tableView->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // The rows stay in listing order, with no sort arrow, until a title is clicked.
    EXPECT_EQ(w.tableView->horizontalHeader()->sortIndicatorSection(), -1);
    // Clicks 5 pixels inside the left edge of the first title. The header takes its mouse events
    // on its own viewport too.
    QTest::mouseClick(w.tableView->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(w.tableView->horizontalHeader()->sectionViewportPosition(0) + 5, 5));
    // Sorting by name moves Inbox from the third row to the first.
    EXPECT_EQ(rows(w).front(), "Inbox|<DIR>|" + DATE + "|");
}

// Each label leads to the path up to and including its own segment. Empty segments are dropped, so
// "/a//b/" gives the labels a and b with "/a/" and "/a/b/", and a missing closing slash is added.
TEST_F(ExplorerWindow, BreadcrumbHasOneLabelPerSegment)
{
    struct Case {
        QString path;
        Strings labels;
    } const cases[] = {
        {"/", {">  -> /"}},
        {"/tsg_sa/WG2_Arch/", {">  -> /", "tsg_sa>  -> /tsg_sa/", "WG2_Arch>  -> /tsg_sa/WG2_Arch/"}},
        {"/a//b/", {">  -> /", "a>  -> /a/", "b>  -> /a/b/"}},
        {"/tsg_sa", {">  -> /", "tsg_sa>  -> /tsg_sa/"}},
    };
    MainWindow w(base, "/", downloads.path());
    ASSERT_TRUE(idle(w));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The breadcrumb is checked before the wait, since it changes when the navigation starts
        // and not when the listing arrives. That is why a path the server does not have, such as
        // "/a//b/", can serve as a case.
        w.clickToFolder(c.path);
        EXPECT_EQ(breadcrumb(w), c.labels);
        // The labels sit at the left: a stretch closes the bar.
        EXPECT_NE(w.hlFolder->itemAt(w.hlFolder->count() - 1)->spacerItem(), nullptr);
        // Lets this load end, well or badly, before the next case starts another.
        ASSERT_TRUE(idle(w));
    }
}

TEST_F(ExplorerWindow, DoubleClickOnAFolderNameEntersIt)
{
    MainWindow w(base, "/", downloads.path());
    ASSERT_TRUE(idle(w));
    const int row = guitest::rowNamed(w.tableView, "tsg_sa");
    ASSERT_GE(row, 0);
    // Taken after the first load, so the later comparison covers the double-clicks alone.
    const int listings = server.listingRequestCount();

    // Type, date and size do not navigate. A missing busy cursor right after the click shows that
    // no load was begun.
    for (int column : {1, 2, 3}) {
        doubleClick(w, row, column);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << column;
    }
    EXPECT_EQ(server.listingRequestCount(), listings);
    EXPECT_EQ(w.getCurrentPath(), "/");
    EXPECT_EQ(status(w), "4 items in /");

    doubleClick(w, row, 0);
    // The current path changes at once, before the new listing is there.
    EXPECT_EQ(w.getCurrentPath(), "/tsg_sa/");
    ASSERT_TRUE(idle(w));
    EXPECT_EQ(rows(w), (Strings{"WG2_Arch|<DIR>|" + DATE + "|", "index.htm|<FILE>|" + DATE + "|" + testsupport::sizeText(13)}));
    EXPECT_EQ(status(w), "2 items in /tsg_sa/");
    EXPECT_EQ(w.textInput->text(), base + "/tsg_sa/");
    EXPECT_EQ(breadcrumb(w), (Strings{">  -> /", "tsg_sa>  -> /tsg_sa/"}));

    // A file row does not navigate.
    doubleClick(w, guitest::rowNamed(w.tableView, "index.htm"), 0);
    EXPECT_EQ(w.getCurrentPath(), "/tsg_sa/");
}

// Goes down by clickToFolder, up by the breadcrumb's root label, and back by the home icon, then
// reloads. Every step that loads is followed by a wait, so that the next one starts from a settled
// window.
TEST_F(ExplorerWindow, BreadcrumbHomeAndRefreshNavigate)
{
    // Given without a closing slash: the current path gets one, while homepath keeps the text as
    // it was passed.
    MainWindow w(base, "/tsg_sa", downloads.path());
    EXPECT_EQ(w.getCurrentPath(), "/tsg_sa/");
    EXPECT_EQ(w.homepath, "/tsg_sa");
    ASSERT_TRUE(idle(w));

    w.clickToFolder("/tsg_sa/WG2_Arch/");
    ASSERT_TRUE(idle(w));
    // The root label of the breadcrumb.
    auto *root = qobject_cast<FolderLabel *>(w.hlFolder->itemAt(0)->widget());
    ASSERT_NE(root, nullptr);
    QTest::mouseClick(root, Qt::LeftButton);
    EXPECT_EQ(w.getCurrentPath(), "/");
    ASSERT_TRUE(idle(w));
    EXPECT_EQ(rows(w).size(), 4u);

    // The right button only names the home folder. The left one goes there, as the next lines
    // check.
    QTest::mousePress(w.labelFolderIcon, Qt::RightButton);
    EXPECT_EQ(status(w), "Home: /tsg_sa");
    QTest::mousePress(w.labelFolderIcon, Qt::LeftButton);
    EXPECT_EQ(w.getCurrentPath(), "/tsg_sa/");
    ASSERT_TRUE(idle(w));
    EXPECT_EQ(status(w), "2 items in /tsg_sa/");

    // The right button must leave this count alone and the left one must raise it by exactly one,
    // for the same folder.
    const int listings = server.listingRequestCount();
    QTest::mousePress(w.labelRefresh, Qt::RightButton);
    EXPECT_EQ(server.listingRequestCount(), listings);
    EXPECT_EQ(status(w), "2 items in /tsg_sa/");
    QTest::mousePress(w.labelRefresh, Qt::LeftButton);
    ASSERT_TRUE(idle(w));
    EXPECT_EQ(server.listingRequestCount(), listings + 1);
    EXPECT_EQ(server.requestedPaths().back(), "/tsg_sa/");

    QTest::mousePress(w.labelDownload, Qt::RightButton);
    EXPECT_EQ(status(w), "labelDownloadRightClicked");
}

TEST_F(ExplorerWindow, FailedListingRestoresTheCursorAndNamesTheCause)
{
    // The inner block ends the server's life but keeps its address, so that nothing answers there
    // any more.
    std::string deadBase;
    {
        testsupport::ListingServer gone;
        deadBase = gone.baseUrl();
    }
    server.setStatus("/broken/", 500);
    // The first two cases get an HTTP status, which the message must contain. The third gets no
    // answer at all, so only the address can be looked for.
    struct Case {
        std::string base, path, expected;
    } const cases[] = {
        {server.baseUrl(), "/missing/", "404"},
        {server.baseUrl(), "/broken/", "500"},
        {deadBase, "/", deadBase + "/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.base + c.path);
        MainWindow w(QString::fromStdString(c.base), QString::fromStdString(c.path), downloads.path());
        ASSERT_TRUE(idle(w));
        EXPECT_NE(status(w).find(c.expected), std::string::npos) << status(w);
        EXPECT_NE(status(w).find(c.base + c.path), std::string::npos) << status(w);
        EXPECT_EQ(w.tableView->model()->rowCount(), 0);
        // The window stays at the folder that failed instead of falling back to an earlier one.
        EXPECT_EQ(w.getCurrentPath().toStdString(), c.path);
        // The address that failed stays in the field, to be corrected.
        EXPECT_EQ(w.textInput->text().toStdString(), c.base + c.path);
        // A QProgressBar whose minimum and maximum are both 0 shows endless activity; a maximum of
        // 100 means that it is back to its normal range.
        EXPECT_EQ(w.progressbar->maximum(), 100);
    }
}

// Starts three navigations without waiting in between. Rows, status, address and breadcrumb must
// all belong to the last one, though the earlier ones are answered later or with an error.
TEST_F(ExplorerWindow, OnlyTheLatestOfOverlappingNavigationsFillsTheTable)
{
    // The older navigations go to a slow server, so they complete last.
    testsupport::ListingServer slow;
    slow.addFile("/old/one.txt", "1");
    slow.setStatus("/gone/", 404);
    slow.setLatencyMs(300);
    MainWindow w(base, "/", downloads.path());
    ASSERT_TRUE(idle(w));
    // Swapping baseurl sends the next two navigations to the slow server. It has to be put back
    // before the third, which must reach the fast one.
    w.baseurl = QString::fromStdString(slow.baseUrl());
    w.clickToFolder("/old/");
    w.clickToFolder("/gone/");
    w.baseurl = base;
    w.clickToFolder("/tsg_sa/");
    // Waits for the text of the newest folder first and then for the window to settle; the status
    // is read once more below, to see that nothing older replaced it.
    ASSERT_TRUE(guitest::waitOnStatus(w.statusbar, [&] { return status(w) == "2 items in /tsg_sa/"; }));
    ASSERT_TRUE(idle(w));
    EXPECT_EQ(slow.listingRequestCount(), 1);
    EXPECT_EQ(rows(w).size(), 2u);
    EXPECT_EQ(status(w), "2 items in /tsg_sa/");
    EXPECT_EQ(w.textInput->text(), base + "/tsg_sa/");
    EXPECT_EQ(breadcrumb(w), (Strings{">  -> /", "tsg_sa>  -> /tsg_sa/"}));
}

TEST_F(ExplorerWindow, OddFolderNamesAreRequestedEncoded)
{
    // A leading U+FEFF is part of a name, not a byte-order mark.
    const std::pair<std::string, std::string> cases[] = {
        {"Q&A #1 50% r\xC3\xA9sum\xC3\xA9", "/Q%26A%20%231%2050%25%20r%C3%A9sum%C3%A9/"},
        {"\xEF\xBB\xBFlead", "/%EF%BB%BFlead/"},
    };
    // Sent as they are, "#" would start a fragment and "%" an escape, so they become %23 and %25.
    // Letters outside ASCII go byte by byte in UTF-8: one accented letter becomes %C3%A9.
    for (const auto &[odd, target] : cases) {
        SCOPED_TRACE(target);
        // Only the file is added; its folder shows up in the root listing by itself. The server
        // keeps the folder of the previous case, so the row is found by name and not by position.
        server.addFile("/" + odd + "/inside.txt", "x");
        MainWindow w(base, "/", downloads.path());
        ASSERT_TRUE(idle(w));
        doubleClick(w, guitest::rowNamed(w.tableView, remote::textOfUtf8(odd)), 0);
        ASSERT_TRUE(idle(w));
        EXPECT_EQ(w.getCurrentPath().toStdString(), "/" + odd + "/");
        // The first list holds the decoded path, the second the target as it was sent; both are
        // needed to see that the encoding is right and applied once.
        EXPECT_EQ(server.requestedPaths().back(), "/" + odd + "/");
        EXPECT_EQ(server.requestedTargets().back(), target);
        EXPECT_EQ(rows(w), Strings{"inside.txt|<FILE>|" + DATE + "|" + testsupport::sizeText(1)});
        EXPECT_EQ(breadcrumb(w).back(), odd + ">  -> /" + odd + "/");
    }
}

TEST_F(ExplorerWindow, ToolbarIconsShowNoWhite)
{
    MainWindow w(base, "/", downloads.path());
    ASSERT_TRUE(idle(w));
    for (QLabel *label : {w.labelFolderIcon, w.labelFolderOpen, w.labelDownload, w.labelRefresh}) {
        SCOPED_TRACE(label->objectName().toStdString());
        const QImage img = label->pixmap(Qt::ReturnByValue).toImage();
        const double ratio = img.devicePixelRatio();
        // The picture is 16 by 16 in logical pixels. At a device ratio of 2 the image has 32 by 32
        // real ones.
        ASSERT_EQ(img.size(), QSize(16, 16) * ratio);
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        int opaque = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // The mask removes the alpha byte, so pure white fails at any opacity except full
                // transparency, where the colour cannot be seen.
                EXPECT_FALSE(qAlpha(p) != 0 && (p & 0xFFFFFF) == 0xFFFFFF) << x << "," << y;
                opaque += qAlpha(p) == 255;
            }
        // An empty picture would pass the search for white, so some solid pixels are demanded as
        // well.
        EXPECT_GT(opaque, 20);
    }
    EXPECT_FALSE(w.windowIcon().isNull());
}

TEST_F(ExplorerWindow, ToolbarIconsNameBothClicksAndEachHasItsOwnPicture)
{
    MainWindow w(base, "/", downloads.path());
    ASSERT_TRUE(idle(w));
    const struct {
        QLabel *label;
        const char *left;
        const char *right;
    } cases[] = {
        {w.labelFolderIcon, "Click: go to the home folder", "Right-click: show which folder that is"},
        {w.labelFolderOpen, "Click: open the download folder", "Right-click: choose another download folder"},
        {w.labelDownload, "Click: download the selected files", "Right-click: no action"},
        {w.labelRefresh, "Click: reload this folder", "Right-click: no action"},
    };
    QSet<QString> pictures;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label->objectName().toStdString());
        // Only the first and the last line of the tooltip are compared; lines between them are
        // free to change.
        const QStringList lines = c.label->toolTip().split('\n');
        EXPECT_TRUE(lines.first().startsWith(c.left)) << lines.first().toStdString();
        EXPECT_EQ(lines.last().toStdString(), c.right);
        // One common format makes the bytes comparable. With 4 bytes a pixel, a 16 by 16 picture
        // gives 1024 bytes without row padding.
        const QImage img = c.label->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
        // The set keeps equal pictures once, so a size of 4 proves that all four differ.
        pictures << QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(img.constBits()),
                                                   int(img.sizeInBytes())).toHex());
    }
    // Home and the download folder no longer look alike.
    EXPECT_EQ(pictures.size(), 4);
}

TEST_F(ExplorerWindow, MainOpensTheGivenServerAndFolder)
{
    // main runs its own event loop; close the window once it shows the folder.
    QTimer closer;
    // Polls from inside the event loop that main runs, because the test body is blocked until main
    // returns. The cast passes over top-level widgets of other types.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *w = qobject_cast<MainWindow *>(top))
                if (w->statusbar->currentMessage() == "2 items in /tsg_sa/") {
                    EXPECT_EQ(w->baseurl, base);
                    EXPECT_EQ(w->downloadfolder, downloads.path() + "/");
                    w->close();
                }
    });
    closer.start(10);
    // With closer as its context the shot is dropped when the test ends, so it cannot stop the
    // event loop of a later test.
    QTimer::singleShot(20000, &closer, [] { QApplication::exit(1); });  // a stuck window fails instead of hanging
    cmdline::Args args;
    args.cmd = "veltrane";
    args.baseurl = server.baseUrl();
    args.rfp = "/tsg_sa/";
    args.lfolder = downloads.path().toStdString();
    // Keeps what main prints out of the test output; reading the text below also gives stdout
    // back.
    testing::internal::CaptureStdout();
    veltraneMain::main(args, std::nullopt);
    testing::internal::GetCapturedStdout();
    // The first request is already for the given folder, so the root is not listed on the way.
    EXPECT_EQ(server.requestedPaths().front(), "/tsg_sa/");
}

TEST_F(ExplorerWindow, FormCarriesTheNamedWidgets)
{
    MainWindow w(base, "/", downloads.path());
    ASSERT_TRUE(idle(w));
    EXPECT_EQ(w.objectName(), "MainWindow");
    for (const char *name : {"centralwidget", "textInput", "labelFolderOpen", "labelDownload", "labelRefresh", "frame",
                             "labelFolderIcon", "tableView", "menubar", "statusbar"})
        EXPECT_NE(w.findChild<QWidget *>(name), nullptr) << name;
    // Layouts are not widgets, so they need a search of their own.
    for (const char *name : {"verticalLayout", "horizontalLayout", "horizontalLayout_2", "horizontalLayout2", "hlFolder"})
        EXPECT_NE(w.findChild<QLayout *>(name), nullptr) << name;
    // Equal minimum and maximum fix the height at 28 pixels.
    EXPECT_EQ(w.frame->minimumHeight(), 28);
    EXPECT_EQ(w.frame->maximumHeight(), 28);
    EXPECT_EQ(w.labelFolderIcon->maximumSize(), QSize(28, 28));
    EXPECT_EQ(w.horizontalLayout->contentsMargins().right(), 1);
    EXPECT_EQ(w.palette().color(QPalette::Inactive, QPalette::Window), QColor(255, 255, 255));
    // QFont::family returns the family that was asked for, so this holds on a machine without that
    // font too.
    EXPECT_EQ(w.font.family(), "Calibri");
    EXPECT_EQ(w.tableView->font().pointSize(), w.font.pointSize());
    EXPECT_EQ(w.statusbar->font().family(), "Calibri");
    EXPECT_FALSE(w.tableView->showGrid());
    EXPECT_EQ(w.tableView->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(w.progressbar->maximum(), 100);
    EXPECT_LE(w.progressbar->height(), 6);
    // The icons replaced the first texts.
    EXPECT_TRUE(w.labelRefresh->text().isEmpty());
    EXPECT_FALSE(w.labelRefresh->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(ExplorerWindow, StatusAndProgressArriveFromAnyThread)
{
    MainWindow w(base, "/", downloads.path());
    ASSERT_TRUE(idle(w));
    // Widgets may be touched only in the GUI thread, so the callbacks have to hand their values
    // over to it.
    std::thread worker([&w] {
        w.progress_cb(42);
        w.progress_cb(150);  // out of range: no change
        w.message_cb("from a worker");
    });
    // The GUI thread stands still here. A callback that waited for it to handle the value would
    // never return, and the test would hang.
    worker.join();
    // The message was sent after both progress values, so its arrival is the sign to look at the
    // bar.
    EXPECT_TRUE(guitest::waitOnStatus(w.statusbar, [&] { return status(w) == "from a worker"; }));
    EXPECT_EQ(w.progressbar->value(), 42);
}

// Two numbers with a small or a capital x between them move the window; an empty text, one number
// or three leave it where it was placed.
TEST_F(ExplorerWindow, PositionMovesTheWindowFrame)
{
    struct Case {
        QString position;
        bool moved;
    } const cases[] = {{"200x200", true}, {"200X200", true}, {"", false}, {"200", false}, {"1x2x3", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.position.toStdString());
        // Swallows what the constructor prints while it handles the position.
        testing::internal::CaptureStdout();
        MainWindow w(base, "/", downloads.path(), c.position);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(idle(w));
        // frameGeometry includes the title bar and borders, so it is the outer corner that must be
        // at the given point.
        EXPECT_EQ(w.frameGeometry().topLeft() == QPoint(200, 200), c.moved);
    }
}

TEST_F(ExplorerWindow, PerUserDownloadFolderByDefault)
{
    // The variable belongs to the whole process, so its value is kept and put back at the end for
    // the tests that follow.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    {
        MainWindow w(base, "/");
        ASSERT_TRUE(idle(w));
        // No folder was passed, so the window makes one below XDG_DATA_HOME, including the missing
        // levels.
        EXPECT_EQ(w.downloadfolder, data.path() + "/Kestrune/download/");
        EXPECT_TRUE(QDir(w.downloadfolder).exists());
    }
    // A per-user folder that cannot be made does not stop the browsing.
    qputenv("APPDATA", (data.path() + "/no/such").toUtf8());
    testing::internal::CaptureStdout();
    {
        // XDG_DATA_HOME still names a usable folder here, so the failure shows that APPDATA goes
        // first when it is set.
        MainWindow w(base, "/");
        ASSERT_TRUE(idle(w));
        EXPECT_EQ(status(w), "4 items in /");
        // An empty text stands for having no download folder; the listing is loaded all the same.
        EXPECT_TRUE(w.downloadfolder.isEmpty());
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Can not prepare the download folder: "), std::string::npos);
    qunsetenv("APPDATA");
    qputenv("XDG_DATA_HOME", saved);
}
