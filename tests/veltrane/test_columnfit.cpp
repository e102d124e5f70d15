// The table's columns fitted to their contents, the names no wider than
// leaves the other columns in view.
#include "guitest.h"
#include "veltrane/ui/columnfit.h"
#include "veltrane/foldertablemodel.h"
#include "veltrane/tdoccolumns.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

const QString LONG_NAME = QStringLiteral("S2-2312999_Reply_LS_on_") + QString(270, QLatin1Char('n')) + ".docx";

FolderRows listing(bool withLongName)
{
    FolderRows rows = {
        {"Revisions", "<DIR>", "2023/11/17 18:02", ""},
        {"S2-2312501.zip", "<FILE>", "2023/11/16 10:05", "29,2 KB"},
        {"S2-2312512.zip", "<FILE>", "2023/11/16 11:05", "134,3 KB"},
    };
    if (withLongName)
        rows.insert(1, {LONG_NAME, "<FILE>", "2023/11/17 16:12", "60 KB"});
    return rows;
}

// A table as the explorer's: the last column stretches.
class Table : public testing::Test {
protected:
    void show(bool withLongName, int width)
    {
        guitest::app();
        view.horizontalHeader()->setStretchLastSection(true);
        view.setModel(new FolderTableModel(listing(withLongName), {"Name", "Type", "Date", "Size"}, &view));
        view.resize(width, 300);
        view.show();
        QApplication::processEvents();
        fit.fit();
        QApplication::processEvents();
    }
    void resize(int width)
    {
        view.resize(width, 300);
        QApplication::processEvents();
    }
    QHeaderView *columns() const { return view.horizontalHeader(); }
    // The width a fit to contents gives column `c`.
    int contentWidth(int c) const
    {
        const QAbstractItemView *base = &view;
        return std::max(base->sizeHintForColumn(c), columns()->sectionSizeHint(c));
    }
    // True when column `c` shows its contents whole within the table.
    bool inView(int c) const
    {
        const int end = columns()->sectionViewportPosition(c) + contentWidth(c);
        return columns()->sectionViewportPosition(c) >= 0 && end <= view.viewport()->width();
    }
    // The tool tip that a rest of the pointer on the name of `row` shows.
    std::string toolTipAt(int row, int column = 0)
    {
        // A tip that goes takes a moment to go.
        QToolTip::hideText();
        EXPECT_TRUE(guitest::waitUntil([] { return !QToolTip::isVisible(); }));
        const QPoint at = view.visualRect(view.model()->index(row, column)).center();
        QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
        QApplication::sendEvent(view.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    }

    QTableView view;
    ColumnFit fit{&view};
};

} // namespace

TEST_F(Table, ShortNamesFitTheirContents)
{
    show(false, 677);
    EXPECT_EQ(columns()->sectionSize(0), contentWidth(0));
    EXPECT_EQ(columns()->sectionSize(1), contentWidth(1));
    EXPECT_EQ(columns()->sectionSize(2), contentWidth(2));
    // The last column takes what the others leave.
    EXPECT_EQ(columns()->sectionViewportPosition(3) + columns()->sectionSize(3), view.viewport()->width());
    EXPECT_EQ(toolTipAt(0), "");
}

TEST_F(Table, LongNameLeavesTypeDateAndSizeInViewAtEveryWidth)
{
    show(true, 677);
    for (int width : {677, 520, 400, 900, 6000}) {
        SCOPED_TRACE(width);
        resize(width);
        for (int c : {1, 2, 3})
            EXPECT_TRUE(inView(c)) << "column " << c;
        const int room = view.viewport()->width() - contentWidth(1) - contentWidth(2) - contentWidth(3);
        EXPECT_EQ(columns()->sectionSize(0), std::min(room, contentWidth(0)));
        EXPECT_EQ(columns()->sectionSize(1), contentWidth(1));
        EXPECT_EQ(columns()->sectionSize(2), contentWidth(2));
    }
    // Room for the whole name: it takes its own width and no more.
    EXPECT_EQ(columns()->sectionSize(0), contentWidth(0));

    // A filter typed keeps the rule: it is no width set by hand.
    qobject_cast<FolderTableModel *>(view.model())->setFilterText("S2-");
    resize(500);
    for (int c : {1, 2, 3})
        EXPECT_TRUE(inView(c)) << "filtered, column " << c;
}

TEST_F(Table, CutNameIsElidedInTheMiddleAndShowsWholeAsToolTip)
{
    show(true, 677);
    ASSERT_LT(columns()->sectionSize(0), contentWidth(0));
    EXPECT_EQ(view.textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(toolTipAt(1), LONG_NAME.toStdString());
    // A name shown whole has no tool tip.
    EXPECT_EQ(toolTipAt(0), "");
    EXPECT_EQ(toolTipAt(2), "");
}

TEST_F(Table, ColumnWidenedByHandKeepsItsWidthUntilTheNextFit)
{
    show(true, 677);
    const int fitted = columns()->sectionSize(0);
    // A drag on the border after the Name title, as the user widens it.
    QWidget *titles = columns()->viewport();
    const int y = columns()->height() / 2;
    const QPoint border(columns()->sectionViewportPosition(0) + fitted - 1, y);
    const QPoint dropped = border + QPoint(150, 0);
    QMouseEvent press(QEvent::MouseButtonPress, border, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, dropped, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, dropped, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(titles, &press);
    QApplication::sendEvent(titles, &move);
    QApplication::sendEvent(titles, &release);
    ASSERT_EQ(columns()->sectionSize(0), fitted + 150);
    EXPECT_FALSE(inView(3));

    resize(560);
    EXPECT_EQ(columns()->sectionSize(0), fitted + 150);
    fit.fit();
    EXPECT_TRUE(inView(3));
    EXPECT_LT(columns()->sectionSize(0), fitted);
}

// The columns of a meeting's list of documents give way before the names:
// the title down to a few words (cut, it shows whole as its tool tip), the
// table scrolling past that.
TEST_F(Table, TitlesGiveWayBeforeTheNames)
{
    const QString title = QStringLiteral("Reply LS on the satellite access of the 5G system, ") + QString(80, 'x');
    tdoclist::List list;
    list.columns = {true, true, true};
    list.byNumber.insert("S2-2312501", {title, "Nokia, Nokia Shanghai Bell", "8.3", "agreed", "", ""});
    list.byNumber.insert("S2-2312512", {"Timers", "Ericsson", "8.10", "noted", "", ""});
    fit.setYieldingFrom(4);
    show(false, 677);
    auto *model = qobject_cast<FolderTableModel *>(view.model());
    model->setTdocColumns(std::make_shared<TdocColumns>(listing(false), list));
    fit.fit();
    QApplication::processEvents();
    ASSERT_EQ(view.model()->columnCount(), 8);
    const int charWidth = view.fontMetrics().averageCharWidth();
    for (int width : {677, 900, 3000}) {
        SCOPED_TRACE(width);
        resize(width);
        EXPECT_EQ(columns()->sectionSize(0), contentWidth(0));  // the names whole
        EXPECT_GE(columns()->sectionSize(4), std::min(contentWidth(4), 28 * charWidth));
        EXPECT_LE(columns()->sectionSize(4), 60 * charWidth);
    }
    resize(677);
    ASSERT_LT(columns()->sectionSize(4), contentWidth(4));
    EXPECT_EQ(toolTipAt(1, 4), title.toStdString());
    EXPECT_EQ(toolTipAt(2, 4), "");
}
