/*
 * Serves one folder's rows to a Qt view, sorted, filtered and with marks for new entries. The full
 * listing in m_rows stays as constructed; sorting and filtering work on positions in it. sort
 * fills m_order, arrange picks what passes the filter into m_shown and copies those rows to
 * mylist, which the view reads. Row r of mylist is therefore listing row m_shown[r]. A change of
 * filter or marks has to run arrange again, inside a model reset.
 */
#include "veltrane/foldertablemodel.h"

#include "veltrane/sortkeys.h"
#include "veltrane/tdoccolumns.h"

#include <algorithm>
#include <numeric>

namespace {

const QString DIR_TYPE = QStringLiteral("<DIR>");

} // namespace

FolderTableModel::FolderTableModel(const FolderRows &mylist, const QStringList &header, QObject *parent)
    : QAbstractTableModel(parent), mylist(mylist), header(header), m_rows(mylist), m_order(mylist.size())
{
    std::iota(m_order.begin(), m_order.end(), 0);
    m_shown = m_order;
}

int FolderTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mylist.size();
}

int FolderTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : header.size() + (m_tdoc ? m_tdoc->count() : 0);
}

QVariant FolderTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mylist.size())
        return QVariant();
    if ((role == NewRole || role == Qt::ToolTipRole) && index.column() == 0) {
        const bool isNew = m_marks.isNew(mylist.at(index.row())[0]);
        if (role == NewRole)
            return isNew;
        return isNew ? QVariant(m_marks.tip()) : QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    const int own = int(FolderRow().size());
    // The added columns know rows by listing position, not by table row, so the row goes through
    // m_shown first. With four own columns, table column 5 is added column 1.
    if (index.column() >= own)
        return m_tdoc ? m_tdoc->text(m_shown.value(index.row(), -1), index.column() - own) : QVariant();
    return mylist.at(index.row())[size_t(index.column())];
}

QVariant FolderTableModel::headerData(int col, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || col < 0 || col >= columnCount())
        return QVariant();
    return col < header.size() ? header.at(col) : m_tdoc->header().value(col - header.size());
}

Qt::ItemFlags FolderTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool FolderTableModel::lessInColumn(int column, int a, int b)
{
    switch (column) {
    case 0:
        return m_nameKeys.at(a) < m_nameKeys.at(b);
    case 2:
        return m_dateKeys.at(a) < m_dateKeys.at(b);
    case 3:
        return m_sizeKeys.at(a) < m_sizeKeys.at(b);
    case 1:
        return false;  // the type: the folders-first rule says it all
    default:
        return m_tdoc && m_tdoc->less(column - int(FolderRow().size()), a, b);
    }
}

void FolderTableModel::sort(int column, Qt::SortOrder order)
{
    const int n = m_rows.size();
    // Keys are indexed by listing position and m_rows does not change, so they stay valid through
    // later sorts and filters.
    if (column == 0 && m_nameKeys.isEmpty()) {
        m_nameKeys.reserve(n);
        for (const FolderRow &r : qAsConst(m_rows))
            m_nameKeys << sortkeys::naturalKey(r[0]);
    } else if (column == 2 && m_dateKeys.isEmpty()) {
        m_dateKeys.reserve(n);
        for (const FolderRow &r : qAsConst(m_rows))
            m_dateKeys << sortkeys::dateKey(r[2]);
    } else if (column == 3 && m_sizeKeys.isEmpty()) {
        m_sizeKeys.reserve(n);
        for (const FolderRow &r : qAsConst(m_rows))
            m_sizeKeys << sortkeys::sizeBytes(r[3]);
    }

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Saved as listing positions before arrange replaces m_shown; afterwards the old row numbers
    // could no longer be traced to their entries.
    QVector<int> listed;
    listed.reserve(before.size());
    for (const QModelIndex &index : before)
        listed << m_shown.value(index.row(), -1);

    // Each sort starts from listing order, not from the last sort: the stable sort then leaves
    // ties in listing order, and column -1 leaves the listing as it was.
    std::iota(m_order.begin(), m_order.end(), 0);
    if (column >= 0 && column < columnCount()) {
        const bool descending = order == Qt::DescendingOrder;
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            const bool dirA = m_rows.at(a)[1] == DIR_TYPE, dirB = m_rows.at(b)[1] == DIR_TYPE;
            if (dirA != dirB)
                return dirA;
            // Descending swaps the arguments rather than reversing the result, which would put
            // files before folders and turn ties around.
            return descending ? lessInColumn(column, b, a) : lessInColumn(column, a, b);
        });
    }
    arrange(m_order);

    // The inverse of m_shown: with three rows and m_shown {2, 0} it becomes {1, -1, 0}, where -1
    // is a row that is not shown.
    QVector<int> rowOf(n, -1);
    for (int row = 0; row < m_shown.size(); ++row)
        rowOf[m_shown.at(row)] = row;
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i) {
        const int row = listed.at(i) >= 0 ? rowOf.at(listed.at(i)) : -1;
        after << (row >= 0 ? index(row, before.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FolderTableModel::setFilterText(const QString &text)
{
    if (text == m_filter)
        return;
    beginResetModel();
    // A longer text can only narrow what a shorter one inside it shows.
    const bool narrowing = !m_filter.isEmpty() && text.contains(m_filter, Qt::CaseInsensitive);
    m_filter = text;
    // From "s2" to "s2-24" only the rows shown are tested; from "s2" to "2" hidden rows may match
    // again, so the whole listing is.
    arrange(narrowing ? m_shown : m_order);
    endResetModel();
}

void FolderTableModel::setNewMarks(const NewMarks &marks)
{
    beginResetModel();
    m_marks = marks;
    arrange(m_order);
    endResetModel();
}

void FolderTableModel::setNewOnly(bool only)
{
    if (only == m_newOnly)
        return;
    beginResetModel();
    m_newOnly = only;
    arrange(m_order);
    endResetModel();
}

void FolderTableModel::arrange(const QVector<int> &from)
{
    QVector<int> shown;
    if (m_filter.isEmpty() && !m_newOnly) {
        shown = from;
    } else {
        for (int i : from)
            if ((m_rows.at(i)[0].contains(m_filter, Qt::CaseInsensitive) || (m_tdoc && m_tdoc->matches(i, m_filter)))
                && (!m_newOnly || m_marks.isNew(m_rows.at(i)[0])))
                shown << i;
    }
    // Assigned only now, because `from` may be m_shown itself, which the loop above was still
    // reading.
    m_shown = shown;
    mylist.clear();
    mylist.reserve(m_shown.size());
    for (int i : qAsConst(m_shown))
        mylist << m_rows.at(i);
}

void FolderTableModel::setTdocColumns(std::shared_ptr<const TdocColumns> columns)
{
    // Rows are matched by position, so a differing row count means another listing. A count of
    // zero would give beginInsertColumns a last column before the first.
    if (columns && (columns->rowCount() != m_rows.size() || columns->count() == 0))
        return;
    if (m_tdoc || !columns) {
        // Other columns in place of those shown, or none.
        beginResetModel();
        m_tdoc = std::move(columns);
        arrange(m_order);
        endResetModel();
        return;
    }
    // Taken while m_tdoc is still null, so this is the first column after the header's own; the
    // new pointer must be set between the begin and end calls.
    const int first = columnCount();
    beginInsertColumns(QModelIndex(), first, first + columns->count() - 1);
    m_tdoc = std::move(columns);
    endInsertColumns();
    // The rows that only the added columns let through.
    if (!m_filter.isEmpty()) {
        beginResetModel();
        arrange(m_order);
        endResetModel();
    }
}
