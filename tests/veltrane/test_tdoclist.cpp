// A meeting's list of documents: read from a workbook, found in a folder,
// and the columns it adds to a folder's table.
#include "veltrane/foldertablemodel.h"
#include "veltrane/tdoccolumns.h"
#include "veltrane/tdoclist.h"
#include "veltrane/tdoclistfind.h"
#include "workbookwriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// XLSX_FIXTURES has to be defined by the build as a string literal, since QStringLiteral takes
// nothing else.
const QString FIXTURES = QStringLiteral(XLSX_FIXTURES);

std::vector<std::string> entryLines(const tdoclist::List &list)
{
    // One line for each entry: number, title, source, agenda item, status text and the number it
    // revises. The sort at the end makes the result independent of the order in which byNumber is
    // walked.
    std::vector<std::string> lines;
    for (auto it = list.byNumber.cbegin(); it != list.byNumber.cend(); ++it) {
        const tdoclist::Entry &e = it.value();
        lines.push_back((it.key() + " | " + e.title + " | " + e.source + " | " + e.agendaItem + " | " +
                         tdoclist::statusText(e) + " | " + e.revisionOf)
                            .toStdString());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string errorOfFile(const QString &path)
{
    // A successful read gives "(read)", so a file that should have been refused shows up as a
    // plain mismatch of texts. An exception of another type is not caught here and fails the test.
    try {
        tdoclist::readListFile(path);
    } catch (const tdoclist::ListError &e) {
        return e.what();
    }
    return "(read)";
}

FolderRow file(const QString &name, const QString &date = "2024/01/01 10:00")
{
    // The default date serves the tests in which it plays no part; the size is the same for all
    // rows.
    return {name, "<FILE>", date, "1 KB"};
}

// The table's rows as lines of every column.
std::vector<std::string> tableLines(const FolderTableModel &model)
{
    // Reads through the model's index() and data(), so the lines follow the filter and the sort
    // order in force at the time of the call.
    std::vector<std::string> lines;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            if (c != 1 && c != 2 && c != 3)  // type, date and size tell nothing here
                cells << model.index(r, c).data().toString();
        lines.push_back(cells.join(" | ").toStdString());
    }
    return lines;
}

} // namespace

TEST(TdocList, ReadsItsColumnsByTheirTitles)
{
    // A revision shows at both ends: S2-2400001 has the status "revised to S2-2400004", while
    // S2-2400004 keeps "approved" and names S2-2400001 in its last field. S2-2400005 has no
    // status, and its text stays empty.
    const tdoclist::List list = tdoclist::readListFile(FIXTURES + "/tdoclist.xlsx");
    EXPECT_EQ(list.fileName, "tdoclist.xlsx");
    EXPECT_TRUE(list.columns.source && list.columns.agendaItem && list.columns.status);
    EXPECT_EQ(entryLines(list), (std::vector<std::string>{
        "S2-2400001 | Satellite access for 5GS & EPS | Nokia, Nokia Shanghai Bell | 8.3 | revised to S2-2400004 | ",
        "S2-2400002 | Análisis de la itinerancia | Ericsson | 8.10 | agreed | ",
        "S2-2400003 | Network slicing, phase 3 | Huawei, HiSilicon | 9 | noted | ",
        "S2-2400004 | Satellite access for 5GS & EPS | Nokia, Nokia Shanghai Bell | 8.3 | approved | S2-2400001",
        "S2-2400005 | Timers | Qualcomm | 8.3 |  | ",
    }));
    // The entry is found by the number that begins the file name, in either case and with a suffix
    // such as "_rev1.docx" behind it. This check is an ASSERT because the next line dereferences
    // the pointer.
    ASSERT_NE(list.entryOfName("s2-2400003_rev1.docx"), nullptr);
    EXPECT_EQ(list.entryOfName("s2-2400003_rev1.docx")->title, "Network slicing, phase 3");
    EXPECT_EQ(list.entryOfName("S2-24000031.zip"), nullptr);  // another, longer number
    EXPECT_EQ(list.entryOfName("S2-2400009.zip"), nullptr);
}

