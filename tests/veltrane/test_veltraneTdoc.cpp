// A meeting's list of documents in the explorer: the titles beside the
// names of its Docs folder, found by the filter, named when a document opens,
// and a list that can not be read said in one line.
#include "desktoprecorder.h"
#include "docarchive.h"
#include "guitest.h"
#include "listingserver.h"
#include "workbookwriter.h"
#include "zipwriter.h"
#include "veltrane/ui/veltraneMain.h"

#include <QFile>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using guitest::idle;
using guitest::waitOnStatus;
using guitest::status;
using guitest::waitUntil;
using testsupport::DesktopRecorder;

namespace {

const auto *const ENVIRONMENT = testing::AddGlobalTestEnvironment(new guitest::IsolatedHome);

const std::string MEETING = "/ftp/tsg_sa/WG2_Arch/TSGS2_160_Athens/";
const std::string DOCS = MEETING + "Docs/";
const std::string LIST = MEETING + "TDoc_List_Meeting_SA2#160.xlsx";

void typeAddress(MainWindow &w, const QString &text)
{
    w.textInput->setFocus();
    w.textInput->setText(text);
    QTest::keyClick(w.textInput, Qt::Key_Return);
}

std::string fixture(const char *name)
{
    QFile f(QStringLiteral(XLSX_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toStdString();
}

QStringList headerOf(const QTableView *view)
{
    QStringList header;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        header << view->model()->headerData(c, Qt::Horizontal).toString();
    return header;
}

QString cell(const QTableView *view, const QString &name, int column)
{
    const int row = guitest::rowNamed(view, name);
    return row < 0 ? QString() : view->model()->index(row, column).data().toString();
}

// SA2#160 with five documents and its list in the meeting's folder.
class ExplorerTdoc : public testing::Test {
protected:
    ExplorerTdoc()
    {
        testsupport::addMeetings(server, "/ftp/tsg_sa/WG2_Arch/", "S2", {{"TSGS2_160_Athens", 24, 1, 5}});
        for (const std::string name : {"S2-2400001", "S2-2400003"})
            server.addFile(DOCS + name + ".zip", testzip::bytes({{name + ".docx", "d"}}));
        server.addFile(LIST, fixture("tdoclist.xlsx"), "2024/02/27 18:00");
        base = QString::fromStdString(server.baseUrl());
    }

    std::unique_ptr<MainWindow> window()
    {
        auto w = std::make_unique<MainWindow>(base, "/ftp/", downloads.path());
        EXPECT_TRUE(idle(*w));
        server.resetCounters();
        return w;
    }

    bool titlesShown(const MainWindow &w) { return w.tableView->model()->columnCount() == 8; }

    testsupport::ListingServer server;
    QString base;
    QTemporaryDir downloads;
    DesktopRecorder desktop;
};

} // namespace

TEST_F(ExplorerTdoc, ADocsFolderShowsTheTitlesOfItsMeetingsList)
{
    auto w = window();
    typeAddress(*w, base + QString::fromStdString(DOCS));
    ASSERT_TRUE(waitUntil([&] { return titlesShown(*w); })) << status(*w);
    EXPECT_EQ(status(*w), "Titles from TDoc_List_Meeting_SA2#160.xlsx for 5 of 5 items");
    EXPECT_EQ(headerOf(w->tableView),
              QStringList({"Name", "Type", "Date", "Size", "Title", "Source", "Agenda item", "Status"}));
    EXPECT_EQ(cell(w->tableView, "S2-2400002.zip", 1), "<FILE>");
    EXPECT_EQ(cell(w->tableView, "S2-2400002.zip", 4), "Análisis de la itinerancia");
    EXPECT_EQ(cell(w->tableView, "S2-2400001.zip", 7), "revised to S2-2400004");
    // The Docs folder and the meeting's to find the list, and the list.
    EXPECT_EQ(server.requestsOf(LIST), 1);
    EXPECT_EQ(server.listingRequestCount(), 2);

    // Ctrl+F and a word of one title: that row alone.
    guitest::activate(*w);
    QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(w->filterInput->hasFocus());
    QTest::keyClicks(w->filterInput, "itinerancia");
    EXPECT_EQ(status(*w), "1 of 5 items");
    EXPECT_EQ(cell(w->tableView, "S2-2400002.zip", 6), "8.10");

    // Up to the meeting and down again: its listing is in hand, the list's
    // copy is current.
    server.resetCounters();
    typeAddress(*w, base + QString::fromStdString(MEETING));
    ASSERT_TRUE(waitUntil([&] { return w->cpath.toStdString() == MEETING && idle(*w); }));
    EXPECT_EQ(w->tableView->model()->columnCount(), 4);  // no Docs folder
    typeAddress(*w, base + QString::fromStdString(DOCS));
    ASSERT_TRUE(waitUntil([&] { return titlesShown(*w); })) << status(*w);
    EXPECT_EQ(server.requestsOf(LIST), 0);
    EXPECT_EQ(server.listingRequestCount(), 2);  // the two folders typed
}

TEST_F(ExplorerTdoc, ADocumentOpenedByItsNumberNamesItsTitleAndItsRevision)
{
    auto w = window();
    typeAddress(*w, "S2-2400003");
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] {
        return status(*w).find("S2-2400003: Network slicing, phase 3") != std::string::npos;
    })) << status(*w);
    ASSERT_TRUE(waitUntil([&] { return desktop.calls().size() == 1; }));

    // Opened again with the list in hand: the title is said with the opening.
    typeAddress(*w, "S2-2400001");
    ASSERT_TRUE(waitUntil([&] { return desktop.calls().size() == 2; }));
    ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w).rfind("Opened", 0) == 0; })) << status(*w);
    EXPECT_EQ(status(*w), "Opened S2-2400001.docx (Word document); S2-2400001: Satellite access for 5GS & EPS; "
                          "a revision of S2-2400001 exists: S2-2400004");
}

