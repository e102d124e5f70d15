// Sorting, filtering, moving back, forward and up, the layout that holds and
// the failed navigation that keeps the folder shown.
#include "guitest.h"
#include "listingserver.h"
#include "remote/constants.h"
#include "veltrane/ui/breadcrumbarea.h"
#include "veltrane/ui/statusline.h"
#include "veltrane/task.h"
#include "veltrane/ui/veltraneMain.h"
#include "veltrane/veltranesettings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using guitest::idle;
using guitest::status;

namespace {

using Strings = std::vector<std::string>;

// Registered while static objects are set up, so it is in place before the tests run. GoogleTest
// takes ownership of the environment, so nothing here deletes it; the pointer just gives the call
// an initialiser to run in.
const auto *const ENVIRONMENT = testing::AddGlobalTestEnvironment(new guitest::IsolatedHome);

// Reads the names through the view's model, so they come in the sorted and filtered order on
// screen rather than in the order the server sent.
Strings names(const MainWindow &w)
{
    Strings out;
    const QAbstractItemModel *m = w.tableView->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out.push_back(m->index(r, 0).data().toString().toStdString());
    return out;
}

// selectedRows() promises no order, so the indexes are sorted first; QModelIndex compares by row
// before column, which gives names from top to bottom.
Strings selectedNames(const MainWindow &w)
{
    Strings out;
    QModelIndexList rows = w.tableView->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    for (const QModelIndex &index : rows)
        out.push_back(index.data().toString().toStdString());
    return out;
}

// The current index may lie in another column, so its sibling in column 0 is read. With no current
// row the result is an empty string.
std::string currentName(const MainWindow &w)
{
    const QModelIndex index = w.tableView->currentIndex();
    return index.isValid() ? index.sibling(index.row(), 0).data().toString().toStdString() : std::string();
}

// The layout also ends in a stretch, whose widget() is null; the cast of null is null again, so
// such items are skipped.
Strings breadcrumb(const MainWindow &w)
{
    Strings out;
    for (int i = 0; i < w.hlFolder->count(); ++i)
        if (auto *label = qobject_cast<FolderLabel *>(w.hlFolder->itemAt(i)->widget()))
            out.push_back(label->getFullPath().toStdString());
    return out;
}

// Makes the row both current and the sole selection. The ASSERT returns from this helper alone, so
// the calling test goes on after a missing name. Making a row current can scroll the table, so a
// test that wants a given scroll value has to set it afterwards.
void selectName(MainWindow &w, const QString &name)
{
    const QModelIndex index = w.tableView->model()->index(guitest::rowNamed(w.tableView, name), 0);
    ASSERT_TRUE(index.isValid()) << name.toStdString();
    w.tableView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                              | QItemSelectionModel::Rows);
}

// sectionViewportPosition allows for horizontal scrolling and matches the viewport that gets the
// click. The 5 pixels keep clear of the border between two titles, where a header can take a press
// as the start of a resize.
void clickTitle(MainWindow &w, int column)
{
    QHeaderView *h = w.tableView->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
}

int scroll(const MainWindow &w)
{
    return w.tableView->verticalScrollBar()->value();
}

// A listing page of `count` documents and a few folders, written directly:
// the server's own tree is slow to fill with thousands of entries.
std::string bigListing(int count)
{
    std::string html = "<html><body><table>\n";
    char line[256];
    // Entry 1234 becomes S2-2401234.zip with day 1 + 1234 % 28 = 3 and size 1 + 1234 % 700 = 535
    // KB. Entry 50 is a multiple of 50 and so becomes the folder Meeting_00050 with an empty size
    // cell. The filter test counts on this numbering.
    for (int i = 0; i < count; ++i) {
        const bool folder = i % 50 == 0;
        // The temporary string behind c_str() lives until the end of this whole call, so the
        // pointer is still valid while snprintf reads it.
        std::snprintf(line, sizeof line, "<tr><td></td><td>%s%05d%s</td><td>2024/01/%02d 10:00</td><td>%s</td></tr>\n",
                      folder ? "Meeting_" : "S2-24", i, folder ? "" : ".zip", 1 + i % 28,
                      folder ? "" : (std::to_string(1 + i % 700) + " KB").c_str());
        html += line;
    }
    return html + "</table></body></html>\n";
}

