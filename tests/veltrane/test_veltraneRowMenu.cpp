// A row's menu, the keys that copy rows or reach the address field, and
// Return in the filter.
#include "desktoprecorder.h"
#include "guitest.h"
#include "listingserver.h"
#include "veltrane/task.h"
#include "veltrane/ui/veltraneMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using guitest::idle;
using guitest::waitOnStatus;
using guitest::status;
using guitest::waitUntil;

namespace {

using Strings = std::vector<std::string>;

const auto *const ENVIRONMENT = testing::AddGlobalTestEnvironment(new guitest::IsolatedHome);

// Takes the launcher's place from construction to destruction, so a mirror started in that time is
// recorded and reported as started without any process.
class MirrorLaunches : public task::Launcher {
public:
    MirrorLaunches() { task::setLauncher(this); }
    ~MirrorLaunches() override { task::setLauncher(nullptr); }
    bool startDetached(const std::string &, const std::vector<std::string> &args) override
    {
        // The sixth argument is the folder to mirror. at() throws if the argument list gets
        // shorter, where [] would read past its end.
        rfps.push_back(args.at(5));
        return true;
    }
    Strings rfps;
};

QModelIndex indexOf(const MainWindow &w, const QString &name)
{
    return w.tableView->model()->index(guitest::rowNamed(w.tableView, name), 0);
}

// Rows are added one by one to an emptied selection. A failed ASSERT leaves only this function, so
// the test goes on with the rows selected so far.
void select(MainWindow &w, const QStringList &names)
{
    w.tableView->clearSelection();
    for (const QString &name : names) {
        const QModelIndex index = indexOf(w, name);
        ASSERT_TRUE(index.isValid()) << name.toStdString();
        w.tableView->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// A right-click on the row `name`, as the desktop delivers it; the entries
// of the menu that comes up, by their text, with whether they can be chosen.
std::map<QString, QAction *> rightClick(MainWindow &w, const QString &name)
{
    std::map<QString, QAction *> entries;
    const QModelIndex index = indexOf(w, name);
    EXPECT_TRUE(index.isValid()) << name.toStdString();
    // visualRect() is in the viewport's coordinates, so the event goes to the viewport; its global
    // position needs the same point on the screen.
    const QPoint at = w.tableView->visualRect(index).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.tableView->viewport()->mapToGlobal(at));
    QApplication::sendEvent(w.tableView->viewport(), &event);
    EXPECT_TRUE(waitUntil([&] { return w.rowMenu()->isVisible(); }));
    // Text after a tab is the shortcut shown beside the entry and is cut off. The map sorts by
    // text, so the menu's own order is lost.
    for (QAction *a : w.rowMenu()->actions())
        if (!a->isSeparator())
            entries[a->text().section('\t', 0, 0)] = a;
    return entries;
}

// Chooses the entry, as a click on it does.
void choose(MainWindow &w, QAction *entry)
{
    // entries[...] with an unknown text inserts a null pointer, so a missing entry fails here.
    ASSERT_TRUE(entry);
    // Hidden first, or the next rightClick() would find the menu still visible and not wait for
    // the new one.
    w.rowMenu()->hide();
    entry->trigger();
}

const std::string FOLDER = "/ftp/Meeting A/";

class RowMenu : public testing::Test {
protected:
    RowMenu()
    {
        // The rows must exist before the window is made, since it lists the folder at once. The
        // '#' and the spaces test the encoding of links.
        server.addFile(FOLDER + "S2 1#a.doc", "first document");
        server.addFile(FOLDER + "b.doc", "second document");
        server.addFolder(FOLDER + "Sub dir");
        base = QString::fromStdString(server.baseUrl());
        w = std::make_unique<MainWindow>(base, QString::fromStdString(FOLDER), downloads.path());
        EXPECT_TRUE(idle(*w));
    }

    testsupport::ListingServer server;
    testsupport::DesktopRecorder desktop;
    QString base;
    QTemporaryDir downloads;
    // Declared last, so destroyed first, while the server, the recorder and the download folder
    // still exist.
    std::unique_ptr<MainWindow> w;
};

} // namespace

TEST_F(RowMenu, CopyLinkGivesAnAddressThatTheAddressFieldOpensAsThatDocument)
{
    auto entries = rightClick(*w, "S2 1#a.doc");
    Strings names;
    for (const auto &[text, action] : entries)
        names.push_back(text.toStdString() + (action->isEnabled() ? "" : " (off)"));
    // Sorted by text. Mirror is off on a document, Show in folder while there is no local copy.
    EXPECT_EQ(names, (Strings{"Copy link", "Copy name", "Download", "Mirror (off)", "Open", "Show in folder (off)"}));
    choose(*w, entries["Copy link"]);
    const QString link = QApplication::clipboard()->text();
    // A bare '#' would start the fragment and cut the name to "S2 1"; as %23 it stays part of the
    // path.
    EXPECT_EQ(link.toStdString(), (base + "/ftp/Meeting%20A/S2%201%23a.doc").toStdString());
    EXPECT_EQ(status(*w), "Link copied: " + link.toStdString());

    // Pasted into the address field: the folder is shown with the document's
    // row, and the document is fetched and opened.
    w->clickToFolder("/ftp/");
    ASSERT_TRUE(idle(*w));
    // Coming from another folder and with fresh counters, cpath and the last requested path can
    // only be the work of the pasted link.
    server.resetCounters();
    w->textInput->setFocus();
    w->textInput->setText(link);
    QTest::keyClick(w->textInput, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return desktop.calls().size() == 1; })) << status(*w);
    EXPECT_EQ(w->cpath.toStdString(), FOLDER);
    EXPECT_EQ(server.requestedPaths().back(), FOLDER + "S2 1#a.doc");
    // 10 is the length of "S2 1#a.doc"; what the recorder has before the name is not compared.
    EXPECT_EQ(desktop.calls().front().substr(desktop.calls().front().size() - 10), "S2 1#a.doc");
}

