/*
 * Joins a folder's listing with a meeting's list once, in the constructor, and then answers from
 * the stored texts. Each row's file name is looked up in the list; the texts found go into one
 * vector per column, and a parallel set of natural sort keys is made from them, so that sorting
 * compares ready strings.
 */
#include "veltrane/tdoccolumns.h"

#include "veltrane/sortkeys.h"

TdocColumns::TdocColumns(const FolderRows &listing, const tdoclist::List &list) : m_rows(listing.size())
{
    enum Kind { Title, Source, Agenda, Status };
    // kinds and m_header grow together, so an index means the same column in both.
    QVector<Kind> kinds{Title};
    m_header << QStringLiteral("Title");
    if (list.columns.source) {
        kinds << Source;
        m_header << QStringLiteral("Source");
    }
    if (list.columns.agendaItem) {
        kinds << Agenda;
        m_header << QStringLiteral("Agenda item");
    }
    if (list.columns.status) {
        kinds << Status;
        m_header << QStringLiteral("Status");
    }
    // Starts with an empty text in every cell, which the rows skipped below keep.
    m_texts.fill(QVector<QString>(m_rows), kinds.size());
    for (int r = 0; r < m_rows; ++r) {
        const FolderRow &row = listing.at(r);
        // A folder gets no texts, even when its name begins with a document number.
        if (row[1] == QLatin1String("<DIR>"))
            continue;
        const tdoclist::Entry *e = list.entryOfName(row[0]);
        if (!e)
            continue;
        ++m_titled;
        for (int c = 0; c < kinds.size(); ++c) {
            switch (kinds.at(c)) {
            case Title: m_texts[c][r] = e->title; break;
            case Source: m_texts[c][r] = e->source; break;
            case Agenda: m_texts[c][r] = e->agendaItem; break;
            case Status: m_texts[c][r] = tdoclist::statusText(*e); break;
            }
        }
    }
    m_keys.resize(kinds.size());
    for (int c = 0; c < kinds.size(); ++c) {
        m_keys[c].reserve(m_rows);
        // Empty texts get a key too, so that keys and texts share their row index.
        for (const QString &t : qAsConst(m_texts[c]))
            m_keys[c] << sortkeys::naturalKey(t);
    }
}

QString TdocColumns::text(int row, int column) const
{
    if (column < 0 || column >= m_texts.size() || row < 0 || row >= m_rows)
        return QString();
    return m_texts.at(column).at(row);
}

bool TdocColumns::less(int column, int a, int b) const
{
    // Only the column is checked here: a and b must be rows of the listing.
    if (column < 0 || column >= m_keys.size())
        return false;
    return m_keys.at(column).at(a) < m_keys.at(column).at(b);
}

bool TdocColumns::matches(int row, const QString &filter) const
{
    for (const QVector<QString> &column : m_texts) {
        if (column.at(row).contains(filter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
