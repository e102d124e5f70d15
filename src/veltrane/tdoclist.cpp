/*
 * Turns the first sheet of a workbook into a table of documents keyed by number. readList finds
 * the header row, remembers which column holds what, and reads the rows below it. numberOfName
 * makes the key both when the list is filled and when a file name is looked up, so the two agree
 * whatever the letter case or the ending of the name.
 */
#include "veltrane/tdoclist.h"

#include "xlsx/workbook.h"

#include <QRegularExpression>

namespace tdoclist {

namespace {

// Header rows above the column titles (a meeting's name, a date) are
// skipped up to this many rows.
const int HEADER_ROWS_SEARCHED = 10;

// Drops all white space and lowers the case, so "Agenda Item", "agenda item" and a title broken
// over two lines all give "agendaitem".
QString headerKey(const QString &text)
{
    QString key;
    for (const QChar c : text) {
        if (!c.isSpace())
            key += c.toLower();
    }
    return key;
}

// Column numbers as the cells give them; -1 marks a column that the header lacks.
struct ColumnIndex {
    int number = -1, title = -1, source = -1, agendaItem = -1, status = -1, revisionOf = -1, revisedTo = -1;
};

ColumnIndex columnsOf(const xlsx::Row &row)
{
    ColumnIndex c;
    for (const xlsx::Cell &cell : row.cells) {
        const QString key = headerKey(cell.text);
        int *slot = nullptr;
        if (key == QLatin1String("tdoc"))
            slot = &c.number;
        else if (key == QLatin1String("title"))
            slot = &c.title;
        else if (key == QLatin1String("source"))
            slot = &c.source;
        else if (key == QLatin1String("agendaitem"))
            slot = &c.agendaItem;
        else if (key == QLatin1String("tdocstatus") || key == QLatin1String("status"))
            slot = &c.status;
        else if (key == QLatin1String("isrevisionof"))
            slot = &c.revisionOf;
        else if (key == QLatin1String("revisedto"))
            slot = &c.revisedTo;
        // The first of two columns of one title is the one meant.
        if (slot && *slot < 0)
            *slot = cell.column;
    }
    return c;
}

// Searches by the cell's own column number, not its place in the row, so a row that leaves out
// cells still reads right. A column of -1 or a cell that is not there gives an empty text.
QString cellText(const xlsx::Row &row, int column)
{
    if (column < 0)
        return QString();
    for (const xlsx::Cell &cell : row.cells) {
        if (cell.column == column)
            return cell.text.simplified();
    }
    return QString();
}

const QRegularExpression &numberStart()
{
    // The look-ahead refuses a longer run of digits: "S2-24000011" has eight and gives no match,
    // rather than the number of another document.
    static const QRegularExpression re(QStringLiteral("^([A-Za-z][A-Za-z0-9]-[0-9]{6,7})(?![0-9])"));
    return re;
}

} // namespace

QString numberOfName(const QString &name)
{
    const QRegularExpressionMatch m = numberStart().match(name);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

// The pointer leads into byNumber, so it holds only while the list lives and the hash is
// unchanged.
const Entry *List::entryOfName(const QString &name) const
{
    const QString number = numberOfName(name);
    if (number.isEmpty())
        return nullptr;
    const auto it = byNumber.constFind(number);
    return it == byNumber.constEnd() ? nullptr : &it.value();
}

QString statusText(const Entry &entry)
{
    // Text that does not begin with a document number, such as "-", counts as no revision.
    const QString revisedTo = numberOfName(entry.revisedTo);
    if (revisedTo.isEmpty())
        return entry.status;
    const QString revision = QStringLiteral("revised to %1").arg(revisedTo);
    // "revised" alone says less than the revision's number.
    if (entry.status.isEmpty() || entry.status.compare(QLatin1String("revised"), Qt::CaseInsensitive) == 0)
        return revision;
    // Both texts go in with one arg() call, so a "%2" inside the status is not taken for a place
    // to fill. "agreed" gives "agreed, revised to S2-2405123".
    return QStringLiteral("%1, %2").arg(entry.status, revision);
}

List readList(const xlsx::Sheet &sheet)
{
    int headerRow = -1;
    ColumnIndex c;
    for (int i = 0; i < sheet.rows.size() && i < HEADER_ROWS_SEARCHED; ++i) {
        c = columnsOf(sheet.rows.at(i));
        // Both titles must be in the same row. Leaving the loop here keeps c at this row's
        // columns, which the rest of the function reads.
        if (c.number >= 0 && c.title >= 0) {
            headerRow = i;
            break;
        }
    }
    if (headerRow < 0)
        throw ListError("it has no \"TDoc\" and \"Title\" columns");
    List list;
    // A revision shows in the status column, which a list of revisions
    // alone calls for too.
    list.columns = {c.source >= 0, c.agendaItem >= 0, c.status >= 0 || c.revisedTo >= 0};
    for (int i = headerRow + 1; i < sheet.rows.size(); ++i) {
        const xlsx::Row &row = sheet.rows.at(i);
        const QString number = numberOfName(cellText(row, c.number));
        if (number.isEmpty())
            continue;
        Entry e{cellText(row, c.title),      cellText(row, c.source),     cellText(row, c.agendaItem),
                cellText(row, c.status),     cellText(row, c.revisionOf), cellText(row, c.revisedTo)};
        // A number listed twice keeps its first row: a title is never
        // taken from another document's row.
        if (!list.byNumber.contains(number))
            list.byNumber.insert(number, e);
    }
    return list;
}

List readListFile(const QString &path)
{
    try {
        List list = readList(xlsx::readFirstSheetFile(path));
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        // Without a slash the index is -1, so the whole path is taken as the name.
        list.fileName = path.mid(slash + 1);
        return list;
    } catch (const xlsx::XlsxError &e) {
        // Passes a workbook error on as a ListError, with its text kept for the caller to show.
        throw ListError(e.what());
    }
}

} // namespace tdoclist