// Whatever the list holds, the folder shows as it would without one, and one
// line says why there are no titles.
TEST_F(ExplorerTdoc, AListThatCanNotBeReadIsSaidInOneLine)
{
    QTemporaryDir dir;
    const std::string bombPath = dir.filePath("bomb.xlsx").toStdString();
    testxlsx::writeBombWorkbook(bombPath, 1LL << 30);
    QFile bomb(QString::fromStdString(bombPath));
    ASSERT_TRUE(bomb.open(QIODevice::ReadOnly));
    const std::string good = fixture("tdoclist.xlsx");
    const std::string prefix = "No titles from TDoc_List_Meeting_SA2#160.xlsx: ";
    const struct {
        const char *what;
        std::string workbook;
        std::string said;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2),
         "not a workbook: the ZIP archive can not be read (Not a zip archive)"},
        {"a zip bomb", bomb.readAll().toStdString(), "part xl/sharedStrings.xml decompresses to more than 64 MiB"},
        {"a million empty rows", testxlsx::emptyRowsWorkbook({"TDoc", "Title"}, 1000000),
         "part xl/worksheets/sheet1.xml has more than 100000 rows"},
        {"no titles", fixture("notitles.xlsx"), "it has no \"TDoc\" and \"Title\" columns"},
    };
    auto w = window();
    // Read once: shown again at once the next time, until its check fails.
    typeAddress(*w, base + QString::fromStdString(DOCS));
    ASSERT_TRUE(waitUntil([&] { return titlesShown(*w); })) << status(*w);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Dated anew, so that the copy of the case before is not reused.
        static int minute = 0;
        server.addFile(LIST, c.workbook, "2024/03/01 10:" + std::to_string(10 + minute++));
        // A refresh looks at the meeting's folder again.
        guitest::activate(*w);
        QTest::keyClick(w.get(), Qt::Key_F5);
        ASSERT_TRUE(waitOnStatus(w->statusbar, [&] { return status(*w).rfind("No titles", 0) == 0; })) << status(*w);
        EXPECT_EQ(status(*w), prefix + c.said);
        EXPECT_EQ(headerOf(w->tableView), QStringList({"Name", "Type", "Date", "Size"}));
        EXPECT_EQ(w->tableView->model()->rowCount(), 5);
    }
}
