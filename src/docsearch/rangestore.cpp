/*
 * Keeps ranges as rows of an SQLite file, one for each group and folder, in one of two tables. The
 * object holds just the file's name: each read or write goes through withDatabase, which opens a
 * connection, makes sure of the tables and then runs the caller's statement. A statement that
 * fails is passed over, so a read then finds nothing and a write leaves nothing behind. With an
 * empty file name the methods return before a connection is opened.
 */
#include "docsearch/rangestore.h"

#include "remote/userdata.h"
#include "store/sqliteconnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>

namespace docsearch {

namespace {

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Docs folders and side folders have tables of their own: a file written
// before side folders were kept reads on as it did.
QString table(Held held)
{
    // A table name can not be a bound value in SQL, so it is put into the statement text; it is
    // one of these two constants, while groups and paths are bound.
    return held == Held::Docs ? QStringLiteral("ranges") : QStringLiteral("side_ranges");
}

// Runs `use` on a connection of its own to `file`, with the tables made.
void withDatabase(const std::string &file, const std::function<void(QSqlDatabase &)> &use)
{
    // Two explorer windows may look up at the same time.
    store::withConnection(file, {}, [&](QSqlDatabase &db) {
        // Both tables are made on each connection, so a file that has only "ranges" gains
        // "side_ranges" before `use` can query it. Tables already there are left as they are.
        for (const Held held : {Held::Docs, Held::Side})
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (grp TEXT NOT NULL, docs TEXT NOT "
                                              "NULL, meeting TEXT, name TEXT, ord INTEGER, first INTEGER, last "
                                              "INTEGER, digits INTEGER, listed INTEGER, PRIMARY KEY (grp, docs))")
                                   .arg(table(held)));
        use(db);
    });
}

} // namespace

RangeStore::RangeStore(std::string file) : m_file(std::move(file)) {}

std::string RangeStore::perUserFile()
{
    // A failure to get the folder becomes the empty name, which turns keeping off instead of
    // ending the lookup.
    try {
        return remote::userDataFolder() + "docranges.db";
    } catch (const std::exception &) {
        return std::string();
    }
}

std::vector<DocsRange> RangeStore::ranges(const std::string &group, Held held) const
{
    std::vector<DocsRange> found;
    if (m_file.empty())
        return found;
    withDatabase(m_file, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        // The value(0) to value(7) calls below go by the place of these columns, so both must
        // change together. Meeting and folder names settle equal `ord` values.
        query.prepare(QStringLiteral("SELECT docs, meeting, name, ord, first, last, digits, listed FROM %1 "
                                     "WHERE grp = ? ORDER BY ord, meeting, docs")
                          .arg(table(held)));
        query.addBindValue(q(group));
        if (!query.exec())
            return;
        while (query.next()) {
            DocsRange r;
            r.docs = query.value(0).toString().toStdString();
            r.meeting = query.value(1).toString().toStdString();
            r.name = query.value(2).toString().toStdString();
            r.order = long(query.value(3).toLongLong());
            r.first = long(query.value(4).toLongLong());
            r.last = long(query.value(5).toLongLong());
            r.digits = query.value(6).toInt();
            r.listed = query.value(7).toLongLong();
            found.push_back(std::move(r));
        }
    });
    return found;
}

void RangeStore::put(const std::string &group, const DocsRange &range, Held held) const
{
    if (m_file.empty())
        return;
    withDatabase(m_file, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        // REPLACE works through the primary key (grp, docs): a second put for the same folder
        // overwrites its row, even when the meeting or the numbers differ.
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 "
                                     "(grp, docs, meeting, name, ord, first, last, digits, listed) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(table(held)));
        // The values are bound by position, in the order of the column list above. QVariant has no
        // constructor for long, hence the casts.
        for (const QVariant &v : {QVariant(q(group)), QVariant(q(range.docs)), QVariant(q(range.meeting)),
                                  QVariant(q(range.name)), QVariant(qlonglong(range.order)),
                                  QVariant(qlonglong(range.first)), QVariant(qlonglong(range.last)),
                                  QVariant(range.digits), QVariant(qlonglong(range.listed))})
            query.addBindValue(v);
        query.exec();
    });
}

void RangeStore::forget(const std::string &group, const std::string &docs, Held held) const
{
    if (m_file.empty())
        return;
    withDatabase(m_file, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        // Just the table of `held` is touched, and a folder with no row there is no error.
        query.prepare(QStringLiteral("DELETE FROM %1 WHERE grp = ? AND docs = ?").arg(table(held)));
        query.addBindValue(q(group));
        query.addBindValue(q(docs));
        query.exec();
    });
}

} // namespace docsearch
