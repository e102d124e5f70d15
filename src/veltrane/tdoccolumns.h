#pragma once
// The columns that a meeting's list of documents adds to a folder's table:
// "Title", then "Source", "Agenda item" and "Status" where the list has
// them, one row of texts for each row of the listing.
#include "veltrane/foldertablemodel.h"
#include "veltrane/tdoclist.h"

#include <QStringList>
#include <QVector>

class TdocColumns {
public:
    // Made off the GUI thread: the sort keys of every row are made here.
    TdocColumns(const FolderRows &listing, const tdoclist::List &list);

    const QStringList &header() const { return m_header; }
    int count() const { return m_header.size(); }
    // Rows of the listing that it was made for.
    int rowCount() const { return m_rows; }
    // The text of added column `column` of listing row `row`.
    QString text(int row, int column) const;
    // Natural order: agenda items as numbers read, 8.3 before 8.10.
    bool less(int column, int a, int b) const;
    // Whether an added column of `row` holds `filter`, letter case aside.
    bool matches(int row, const QString &filter) const;
    // Rows of the listing that the list names.
    int titled() const { return m_titled; }

private:
    QStringList m_header;
    int m_rows = 0;
    int m_titled = 0;
    QVector<QVector<QString>> m_texts; // by column, then listing row
    QVector<QVector<QString>> m_keys;  // the same, as sort keys
};
