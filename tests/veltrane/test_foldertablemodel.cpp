/*
 * Checks the table of a remote folder: its sorting, its text filter, its marks for new entries,
 * and the sort keys behind the order. The model tests give a FolderTableModel the same mixed
 * listing, change its sort, filter or marks, and read back the names in the rows shown. Cases in a
 * table run one after another on one model, so each also checks the step from the state before it.
 * The last test calls the sortkeys functions directly.
 */
#include "veltrane/foldertablemodel.h"
#include "veltrane/sortkeys.h"

#include <QPersistentModelIndex>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

const QStringList HEADER = {"Name", "Type", "Date", "Size"};

// A folder has no size, so a sort by size finds nothing to tell folders apart.
FolderRow dir(const QString &name, const QString &date)
{
    return {name, "<DIR>", date, QString()};
}

FolderRow file(const QString &name, const QString &date, const QString &size)
{
    return {name, "<FILE>", date, size};
}

// A listing as a server gives it: folders and files mixed, in no useful order.
const FolderRows LISTING = {
    file("S2-2400010.zip", "2024/01/15 09:30", "1,5 KB"),
    dir("Inbox", "2023/11/02 09:15"),
    file("s2-2400009.zip", "2024/01/15 09:31", "900 KB"),
    file("Agenda.docx", "2023/12/01 17:05", "12 KB"),
    dir("archive", "2024/02/01 08:00"),
    file("S2-240001.zip", "2023/09/30 23:59", "2,1 MB"),
    file("readme.txt", "2023/12/01 17:05", "1 KB"),
    dir("Docs", "2022/05/06 07:08"),
};

// Reads through index() and data() as a view would, so it sees the rows in the order shown.
Strings names(const FolderTableModel &m)
{
    Strings out;
    for (int r = 0; r < m.rowCount(); ++r)
        out.push_back(m.index(r, 0).data().toString().toStdString());
    return out;
}

// Folders stay before files in descending order too; only the order within each group turns round.
// Ties do not turn: Agenda.docx and readme.txt share a date and keep their listing order both
// ways, as the folders do by size. Column -1 drops the grouping and gives back the listing.
TEST(FolderTableModel, SortsFoldersFirstByEachColumnBothWays)
{
    struct Case {
        int column;
        Qt::SortOrder order;
        Strings rows;
    } const cases[] = {
        {0, Qt::AscendingOrder,
         {"archive", "Docs", "Inbox", "Agenda.docx", "readme.txt", "S2-240001.zip", "s2-2400009.zip", "S2-2400010.zip"}},
        {0, Qt::DescendingOrder,
         {"Inbox", "Docs", "archive", "S2-2400010.zip", "s2-2400009.zip", "S2-240001.zip", "readme.txt", "Agenda.docx"}},
        {2, Qt::AscendingOrder,
         {"Docs", "Inbox", "archive", "S2-240001.zip", "Agenda.docx", "readme.txt", "S2-2400010.zip", "s2-2400009.zip"}},
        {2, Qt::DescendingOrder,
         {"archive", "Inbox", "Docs", "s2-2400009.zip", "S2-2400010.zip", "Agenda.docx", "readme.txt", "S2-240001.zip"}},
        {3, Qt::AscendingOrder,
         {"Inbox", "archive", "Docs", "readme.txt", "S2-2400010.zip", "Agenda.docx", "s2-2400009.zip", "S2-240001.zip"}},
        {3, Qt::DescendingOrder,
         {"Inbox", "archive", "Docs", "S2-240001.zip", "s2-2400009.zip", "Agenda.docx", "S2-2400010.zip", "readme.txt"}},
        // The type says no more than folders first; each group keeps the listing order.
        {1, Qt::AscendingOrder,
         {"Inbox", "archive", "Docs", "S2-2400010.zip", "s2-2400009.zip", "Agenda.docx", "S2-240001.zip", "readme.txt"}},
        {-1, Qt::AscendingOrder,
         {"S2-2400010.zip", "Inbox", "s2-2400009.zip", "Agenda.docx", "archive", "S2-240001.zip", "readme.txt", "Docs"}},
    };
    // One model serves all cases, so a sort has to start from the listing and not from the rows as
    // last shown. Otherwise the ties by type would keep the order of the size sort that ran
    // before.
    FolderTableModel m(LISTING, HEADER);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + (c.order == Qt::AscendingOrder ? " up" : " down"));
        m.sort(c.column, c.order);
        EXPECT_EQ(names(m), c.rows);
        // The shown rows follow, whole.
        ASSERT_EQ(m.mylist.size(), int(c.rows.size()));
        // qAsConst keeps the loop from detaching the shared list. A count of 1 shows that the
        // whole row moved, not only its name.
        for (const FolderRow &row : qAsConst(m.mylist))
            EXPECT_EQ(LISTING.count(row), 1) << row[0].toStdString();
    }
}

