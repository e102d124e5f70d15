#pragma once
#include "veltrane/newmarks.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

#include <array>
#include <memory>

class TdocColumns;

// One table row: name, type ("<DIR>" or "<FILE>"), date and size.
using FolderRow = std::array<QString, 4>;
using FolderRows = QVector<FolderRow>;

// The rows of one folder, in listing order until it is sorted. A sort keeps
// the folders before the files and orders each group by the column: names
// naturally and without regard to case, dates by time, sizes by bytes; rows
// that compare equal keep their listing order. A filter shows only the rows
// whose name contains its text, without regard to case. Columns that a
// meeting's list of documents adds (TdocColumns) follow the four; the filter
// and the sort take them in as well. Entries new since the last look
// (NewMarks) say so in their name's NewRole and tool tip, and can be shown
// alone.
class FolderTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // A name's: true when it is new since the last look.
    static constexpr int NewRole = Qt::UserRole + 1;

    FolderTableModel(const FolderRows &mylist, const QStringList &header, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int col, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A column outside the table (-1) brings back the listing order. Rows
    // keep their selection: persistent indexes follow them.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Resets the model; an empty text shows every row.
    void setFilterText(const QString &text);
    QString filterText() const { return m_filter; }
    // Rows of the listing, shown or not.
    int totalCount() const { return m_rows.size(); }
    // Resets the model, as the filter does.
    void setNewMarks(const NewMarks &marks);
    const NewMarks &newMarks() const { return m_marks; }
    void setNewOnly(bool only);
    bool newOnly() const { return m_newOnly; }
    // Adds the columns after the four (rows keep their selection), or puts
    // others in their place; none removes them. Columns made for another
    // listing are ignored.
    void setTdocColumns(std::shared_ptr<const TdocColumns> columns);
    const TdocColumns *tdocColumns() const { return m_tdoc.get(); }

    // The rows shown, in table order.
    FolderRows mylist;
    QStringList header;

private:
    // The rows of `from` (listing positions) that pass the filter.
    void arrange(const QVector<int> &from);
    bool lessInColumn(int column, int a, int b);

    FolderRows m_rows;       // every row, in listing order
    QVector<int> m_order;    // listing positions in sort order
    QVector<int> m_shown;    // listing positions of the rows shown
    QString m_filter;
    NewMarks m_marks;
    bool m_newOnly = false;
    // Sort keys, made for a column the first time it is sorted.
    QVector<QString> m_nameKeys;
    QVector<qint64> m_dateKeys;
    QVector<qint64> m_sizeKeys;
    std::shared_ptr<const TdocColumns> m_tdoc;
};