// GoogleTest builds a new fixture for each test, so the tree, the counters and the download folder
// start fresh. The server member is constructed before the constructor body runs, which is why its
// address can be read there. Windows are locals of the tests and are gone before the server stops.
class Browse : public testing::Test {
protected:
    Browse() { base = QString::fromStdString(server.baseUrl()); }
    testsupport::ListingServer server;
    QString base;
    QTemporaryDir downloads;
};

} // namespace

// Clicks through the titles and checks the row order after each click, then enters a second folder
// to see that the sort column carries over. Names differ in letter case and number, and two dates
// lie one minute apart, so a cruder comparison would give another order.
TEST_F(Browse, TitleClicksSortFlipAndHoldAcrossFolders)
{
    server.addFile("/f/S2-2400010.zip", std::string(1536, 'x'), "2024/01/15 09:30");
    server.addFolder("/f/Inbox", "2023/11/02 09:15");
    server.addFile("/f/s2-2400009.zip", std::string(300, 'x'), "2024/01/15 09:31");
    server.addFolder("/f/archive", "2024/02/01 08:00");
    server.addFile("/f/Agenda.docx", std::string(90000, 'x'), "2023/12/01 17:05");
    server.addFile("/g/b10.doc", "x", "2020/01/01 00:00");
    server.addFile("/g/b9.doc", "x", "2021/01/01 00:00");
    server.addFolder("/g/z", "2019/01/01 00:00");
    MainWindow w(base, "/f/", downloads.path());
    ASSERT_TRUE(idle(w));
    // Before a title is clicked the rows stand in the order in which they were added to the
    // server.
    EXPECT_EQ(names(w), (Strings{"S2-2400010.zip", "Inbox", "s2-2400009.zip", "archive", "Agenda.docx"}));
    selectName(w, "Agenda.docx");

    // Folders come before files in both directions. A first click on a column sorts upwards, a
    // second one flips it: by size 300, 1536, 90000 bytes, then the reverse. The two folders have
    // no size, and as equals they keep Inbox before archive in both directions. By date
    // Agenda.docx (2023) leads, then 09:30 before 09:31.
    struct Step {
        int column;
        Strings rows;
    } const steps[] = {
        {0, {"archive", "Inbox", "Agenda.docx", "s2-2400009.zip", "S2-2400010.zip"}},
        {0, {"Inbox", "archive", "S2-2400010.zip", "s2-2400009.zip", "Agenda.docx"}},
        {3, {"Inbox", "archive", "s2-2400009.zip", "S2-2400010.zip", "Agenda.docx"}},
        {3, {"Inbox", "archive", "Agenda.docx", "S2-2400010.zip", "s2-2400009.zip"}},
        {2, {"Inbox", "archive", "Agenda.docx", "S2-2400010.zip", "s2-2400009.zip"}},
    };
    for (const Step &s : steps) {
        clickTitle(w, s.column);
        EXPECT_EQ(names(w), s.rows) << s.column;
        // The selection follows its row; the download icon sees the rows as shown.
        EXPECT_EQ(selectedNames(w), Strings{"Agenda.docx"});
        // tabledata is looked up with a row number of the view, so the two must stay in step after
        // a sort; otherwise an action on a row would hit another entry.
        EXPECT_EQ(w.tabledata.at(guitest::rowNamed(w.tableView, "Agenda.docx"))[0], "Agenda.docx");
    }
    EXPECT_EQ(w.tableView->horizontalHeader()->sortIndicatorSection(), 2);

    // The next folder comes sorted the same way, by date.
    w.clickToFolder("/g/");
    ASSERT_TRUE(idle(w));
    // Sorted by date, b10.doc of 2020 precedes b9.doc of 2021. The click on the name title below
    // swaps them, because the digits count as numbers: 9 before 10, where a comparison by
    // character would keep b10 first.
    EXPECT_EQ(names(w), (Strings{"z", "b10.doc", "b9.doc"}));
    EXPECT_EQ(w.tableView->horizontalHeader()->sortIndicatorSection(), 2);
    clickTitle(w, 0);
    EXPECT_EQ(names(w), (Strings{"z", "b9.doc", "b10.doc"}));
}