TEST(FolderTableModel, FilterAndSortKeepTheirRowsAndPersistentIndexes)
{
    FolderTableModel m(LISTING, HEADER);
    // Taken before any sort, so row 3 is Agenda.docx in the listing order.
    const QPersistentModelIndex agenda = m.index(3, 2);
    m.sort(0, Qt::AscendingOrder);
    // By name the three folders come first and Agenda.docx follows them, which is row 3 again. The
    // sibling in column 0 confirms the entry itself.
    EXPECT_EQ(agenda.row(), 3);
    EXPECT_EQ(agenda.column(), 2);
    EXPECT_EQ(agenda.sibling(agenda.row(), 0).data().toString(), "Agenda.docx");

    // The order of the cases matters. "S2-240000" can be found among the rows left by "s2-24", but
    // "zip" after it needs rows that were hidden and so must look at the whole listing again.
    // Letters match in either case and anywhere in the name: "A" finds readme.txt.
    struct Case {
        QString filter;
        Strings rows;
    } const cases[] = {
        {"s2-24", {"S2-240001.zip", "s2-2400009.zip", "S2-2400010.zip"}},
        {"S2-240000", {"s2-2400009.zip"}},  // narrowed from the rows shown
        {"zip", {"S2-240001.zip", "s2-2400009.zip", "S2-2400010.zip"}},
        {"nothing", {}},
        {"A", {"archive", "Agenda.docx", "readme.txt"}},
        {"", {"archive", "Docs", "Inbox", "Agenda.docx", "readme.txt", "S2-240001.zip", "s2-2400009.zip",
              "S2-2400010.zip"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        m.setFilterText(c.filter);
        EXPECT_EQ(names(m), c.rows);
        // The total counts the listing and does not shrink with the filter.
        EXPECT_EQ(m.totalCount(), LISTING.size());
    }
    // A sort under a filter sorts what it shows.
    m.setFilterText("a");
    m.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(names(m), (Strings{"archive", "readme.txt", "Agenda.docx"}));
}

TEST(FolderTableModel, NewEntriesSayItAndCanBeShownAloneUnderTheFilter)
{
    FolderTableModel m(LISTING, HEADER);
    m.sort(0, Qt::AscendingOrder);
    m.setNewMarks(NewMarks({"Inbox", "s2-2400009.zip", "readme.txt"}, 1735725600));
    // Row numbers after the sort by name: archive 0, Docs 1, Inbox 2. Without that sort Inbox
    // would be row 1.
    const int inbox = 2, docs = 1;
    EXPECT_TRUE(m.index(inbox, 0).data(FolderTableModel::NewRole).toBool());
    EXPECT_FALSE(m.index(docs, 0).data(FolderTableModel::NewRole).toBool());
    // Only the start is compared, which leaves the form of the time behind it open.
    EXPECT_TRUE(m.index(inbox, 0).data(Qt::ToolTipRole).toString().startsWith("new since "));
    EXPECT_FALSE(m.index(docs, 0).data(Qt::ToolTipRole).isValid());
    // Only the name says so.
    EXPECT_FALSE(m.index(inbox, 2).data(FolderTableModel::NewRole).toBool());

    // An entry must pass both conditions. "s2" matches three files, of which one is marked; when
    // newOnly goes off under the same text, the other two must come back.
    struct Case {
        QString filter;
        bool newOnly;
        Strings rows;
    } const cases[] = {
        {"", true, {"Inbox", "readme.txt", "s2-2400009.zip"}},
        {"s2", true, {"s2-2400009.zip"}},
        {"s2", false, {"S2-240001.zip", "s2-2400009.zip", "S2-2400010.zip"}},
        {"nothing", true, {}},
        {"", false,
         {"archive", "Docs", "Inbox", "Agenda.docx", "readme.txt", "S2-240001.zip", "s2-2400009.zip",
          "S2-2400010.zip"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter.toStdString() + (c.newOnly ? " new" : ""));
        m.setFilterText(c.filter);
        m.setNewOnly(c.newOnly);
        EXPECT_EQ(names(m), c.rows);
        EXPECT_EQ(m.totalCount(), LISTING.size());
    }
}

TEST(SortKeys, NamesDatesAndSizesInTheOrderReadersExpect)
{
    using sortkeys::naturalKey;
    // Runs of digits compare as numbers: 9 comes before 10 in "v1.10", and "R1-07" before "r1-8"
    // because 7 is less than 8. The last pair does the same with a digit of another script, given
    // as its UTF-8 bytes.
    const std::vector<std::pair<QString, QString>> ascending = {
        {"S2-2400009", "S2-2400010"}, {"doc2", "doc10"}, {"a", "B"},        {"R1-07", "r1-8"},
        {"x9", "x09a"},               {"v1.9", "v1.10"}, {"S2-2400009.zip", "S2-2400009r1.zip"},
        {"1", "a"},                   {"Rel-8", "Rel-18"}, {"\xD9\xA2", "10"},  // Arabic-Indic 2
    };
    for (const auto &[low, high] : ascending)
        EXPECT_LT(naturalKey(low), naturalKey(high)) << low.toStdString() << " < " << high.toStdString();
    // Neither letter case nor leading zeros enter the key, so these two names are equal and not
    // merely close.
    EXPECT_EQ(naturalKey("Doc007"), naturalKey("doc7"));

    using sortkeys::dateKey;
    // As text "2023/4" would come after "2023/04", since "4" is greater than "0". The key compares
    // the fields as numbers and puts 5 April before 30 April.
    EXPECT_LT(dateKey("2023/4/5 9:05"), dateKey("2023/04/30 12:34"));
    EXPECT_LT(dateKey("2023/12/31 23:59"), dateKey("2024/01/01 00:00"));
    EXPECT_LT(dateKey("2024/01/01 00:00"), dateKey("2024/01/01 00:00:01"));
    // -1 means that no date could be read. A date with the day first counts as none too, rather
    // than being read in the wrong order.
    EXPECT_EQ(dateKey("yesterday"), -1);
    EXPECT_EQ(dateKey("30/04/2023"), -1);

    // Units are powers of 1024, with a comma or a point for the fraction: 1,5 KB is 1.5 * 1024 =
    // 1536. 3.2 MB comes to 3355443.2, of which the whole bytes remain. A number without a unit is
    // bytes, and text without a number gives -1.
    struct Size {
        const char *text;
        qint64 bytes;
    } const sizes[] = {
        {"1,5 KB", 1536}, {"12 KB", 12288}, {"3.2 MB", 3355443}, {"900", 900},
        {"1 GB", 1073741824}, {" 7 kb ", 7168}, {"", -1}, {"n/a", -1},
    };
    for (const auto &s : sizes)
        EXPECT_EQ(sortkeys::sizeBytes(s.text), s.bytes) << s.text;
}

} // namespace
