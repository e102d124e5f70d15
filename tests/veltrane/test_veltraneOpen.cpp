/*
 * Checks what happens when rows are opened from the table by Enter or a double-click, singly or
 * several at once. The files come from a local listing server, and a recorder takes the place of
 * the desktop, so a test can read which paths were handed over. Add the files before calling
 * window(), which loads the folder and then sets the request counters to zero. Opening goes on
 * after the key or click returns, so each test waits for the final status text before it reads the
 * recorder or the counters.
 */
#include "desktoprecorder.h"
#include "guitest.h"
#include "listingserver.h"
#include "scopedenv.h"
#include "zipwriter.h"
#include "veltrane/ui/veltraneMain.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using guitest::idle;
using guitest::waitOnStatus;
using guitest::status;
using guitest::waitUntil;
using testsupport::DesktopRecorder;

// Rows opened together: Enter or a double-click on several selected rows.

namespace {

using Strings = std::vector<std::string>;

const auto *const ENVIRONMENT = testing::AddGlobalTestEnvironment(new guitest::IsolatedHome);

// The index is invalid when no row has that name, so callers check it before they use it.
QModelIndex rowIndex(const MainWindow &w, const QString &name)
{
    return w.tableView->model()->index(guitest::rowNamed(w.tableView, name), 0);
}

// Selects the named rows, as ctrl-clicks would.
void select(MainWindow &w, const QStringList &names)
{
    // The loop only adds to the selection, so what was selected before has to go first.
    w.tableView->clearSelection();
    for (const QString &name : names) {
        const QModelIndex index = rowIndex(w, name);
        // A fatal check in a helper ends the helper alone; the test that called it goes on.
        ASSERT_TRUE(index.isValid()) << name.toStdString();
        // Without the Rows flag only the name cell would be selected, and selectedRows, which
        // wants whole rows, would not report it.
        w.tableView->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// The events of a double-click: a click, then the second press.
void doubleClick(MainWindow &w, const QString &name)
{
    const QModelIndex index = rowIndex(w, name);
    ASSERT_TRUE(index.isValid()) << name.toStdString();
    const QPoint at = w.tableView->visualRect(index).center();
    QTest::mouseClick(w.tableView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(w.tableView->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

Strings selectedNames(const MainWindow &w)
{
    Strings names;
    const QModelIndexList rows = w.tableView->selectionModel()->selectedRows();
    for (const QModelIndex &index : rows)
        names.push_back(index.data().toString().toStdString());
    // Sorted, because the selection model promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

// The names of the files that the desktop was handed after the first
// `from` calls, in name order; each must be a file (its cached copy).
Strings openedNames(const DesktopRecorder &desktop, std::size_t from)
{
    Strings names;
    const Strings calls = desktop.calls();
    for (std::size_t i = from; i < calls.size(); ++i) {
        // A recorded call is a word, a space and a path. Cutting at the first space leaves later
        // spaces in the path intact.
        const QFileInfo opened(QString::fromStdString(calls[i].substr(calls[i].find(' ') + 1)));
        EXPECT_TRUE(opened.isFile()) << calls[i];
        names.push_back(opened.fileName().toStdString());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Members are destroyed in reverse order, so the data folder outlives the environment setting that
// points to it.
class OpenRows : public testing::Test {
protected:
    OpenRows()
    {
        // Set before a window exists, so that each test starts with an empty cache of its own.
        env.set("XDG_DATA_HOME", data.path().toStdString());
        base = QString::fromStdString(server.baseUrl());
    }

    std::unique_ptr<MainWindow> window()
    {
        auto w = std::make_unique<MainWindow>(base, "/ftp/Docs/", downloads.path());
        EXPECT_TRUE(idle(*w));
        guitest::activate(*w);
        server.resetCounters();
        return w;
    }

    QTemporaryDir data;  // the per-user folder, with the cache
    testsupport::ScopedEnv env;
    testsupport::ListingServer server;
    QString base;
    QTemporaryDir downloads;
    DesktopRecorder desktop;
};

} // namespace

TEST_F(OpenRows, EnterOrADoubleClickOnSeveralSelectedRowsOpensEveryFile)
{
    server.addFile("/ftp/Docs/S2-2400001.docx", "a");
    server.addFile("/ftp/Docs/S2-2400002.pdf", "b");
    // Packed on a Mac: the document in a folder of its own.
    server.addFile("/ftp/Docs/S2-2400003.zip", testzip::bytes({{"S2-2400003/S2-2400003.docx", "c"},
                                                              {"__MACOSX/S2-2400003/._S2-2400003.docx", "fork"}}));
    server.addFolder("/ftp/Docs/Inbox");
    server.addFolder("/ftp/Docs/Late");
    auto w = window();
    const QStringList selection{"S2-2400001.docx", "S2-2400002.pdf", "S2-2400003.zip", "Inbox"};
    // The archive is reported by the document inside it, and its __MACOSX entry is not mentioned.
    // The folder is named as left out.
    const std::string opened = "Opened S2-2400001.docx (Word document), S2-2400002.pdf (PDF document) and "
                               "S2-2400003.docx (Word document); the selected folder Inbox was not entered";
    struct Case {
        const char *how;
        std::function<void()> act;
        // File requests expected at the server: three for the first case, none for the second,
        // which finds the copies that the first one left. The order of the cases therefore
        // matters.
        int downloads;
    } const cases[] = {
        {"Enter", [&] { QTest::keyClick(w->tableView, Qt::Key_Return); }, 3},
        // Its first click leaves the row alone selected.
        {"double-click", [&] { doubleClick(*w, "S2-2400002.pdf"); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        select(*w, selection);
        w->progressbar->setValue(0);
        // The recorder is never emptied, so each case reads only the calls after this mark.
        const std::size_t before = desktop.calls().size();
        server.resetCounters();
        c.act();
        ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w) == opened; })) << status(*w);
        EXPECT_EQ(openedNames(desktop, before), (Strings{"S2-2400001.docx", "S2-2400002.pdf", "S2-2400003.docx"}));
        EXPECT_EQ(server.fileRequestCount(), c.downloads);  // the second time from the cache
        // The whole selection is there again after the opening, even though the first click of a
        // double-click had reduced it to one row.
        EXPECT_EQ(selectedNames(*w), (Strings{"Inbox", "S2-2400001.docx", "S2-2400002.pdf", "S2-2400003.zip"}));
        // Inbox was among the selected rows, yet the window has not moved into it.
        EXPECT_EQ(w->cpath, "/ftp/Docs/");
        EXPECT_EQ(w->progressbar->value(), 0);
    }

    // Folders alone: the one double-clicked is entered.
    select(*w, {"Inbox", "Late"});
    doubleClick(*w, "Late");
    ASSERT_TRUE(idle(*w));
    EXPECT_EQ(w->cpath, "/ftp/Docs/Late/");
}

TEST_F(OpenRows, PastTheBoundTheRestIsNamed)
{
    QStringList names;
    for (int i = 1; i <= 12; ++i) {
        // The number is padded to two digits, so 1 gives S2-2400101.txt and 12 gives
        // S2-2400112.txt. Name order and number order agree, and the two left over are 11 and 12.
        names << QStringLiteral("S2-24001%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        server.addFile("/ftp/Docs/" + names.back().toStdString(), "text");
    }
    auto w = window();
    // Attached before the key press, so that the first recorded message is the announcement of the
    // opening.
    QSignalSpy statuses(w.get(), &veltraneWindow::sBarSignal);
    w->tableView->selectAll();
    QTest::keyClick(w->tableView, Qt::Key_Return);
    const std::string rest = "; 2 more selected files were not opened (at most 10 at once): S2-2400111.txt and "
                             "S2-2400112.txt";
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] {
        const std::string shown = status(*w);
        // Tests whether the status ends with the expected text. The size is compared first because
        // the subtraction is unsigned and would wrap around for a shorter status.
        return shown.size() > rest.size() && shown.compare(shown.size() - rest.size(), rest.size(), rest) == 0;
    })) << status(*w);
    // rfind with position 0 can match only at the start, so this is a test for the beginning of
    // the text.
    EXPECT_EQ(status(*w).rfind("Opened S2-2400101.txt (text file), S2-2400102.txt (text file), ", 0), 0u);
    EXPECT_EQ(statuses.front().front().toString(), "Opening 10 of 12 selected files (at most 10 at once)");
    EXPECT_EQ(desktop.calls().size(), 10u);
    EXPECT_EQ(server.fileRequestCount(), 10);
}

// What could run code is never opened: its folder is shown, and the status
// line says why.
TEST_F(OpenRows, AFileThatCouldRunCodeShowsItsFolder)
{
    // The last extension decides, so ".pdf.exe" counts as a program, and capitals make no
    // difference for ".SH".
    for (const std::string name : {"setup.exe", "S2-2400009.pdf.exe", "install.SH"})
        server.addFile("/ftp/Docs/" + name, "#!");
    auto w = window();
    for (const QString name : {"setup.exe", "S2-2400009.pdf.exe", "install.SH"}) {
        SCOPED_TRACE(name.toStdString());
        const std::size_t before = desktop.calls().size();
        doubleClick(*w, name);
        const std::string why = name.toStdString() + " was not opened: a "
            + (name.endsWith(".SH") ? "script" : "program") + " could run code; the folder ";
        ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w).rfind(why, 0) == 0; })) << status(*w);
        // Exactly one call: the folder is handed over in place of the file, not in addition to it.
        ASSERT_EQ(desktop.calls().size(), before + 1);
        // Drops the five characters before the path, the recorder's word and its space.
        const QString shown = QString::fromStdString(desktop.calls().back().substr(5));
        // The file lies in the folder shown, so it was fetched although it was not opened.
        EXPECT_TRUE(QFileInfo(shown + "/" + name).isFile()) << shown.toStdString();
        // The status gives only the folder's own name, not its full path.
        EXPECT_EQ(status(*w), why + QFileInfo(shown).fileName().toStdString() + " is shown");
    }
}
