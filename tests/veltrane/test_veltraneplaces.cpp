// Where the explorer tells a driving program its rows, column titles, icons
// and address field are (the "place:" lines of the status echo): a click at
// the middle of each lands on that very thing.
#include "guitest.h"
#include "veltrane/ui/veltraneWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

namespace {

using Places = std::map<QString, QRect>;

// The places among the lines printed, the newest of each name.
Places placesIn(const std::string &printed)
{
    static const QRegularExpression line(QStringLiteral("^place: (.*) (-?\\d+) (-?\\d+) (\\d+) (\\d+)$"),
                                         QRegularExpression::MultilineOption);
    Places found;
    auto it = line.globalMatch(QString::fromStdString(printed));
    while (it.hasNext()) {
        const auto m = it.next();
        found[m.captured(1)] = QRect(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                                     m.captured(5).toInt());
    }
    return found;
}

const FolderRows ROWS = {
    {"Inbox", "<DIR>", "2024/10/18 09:12", ""},
    {"S2-2409010.zip", "<FILE>", "2024/10/14 10:00", "20,0 KB"},
    {"S2-2409011 CR 23.501.zip", "<FILE>", "2024/10/15 11:01", "21,5 KB"},
    {"TDoc_List_Meeting_SA2#165.xlsx", "<FILE>", "2024/10/18 23:58", "246,0 KB"},
};

class ExplorerPlaces : public testing::Test {
protected:
    void SetUp() override
    {
        // Read once, on its first use: before the window asks.
        qputenv("KESTRUNE_ECHO_STATUS", "1");
        guitest::app();
        testing::internal::CaptureStdout();
        window = std::make_unique<veltraneWindow>();
        // Away from the screen's corner, so that a place in the window's
        // own coordinates would be wrong.
        window->setGeometry(120, 70, 677, 522);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->displayTable(ROWS, {"Name", "Type", "Date", "Size"});
        window->fitColumns();
    }
    void TearDown() override
    {
        window.reset();
        testing::internal::GetCapturedStdout();
    }
    // What the window printed since the last call, once it has painted.
    std::string printedAfterPaint()
    {
        window->grab();
        std::string all = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return all;
    }
    // The row under the middle of `r`, a rectangle of the screen.
    QString rowAt(const QRect &r)
    {
        QTableView *table = window->tableView;
        const QModelIndex index = table->indexAt(table->viewport()->mapFromGlobal(r.center()));
        return index.isValid() ? table->model()->index(index.row(), 0).data().toString() : QString();
    }

    std::unique_ptr<veltraneWindow> window;
};

TEST_F(ExplorerPlaces, AClickAtThePlaceLandsOnWhatItNames)
{
    const Places places = placesIn(printedAfterPaint());
    for (const FolderRow &row : ROWS) {
        const auto it = places.find("row " + row[0]);
        ASSERT_NE(it, places.end()) << row[0].toStdString();
        EXPECT_EQ(rowAt(it->second), row[0]);
    }
    QHeaderView *header = window->tableView->horizontalHeader();
    const QStringList titles{"Name", "Type", "Date", "Size"};
    for (int column = 0; column < titles.size(); ++column) {
        const auto it = places.find("title " + titles[column]);
        ASSERT_NE(it, places.end()) << titles[column].toStdString();
        EXPECT_EQ(header->logicalIndexAt(header->mapFromGlobal(it->second.center())), column);
    }
    const std::map<QString, QWidget *> widgets{{"address", window->textInput},
                                                {"filter", window->filterInput},
                                                {"icon home", window->labelFolderIcon},
                                                {"icon download folder", window->labelFolderOpen},
                                                {"icon download", window->labelDownload},
                                                {"icon reload", window->labelRefresh}};
    for (const auto &[name, widget] : widgets) {
        const auto it = places.find(name);
        ASSERT_NE(it, places.end()) << name.toStdString();
        EXPECT_EQ(it->second, QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())) << name.toStdString();
    }
}

TEST_F(ExplorerPlaces, RowsThatMoveAreToldAgainAndOnlyThen)
{
    printedAfterPaint();
    // Painted again unchanged: nothing new to tell.
    EXPECT_TRUE(placesIn(printedAfterPaint()).empty());

    window->setSort(0, Qt::DescendingOrder);
    const Places sorted = placesIn(printedAfterPaint());
    // The rows in their new order, the folder still first.
    ASSERT_EQ(sorted.count("row Inbox"), 1u);
    ASSERT_EQ(sorted.count("row TDoc_List_Meeting_SA2#165.xlsx"), 1u);
    EXPECT_LT(sorted.at("row Inbox").y(), sorted.at("row TDoc_List_Meeting_SA2#165.xlsx").y());
    EXPECT_LT(sorted.at("row TDoc_List_Meeting_SA2#165.xlsx").y(), sorted.at("row S2-2409010.zip").y());
    for (const auto &[name, rect] : sorted) {
        if (name.startsWith("row ")) {
            EXPECT_EQ(rowAt(rect), name.mid(4));
        }
    }

    // A filter that leaves one row: that row, where it is now.
    window->tableModel()->setFilterText(QStringLiteral("CR 23.501"));
    const Places filtered = placesIn(printedAfterPaint());
    ASSERT_EQ(filtered.count("row S2-2409011 CR 23.501.zip"), 1u);
    EXPECT_EQ(rowAt(filtered.at("row S2-2409011 CR 23.501.zip")), "S2-2409011 CR 23.501.zip");
}

} // namespace