TEST_F(Browse, FilterOnALargeFolderShowsTheMatchesAndTheirCount)
{
    const int total = 20000;
    server.addFolder("/big");
    server.setPage("/big/", bigListing(total));
    MainWindow w(base, "/big/", downloads.path());
    ASSERT_TRUE(idle(w));
    guitest::activate(w);
    ASSERT_EQ(w.tableView->model()->rowCount(), total);
    selectName(w, "S2-2401234.zip");

    w.tableView->setFocus();
    QTest::keyClick(w.tableView, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(w.filterInput->hasFocus());
    QTest::keyClicks(w.filterInput, "s2-24012");
    EXPECT_EQ(names(w).size(), 98u);  // 01200 and 01250 are folders
    EXPECT_EQ(status(w), "98 of 20000 items");
    EXPECT_EQ(w.tabledata.size(), 98);
    // The selected row is still selected.
    EXPECT_EQ(selectedNames(w), Strings{"S2-2401234.zip"});
    QTest::keyClick(w.filterInput, Qt::Key_3);
    EXPECT_EQ(names(w), (Strings{"S2-2401230.zip", "S2-2401231.zip", "S2-2401232.zip", "S2-2401233.zip",
                                 "S2-2401234.zip", "S2-2401235.zip", "S2-2401236.zip", "S2-2401237.zip",
                                 "S2-2401238.zip", "S2-2401239.zip"}));
    EXPECT_EQ(status(w), "10 of 20000 items");
    QTest::keyClick(w.filterInput, Qt::Key_Backspace);
    EXPECT_EQ(status(w), "98 of 20000 items");

    // Esc brings every row back, the selection with them.
    QTest::keyClick(w.filterInput, Qt::Key_Escape);
    EXPECT_TRUE(w.filterInput->text().isEmpty());
    EXPECT_EQ(w.tableView->model()->rowCount(), total);
    EXPECT_EQ(status(w), "20000 items in /big/");
    EXPECT_EQ(selectedNames(w), Strings{"S2-2401234.zip"});
    QTest::keyClicks(w.filterInput, "x");
    EXPECT_EQ(status(w), "0 of 20000 items");
    QTest::keyClick(w.filterInput, Qt::Key_Backspace);

    // Folders match by name too, in any letter case; Return goes on to the
    // first match.
    QTest::keyClicks(w.filterInput, "MEETING_000");
    EXPECT_EQ(names(w), (Strings{"Meeting_00000", "Meeting_00050"}));
    w.tableView->clearSelection();
    w.tableView->setCurrentIndex(QModelIndex());
    QTest::keyClick(w.filterInput, Qt::Key_Return);
    EXPECT_TRUE(w.tableView->hasFocus());
    EXPECT_EQ(currentName(w), "Meeting_00000");

    // Each time the field turns empty or not, its clear button starts a fade
    // of Qt's own, an animation without a parent that runs only in an event
    // loop and deletes itself at its end (160 ms). Keys sent without a loop
    // leave them waiting: they run out here, while their button lives, or
    // they would never be deleted. Qt says nothing when they end.
    QTest::qWait(500);
}

// Walks three nested folders by key, mouse button and breadcrumb. Going back or forward restores
// the scroll value and selection a folder was left with; going up or entering a folder anew starts
// at the top.
TEST_F(Browse, BackForwardAndUpThroughThreeFoldersKeepScrollAndSelection)
{
    char name[32];
    server.addFolder("/a/b/c");
    // With 150 files per folder the tables are long enough to be scrolled to the values used
    // below.
    for (int i = 0; i < 150; ++i) {
        std::snprintf(name, sizeof name, "/a/f%03d.txt", i);
        server.addFile(name, "a");
        std::snprintf(name, sizeof name, "/a/b/g%03d.txt", i);
        server.addFile(name, "b");
    }
    server.addFile("/a/b/c/last.txt", "c");
    MainWindow w(base, "/a/", downloads.path());
    ASSERT_TRUE(idle(w));
    guitest::activate(w);
    EXPECT_TRUE(w.tableView->hasFocus());
    // Selects before it scrolls, since selecting may move the table. setValue clamps to the range
    // of the scroll bar, so the check after it reveals a table too short for the value.
    const auto leave = [&](int value, const QString &selected) {
        selectName(w, selected);
        w.tableView->verticalScrollBar()->setValue(value);
        ASSERT_EQ(scroll(w), value);
    };
    // Waits for the listing first, because scroll and selection can be restored just when the rows
    // are there. The address field must agree with the path as well.
    const auto expectAt = [&](const std::string &path, int value, const Strings &selected) {
        ASSERT_TRUE(idle(w));
        EXPECT_EQ(w.getCurrentPath().toStdString(), path);
        EXPECT_EQ(w.textInput->text().toStdString(), base.toStdString() + path);
        EXPECT_EQ(scroll(w), value) << path;
        EXPECT_EQ(selectedNames(w), selected) << path;
    };

    leave(100, "f120.txt");
    w.clickToFolder("/a/b/");
    expectAt("/a/b/", 0, {});
    leave(50, "g070.txt");
    w.clickToFolder("/a/b/c/");
    expectAt("/a/b/c/", 0, {});

    // Six moves follow before the count is compared: back, back, forward, forward, back, forward.
    // The extra Alt+Left at the first folder must add no request, and each real move asks the
    // server again.
    const int listings = server.listingRequestCount();
    QTest::keyClick(w.tableView, Qt::Key_Left, Qt::AltModifier);
    expectAt("/a/b/", 50, {"g070.txt"});
    QTest::mousePress(w.tableView->viewport(), Qt::BackButton, Qt::NoModifier, QPoint(5, 5));
    expectAt("/a/", 100, {"f120.txt"});
    EXPECT_EQ(currentName(w), "f120.txt");
    QTest::keyClick(w.tableView, Qt::Key_Left, Qt::AltModifier);  // nothing before the first folder
    // No wait is needed here: a navigation changes the path as soon as it starts, so an unchanged
    // path shows that none began.
    EXPECT_EQ(w.getCurrentPath(), "/a/");
    QTest::keyClick(w.tableView, Qt::Key_Right, Qt::AltModifier);
    expectAt("/a/b/", 50, {"g070.txt"});
    // The breadcrumb passes the back and forward buttons on.
    auto *crumb = qobject_cast<FolderLabel *>(w.hlFolder->itemAt(0)->widget());
    QTest::mousePress(crumb, Qt::ForwardButton);
    expectAt("/a/b/c/", 0, {});
    // Over the icons and the fields as well, where nothing else happens.
    QTest::mousePress(w.labelDownload, Qt::BackButton);
    expectAt("/a/b/", 50, {"g070.txt"});
    QTest::mousePress(w.filterInput, Qt::ForwardButton);
    expectAt("/a/b/c/", 0, {});
    EXPECT_EQ(server.listingRequestCount(), listings + 6);
    // The back button was pressed over the download icon, and that must not have fetched a file.
    EXPECT_EQ(server.fileRequestCount(), 0);

    // Up: the folder just left is selected, and shown.
    QTest::keyClick(w.tableView, Qt::Key_Backspace);
    // The scroll is 0 and not the 50 remembered for this folder, since going up is a new visit and
    // not a step back in the history.
    expectAt("/a/b/", 0, {"c"});
    QTest::keyClick(w.tableView, Qt::Key_Up, Qt::AltModifier);
    ASSERT_TRUE(idle(w));
    EXPECT_EQ(selectedNames(w), Strings{"b"});
    // Backspace in a text field edits the text.
    w.filterInput->setFocus();
    QTest::keyClicks(w.filterInput, "f1");
    QTest::keyClick(w.filterInput, Qt::Key_Backspace);
    EXPECT_EQ(w.filterInput->text(), "f");
    EXPECT_EQ(w.getCurrentPath(), "/a/");
    QTest::keyClick(w.filterInput, Qt::Key_Escape);
    w.tableView->setFocus();

    // F5 reloads and keeps the place; Enter opens the current row.
    leave(80, "f100.txt");
    // The reload must bring back scroll value 80 and the selected row, although the rows are
    // filled anew.
    QTest::keyClick(w.tableView, Qt::Key_F5);
    expectAt("/a/", 80, {"f100.txt"});
    EXPECT_EQ(server.requestedPaths().back(), "/a/");
    selectName(w, "b");  // the first row: the table scrolls to the top
    QTest::keyClick(w.tableView, Qt::Key_Return);
    expectAt("/a/b/", 0, {});
    // A new folder after going back drops the folders that were forward.
    QTest::keyClick(w.tableView, Qt::Key_Left, Qt::AltModifier);
    expectAt("/a/", 0, {"b"});
    // The history stood at /a/ with /a/b/ ahead of it. This visit takes the place of /a/b/, so
    // Alt+Right finds nothing, and Alt+Left leads to /a/ directly.
    w.clickToFolder("/a/b/c/");
    ASSERT_TRUE(idle(w));
    QTest::keyClick(w.tableView, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(w.getCurrentPath(), "/a/b/c/");
    QTest::keyClick(w.tableView, Qt::Key_Left, Qt::AltModifier);
    expectAt("/a/", 0, {"b"});
}

TEST_F(Browse, DeepPathLeavesTheWindowWidthAndShowsItsEnd)
{
    QString deep = "/";
    for (int i = 1; i <= 30; ++i)
        deep += QStringLiteral("Level_%1_of_a_long_folder_name/").arg(i, 2, 10, QLatin1Char('0'));
    server.addFolder(deep.toStdString() + "inside");
    MainWindow w(base, "/", downloads.path());
    ASSERT_TRUE(idle(w));
    const int width = w.width();
    w.clickToFolder(deep);
    ASSERT_TRUE(idle(w));
    QApplication::processEvents();
    EXPECT_EQ(w.width(), width);
    EXPECT_LT(w.minimumSizeHint().width(), 677);
    EXPECT_EQ(breadcrumb(w).size(), 31u);

    // The end of the path shows: the last folder lies inside the bar.
    const auto lastVisible = [&] {
        auto *last = qobject_cast<FolderLabel *>(w.hlFolder->itemAt(w.hlFolder->count() - 2)->widget());
        const QRect inArea(last->mapTo(w.breadcrumbArea, QPoint(0, 0)), last->size());
        return last->isVisible() && w.breadcrumbArea->rect().contains(inArea);
    };
    EXPECT_TRUE(lastVisible());
    // "…" tells that the path goes on to the left; a click shows that part.
    auto *more = w.breadcrumbArea->findChild<QLabel *>("breadcrumbMore");
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(more->isVisible());
    QTest::mousePress(more, Qt::LeftButton);
    EXPECT_FALSE(lastVisible());
    w.clickToFolder(deep);
    ASSERT_TRUE(idle(w));
    EXPECT_TRUE(lastVisible());

    // The window can be made narrower; the last column takes the extra width.
    w.resize(420, 400);
    QApplication::processEvents();
    EXPECT_EQ(w.width(), 420);
    EXPECT_TRUE(lastVisible());
    w.resize(900, 400);
    QApplication::processEvents();
    QHeaderView *columns = w.tableView->horizontalHeader();
    EXPECT_EQ(columns->sectionViewportPosition(3) + columns->sectionSize(3), columns->viewport()->width());
    w.clickToFolder("/");
    ASSERT_TRUE(idle(w));
    EXPECT_FALSE(more->isVisible());
}

TEST_F(Browse, FailedNavigationKeepsTheFolderShown)
{
    struct Recorder : task::Launcher {
        Recorder() { task::setLauncher(this); }
        ~Recorder() override { task::setLauncher(nullptr); }
        bool startDetached(const std::string &, const std::vector<std::string> &args) override
        {
            rfp = args.at(5);
            return true;
        }
        std::string rfp;
    } launches;
    server.addFolder("/tsg_sa/WG2_Arch");
    server.addFile("/tsg_sa/index.htm", "x");
    server.setStatus("/broken/", 500);
    MainWindow w(base, "/tsg_sa/", downloads.path());
    ASSERT_TRUE(idle(w));
    guitest::activate(w);
    selectName(w, "index.htm");
    const Strings before = names(w);

    server.setLatencyMs(150);
    w.clickToFolder("/broken/");
    // A busy indicator while the listing is on its way.
    EXPECT_EQ(w.progressbar->maximum(), 0);
    ASSERT_TRUE(idle(w));
    EXPECT_EQ(w.progressbar->maximum(), 100);
    EXPECT_EQ(w.getCurrentPath(), "/tsg_sa/");
    EXPECT_EQ(names(w), before);
    EXPECT_EQ(w.tabledata.size(), 2);
    EXPECT_EQ(selectedNames(w), Strings{"index.htm"});
    EXPECT_EQ(breadcrumb(w), (Strings{"/", "/tsg_sa/"}));
    EXPECT_NE(status(w).find("500"), std::string::npos) << status(w);
    EXPECT_NE(status(w).find(server.baseUrl() + "/broken/"), std::string::npos) << status(w);
    // The address field shows the folder shown, like the table and the
    // breadcrumb; the address that failed is in the status text.
    EXPECT_EQ(w.textInput->text(), base + "/tsg_sa/");

    // Everything still acts on the folder shown.
    w.tableView->clearSelection();
    QTest::mousePress(w.labelDownload, Qt::LeftButton);
    EXPECT_EQ(launches.rfp, "/tsg_sa/");
    server.setLatencyMs(0);
    QTest::keyClick(w.tableView, Qt::Key_F5);
    ASSERT_TRUE(idle(w));
    EXPECT_EQ(server.requestedPaths().back(), "/tsg_sa/");
    EXPECT_EQ(status(w), "2 items in /tsg_sa/");
}

// An answer that is no listing, or a page past the parser's bounds, is a
// failed navigation with its cause, not an empty folder.
// The bar that a download left full starts again from 0 for the next
// listing, busy while it loads, whether the listing comes from a
// navigation or from a typed address.
TEST_F(Browse, AListingStartsTheProgressBarAtZero)
{
    server.addFolder("/tsg_sa/WG2_Arch");
    MainWindow w(base, "/tsg_sa/", downloads.path());
    ASSERT_TRUE(idle(w));
    const std::function<void()> listings[] = {
        [&] { w.clickToFolder("/tsg_sa/WG2_Arch/"); },
        [&] {
            w.textInput->setFocus();
            w.textInput->setText(base + "/tsg_sa/");
            QTest::keyClick(w.textInput, Qt::Key_Return);
        },
    };
    server.setLatencyMs(100);
    for (const auto &start : listings) {
        w.progress_cb(100);
        ASSERT_TRUE(guitest::waitUntil([&] { return w.progressbar->value() == 100; }));
        start();
        EXPECT_EQ(w.progressbar->maximum(), 0);
        ASSERT_TRUE(guitest::waitUntil([&] { return w.progressbar->maximum() == 100; }));
        ASSERT_TRUE(idle(w));
        EXPECT_EQ(w.progressbar->value(), 0);
    }
}

TEST_F(Browse, AnswerThatIsNoListingShowsItsCause)
{
    server.addFile("/tsg_sa/index.htm", "x");
    server.setPage("/login/", "<html><body><form>Please log in <input name=u></form></body></html>");
    std::string deep = "<table>";
    for (int i = 0; i < 20000; ++i)
        deep += "<template>";
    server.setPage("/deep/", deep);
    MainWindow w(base, "/tsg_sa/", downloads.path());
    ASSERT_TRUE(idle(w));
    const std::pair<const char *, std::string> cases[] = {
        {"/login/", "No folder listing in the answer"},
        {"/deep/", "Listing page nested too deeply (more than 10000 elements open at once)"},
    };
    for (const auto &[path, cause] : cases) {
        w.clickToFolder(path);
        ASSERT_TRUE(idle(w));
        EXPECT_EQ(status(w), cause + ": " + server.baseUrl() + path);
        EXPECT_EQ(w.getCurrentPath(), "/tsg_sa/");
        EXPECT_EQ(names(w), Strings{"index.htm"});
    }
}

TEST_F(Browse, LongStatusTextsAreElidedOnOneLine)
{
    MainWindow w(base, "/", downloads.path());
    ASSERT_TRUE(idle(w));
    w.resize(500, 300);
    QApplication::processEvents();
    auto *line = qobject_cast<StatusLine *>(w.statusbar);
    ASSERT_NE(line, nullptr);

    const QString head = "Can not download: S2-2400001_very_long_document_name.zip";
    const QString tail = "http://127.0.0.1/ftp/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/Docs/S2-2400001.zip (404)";
    const QString text = head + "\n  : " + QString(60, 'm') + tail;
    w.showmsg(text);
    EXPECT_EQ(w.statusbar->currentMessage(), text);
    const QString shown = line->shownText();
    EXPECT_FALSE(shown.contains('\n'));
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(head.left(10))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(tail.right(10))) << shown.toStdString();
    EXPECT_LT(line->fontMetrics().horizontalAdvance(shown), w.progressbar->x());

    QHelpEvent help(QEvent::ToolTip, QPoint(10, 5), line->mapToGlobal(QPoint(10, 5)));
    QApplication::sendEvent(line, &help);
    EXPECT_EQ(QToolTip::text(), text);
    // The tool tip follows the line: another long text replaces it, a text
    // shown whole takes it down.
    ASSERT_TRUE(QToolTip::isVisible());
    const QString next = "Retrieving " + QString(80, 'n') + tail;
    w.showmsg(next);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), next);
    w.showmsg("2 items in /tsg_sa/");
    EXPECT_TRUE(guitest::waitUntil([] { return !QToolTip::isVisible(); }));
    QToolTip::hideText();

    // A short text with a line break is shown on one line, whole.
    w.showmsg("Can not open a.doc\n  : no program");
    EXPECT_EQ(line->shownText(), "Can not open a.doc : no program");
}