// Titles in other places and cases; lists that are none.
TEST(TdocList, FindsItsHeaderAndRefusesWhatIsNoList)
{
    QTemporaryDir dir;
    // Returns the full path of the new file. The QFile closes when the lambda ends, so the bytes
    // are on disk before a reader opens the path.
    const auto write = [&](const char *name, const std::string &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return f.fileName();
    };
    // The titles stand in the second row, in reverse order, with an empty column between them;
    // "Title " ends in a blank and "t doc" differs in case and spacing. The row with "see above"
    // holds no document number and gives no entry.
    const QString moved = write("moved.xlsx", testxlsx::inlineWorkbook({{"SA2#160 documents"},
                                                                       {"Title ", "", "t doc"},
                                                                       {"Satellite", "", "S2-2400001"},
                                                                       {"a note", "", "see above"}}));
    const tdoclist::List list = tdoclist::readListFile(moved);
    EXPECT_FALSE(list.columns.source || list.columns.agendaItem || list.columns.status);
    EXPECT_EQ(entryLines(list), (std::vector<std::string>{"S2-2400001 | Satellite |  |  |  | "}));
    // A revision without a status column still shows as one.
    const QString revised = write("revised.xlsx", testxlsx::inlineWorkbook({{"TDoc", "Title", "Revised to"},
                                                                           {"S2-2400001", "Satellite", "S2-2400009"}}));
    const tdoclist::List revisions = tdoclist::readListFile(revised);
    // The "Revised to" column alone makes the status count as present, because the status text can
    // be made from it.
    EXPECT_TRUE(revisions.columns.status);
    EXPECT_EQ(entryLines(revisions), (std::vector<std::string>{"S2-2400001 | Satellite |  |  | revised to S2-2400009 | "}));

    // A workbook without the two titles and an empty one end in the same message. The text file
    // fails earlier, when it is opened as a ZIP archive, and the missing one earlier still, with
    // the system's own reason.
    const struct {
        QString path;
        std::string error;
    } cases[] = {
        {FIXTURES + "/notitles.xlsx", "it has no \"TDoc\" and \"Title\" columns"},
        {write("empty.xlsx", testxlsx::inlineWorkbook({})), "it has no \"TDoc\" and \"Title\" columns"},
        {write("text.xlsx", "TDoc;Title\n"), "not a workbook: the ZIP archive can not be read (Not a zip archive)"},
        {dir.filePath("missing.xlsx"), "can not open " + dir.filePath("missing.xlsx").toStdString() +
                                           " (No such file or directory)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOfFile(c.path), c.error) << c.path.toStdString();
}

TEST(TdocList, FindsTheNewestListOfADocumentFolder)
{
    // Two of the three files carry a document number, and the folder row beside them does no harm.
    // One of three is too few, and folders alone or no rows at all do not count either.
    const FolderRows docs{file("S2-2400001.zip"), file("S2-2400002.zip"), file("Agenda.docx"),
                          {"Inbox", "<DIR>", "2024/01/01 10:00", ""}};
    EXPECT_TRUE(tdoclist::isDocumentFolder(docs));
    EXPECT_FALSE(tdoclist::isDocumentFolder({file("Agenda.docx"), file("S2-2400001.zip"), file("Report.docx")}));
    EXPECT_FALSE(tdoclist::isDocumentFolder({{"Docs", "<DIR>", "2024/01/01 10:00", ""}}));
    EXPECT_FALSE(tdoclist::isDocumentFolder({}));

    // Case does not matter, so the ".XLSX" of 2024/03/01 beats the list of 2024/02/27. The three
    // rows with later dates are passed over: one is an .xls, one has "My_" before the expected
    // beginning, and one is a folder.
    const FolderRows meeting{file("TDoc_List_Meeting_SA2#160.xlsx", "2024/02/27 18:00"),
                             file("tdoc_list_meeting_sa2#160 (1).XLSX", "2024/03/01 09:00"),
                             file("TDoc_List_Meeting_SA2#160.xls", "2024/03/02 09:00"),
                             file("My_TDoc_List.xlsx", "2024/03/03 09:00"),
                             {"TDoc_List.xlsx", "<DIR>", "2024/03/04 09:00", ""},
                             file("S2-2400001.zip")};
    const auto newest = tdoclist::newestListFile(meeting);
    ASSERT_TRUE(newest);
    EXPECT_EQ((*newest)[0], "tdoc_list_meeting_sa2#160 (1).XLSX");
    EXPECT_FALSE(tdoclist::newestListFile(docs));
}

// The columns added: filtered and sorted with the others; the four first
// stay as they are.
TEST(TdocList, AddsColumnsThatTheFilterAndTheSortTakeIn)
{
    const tdoclist::List list = tdoclist::readListFile(FIXTURES + "/tdoclist.xlsx");
    const FolderRows rows{file("S2-2400003.zip"), file("S2-2400002.zip"), file("S2-2400001.zip"),
                          file("S2-2400004.zip"), file("S2-2400009.zip")};
    FolderTableModel model(rows, {"Name", "Type", "Date", "Size"});
    // The filter is set before the columns exist. The single row found further down shows that
    // adding them applies the filter again, now to the titles too.
    model.setFilterText("slicing");
    EXPECT_EQ(model.rowCount(), 0);  // the names alone hold no such text
    model.setTdocColumns(std::make_shared<TdocColumns>(rows, list));
    ASSERT_EQ(model.columnCount(), 8);
    QStringList header;
    for (int c = 0; c < model.columnCount(); ++c)
        header << model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(header, QStringList({"Name", "Type", "Date", "Size", "Title", "Source", "Agenda item", "Status"}));
    EXPECT_EQ(tableLines(model), (std::vector<std::string>{
        "S2-2400003.zip | Network slicing, phase 3 | Huawei, HiSilicon | 9 | noted"}));

    // The matches come from different columns: title, source, agenda item, status and file name.
    // "8.1" is found inside "8.10" but not in "8.3", and "2400009" has no entry in the list, so
    // only its name can match.
    const struct {
        QString filter;
        std::vector<std::string> names;
    } filters[] = {
        {"SATELLITE", {"S2-2400001.zip", "S2-2400004.zip"}},
        {"ericsson", {"S2-2400002.zip"}},
        {"8.1", {"S2-2400002.zip"}},
        {"revised to", {"S2-2400001.zip"}},
        {"2400009", {"S2-2400009.zip"}},
    };
    for (const auto &f : filters) {
        model.setFilterText(f.filter);
        std::vector<std::string> names;
        for (int r = 0; r < model.rowCount(); ++r)
            names.push_back(model.index(r, 0).data().toString().toStdString());
        EXPECT_EQ(names, f.names) << f.filter.toStdString();
    }
    model.setFilterText("");
    // As text "8.10" would come before "8.3"; read as numbers the 3 comes before the 10. The file
    // without an entry has an empty cell, which sorts first.
    model.sort(6, Qt::AscendingOrder);  // agenda items as numbers read
    EXPECT_EQ(tableLines(model), (std::vector<std::string>{
        "S2-2400009.zip |  |  |  | ",
        "S2-2400001.zip | Satellite access for 5GS & EPS | Nokia, Nokia Shanghai Bell | 8.3 | revised to S2-2400004",
        "S2-2400004.zip | Satellite access for 5GS & EPS | Nokia, Nokia Shanghai Bell | 8.3 | approved",
        "S2-2400002.zip | Análisis de la itinerancia | Ericsson | 8.10 | agreed",
        "S2-2400003.zip | Network slicing, phase 3 | Huawei, HiSilicon | 9 | noted",
    }));
    // Descending by title, the empty cell goes to the end, so the file without an entry is now the
    // last of the five.
    model.sort(4, Qt::DescendingOrder);
    EXPECT_EQ(model.index(0, 0).data().toString(), "S2-2400001.zip");  // "Satellite …", the first of two
    EXPECT_EQ(model.index(4, 0).data().toString(), "S2-2400009.zip");

    // Columns made for another listing are not added.
    FolderTableModel other(FolderRows{file("S2-2400001.zip")}, {"Name", "Type", "Date", "Size"});
    // These columns were made for five rows and the model holds one, so its column count stays at
    // four.
    other.setTdocColumns(std::make_shared<TdocColumns>(rows, list));
    EXPECT_EQ(other.columnCount(), 4);
}