TEST_F(RowMenu, CopiesTheSelectedRowsOneALine)
{
    guitest::activate(*w);
    w->tableView->setFocus();
    // Ctrl+Shift+C copies links, Ctrl+C names. The lines do not follow the order of selecting:
    // b.doc is selected before S2 1#a.doc and copied after it. One row is named in the status,
    // several are counted.
    struct Case {
        QStringList rows;
        Qt::KeyboardModifiers keys;
        QString clipboard;
        std::string said;
    } const cases[] = {
        {{"b.doc", "Sub dir"}, Qt::ControlModifier | Qt::ShiftModifier,
         base + "/ftp/Meeting%20A/b.doc\n" + base + "/ftp/Meeting%20A/Sub%20dir/", "2 links copied"},
        {{"Sub dir"}, Qt::ControlModifier | Qt::ShiftModifier, base + "/ftp/Meeting%20A/Sub%20dir/",
         "Link copied: " + (base + "/ftp/Meeting%20A/Sub%20dir/").toStdString()},
        {{"b.doc", "S2 1#a.doc"}, Qt::ControlModifier, "S2 1#a.doc\nb.doc", "2 names copied"},
        {{"b.doc"}, Qt::ControlModifier, "b.doc", "Name copied: b.doc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        // Emptied, so that text left by the case before can not pass for this one's.
        QApplication::clipboard()->clear();
        select(*w, c.rows);
        QTest::keyClick(w->tableView, Qt::Key_C, c.keys);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.clipboard.toStdString());
        EXPECT_EQ(status(*w), c.said);
    }
    // The menu copies what the keys copy.
    select(*w, {"b.doc", "S2 1#a.doc"});
    auto entries = rightClick(*w, "b.doc");
    choose(*w, entries["Copy name"]);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "S2 1#a.doc\nb.doc");
}

TEST_F(RowMenu, OpenDownloadMirrorAndShowInFolder)
{
    MirrorLaunches launches;
    // A right-click on a row outside the selection takes it alone.
    select(*w, {"b.doc", "S2 1#a.doc"});
    auto entries = rightClick(*w, "Sub dir");
    EXPECT_FALSE(entries["Download"]->isEnabled());
    choose(*w, entries["Mirror"]);
    ASSERT_TRUE(waitUntil([&] { return !launches.rfps.empty(); }));
    EXPECT_EQ(launches.rfps, Strings{FOLDER + "Sub dir/"});

    // On a selected row: all selected.
    select(*w, {"b.doc", "S2 1#a.doc"});
    entries = rightClick(*w, "b.doc");
    choose(*w, entries["Open"]);
    ASSERT_TRUE(waitUntil([&] { return desktop.calls().size() == 2; })) << status(*w);

    // No copy in the download folder yet; downloaded, it is shown there.
    select(*w, {"b.doc"});
    entries = rightClick(*w, "b.doc");
    EXPECT_TRUE(entries["Show in folder"]->isEnabled());  // the copy that Open left in the cache
    choose(*w, entries["Download"]);
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w) == "selected files download completed"; }));
    entries = rightClick(*w, "b.doc");
    choose(*w, entries["Show in folder"]);
    // The recorder keeps earlier calls: two from Open, and this one.
    ASSERT_TRUE(waitUntil([&] { return desktop.calls().size() == 3; }));
    // Copies now lie in the cache and in the download folder; the one in the download folder is
    // shown.
    EXPECT_EQ(desktop.calls().back(), "path " + downloads.path().toStdString());
    EXPECT_EQ(status(*w), "Showing b.doc: " + downloads.path().toStdString());
}

TEST_F(RowMenu, KeysReachTheAddressFieldAndReturnInTheFilterOpensTheOneRowLeft)
{
    guitest::activate(*w);
    for (const auto &[key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_L, Qt::ControlModifier}, {Qt::Key_F6, Qt::NoModifier}, {Qt::Key_D, Qt::AltModifier}}) {
        SCOPED_TRACE(QKeySequence(int(key) | int(modifiers)).toString().toStdString());
        // Focus goes back to the table each round, or the key before would already have put it in
        // the address field.
        w->tableView->setFocus();
        QTest::keyClick(w->tableView, key, modifiers);
        EXPECT_TRUE(w->textInput->hasFocus());
        EXPECT_EQ(w->textInput->selectedText(), w->textInput->text());
    }

    // Two rows left: Return goes on to them, opening nothing.
    w->filterInput->setFocus();
    QTest::keyClicks(w->filterInput, ".doc");
    QTest::keyClick(w->filterInput, Qt::Key_Return);
    EXPECT_TRUE(w->tableView->hasFocus());
    // One: it opens.
    w->filterInput->clear();
    w->filterInput->setFocus();
    // With the dot, as "b" alone would also match "Sub dir".
    QTest::keyClicks(w->filterInput, "b.");
    EXPECT_EQ(status(*w), "1 of 3 items");
    QTest::keyClick(w->filterInput, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return desktop.calls().size() == 1; })) << status(*w);
    EXPECT_EQ(desktop.calls().front().substr(desktop.calls().front().size() - 5), "b.doc");
}