TEST_F(Browse, FolderDownloadFolderGeometryAndSortAreKeptBetweenRuns)
{
    server.addFolder("/tsg_sa/WG2_Arch");
    server.addFile("/tsg_sa/b.doc", "x");
    server.addFile("/tsg_sa/a.doc", "x");
    QTemporaryDir home;
    QTemporaryDir chosen;
    const QString file = home.path() + "/veltrane.ini";
    {
        ExplorerSettings settings(file);
        MainWindow w(base, "/", downloads.path(), QString(), &settings);
        ASSERT_TRUE(idle(w));
        w.clickToFolder("/tsg_sa/");
        ASSERT_TRUE(idle(w));
        clickTitle(w, 0);
        clickTitle(w, 0);
        w.folderChooser = [&](QWidget *, const QString &, const QString &) { return chosen.path(); };
        QTest::mousePress(w.labelFolderOpen, Qt::RightButton);
        w.setGeometry(QRect(130, 120, 640, 480));
        QApplication::processEvents();
    }
    {
        // A new run without options opens where the last one was.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *w = qobject_cast<MainWindow *>(top))
                    if (w->isVisible() && w->statusbar->currentMessage() == "3 items in /tsg_sa/") {
                        EXPECT_EQ(w->baseurl, base);
                        // Home is the archive's top, not the folder of the last run.
                        EXPECT_EQ(w->homebase.toStdString(), remote::REMOTE_URL);
                        EXPECT_EQ(w->homepath, "/");
                        EXPECT_EQ(w->downloadfolder, chosen.path() + "/");
                        EXPECT_EQ(w->geometry(), QRect(130, 120, 640, 480));
                        EXPECT_EQ(names(*w), (Strings{"WG2_Arch", "b.doc", "a.doc"}));
                        w->close();
                    }
        });
        closer.start(10);
        QTimer::singleShot(20000, &closer, [] { QApplication::exit(1); });
        // The per-user file of this run is the one written above.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        QDir(home.path()).mkdir("Kestrune");
        QFile::copy(file, home.path() + "/Kestrune/veltrane.ini");
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        testing::internal::CaptureStdout();
        veltraneMain::main(cmdline::Args{}, std::nullopt);
        testing::internal::GetCapturedStdout();

        // Options win over what was kept.
        cmdline::Args args;
        args.cmd = "veltrane";
        args.baseurl = server.baseUrl();
        args.rfp = "/tsg_sa/WG2_Arch/";
        args.lfolder = downloads.path().toStdString();
        QObject::disconnect(&closer, nullptr, nullptr, nullptr);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *w = qobject_cast<MainWindow *>(top))
                    if (w->isVisible() && w->statusbar->currentMessage() == "0 items in /tsg_sa/WG2_Arch/") {
                        EXPECT_EQ(w->downloadfolder, downloads.path() + "/");
                        w->close();
                    }
        });
        server.resetCounters();
        testing::internal::CaptureStdout();
        veltraneMain::main(args, std::nullopt);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(server.requestedPaths(), Strings{"/tsg_sa/WG2_Arch/"});
        qputenv("XDG_DATA_HOME", saved);
    }
}
