#include "docsearch/rangestore.h"

#include "remote/userdata.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>
#include <exception>
#include <functional>

namespace docsearch {

namespace {

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Runs `use` on a connection of its own to `file` (connections belong to
// the thread that made them), made and removed around the call.
void withDatabase(const std::string &file, const std::function<void(QSqlDatabase &)> &use)
{
    static std::atomic<unsigned> counter{0};
    const QString name = QStringLiteral("kestrune-docranges-%1").arg(++counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(q(file));
        // Two explorer windows may look up at the same time.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        if (db.open()) {
            QSqlQuery(db).exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS ranges (grp TEXT NOT NULL, docs TEXT NOT NULL, meeting TEXT, name TEXT, "
                "ord INTEGER, first INTEGER, last INTEGER, digits INTEGER, listed INTEGER, PRIMARY KEY (grp, docs))"));
            use(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

RangeStore::RangeStore(std::string file) : m_file(std::move(file)) {}

std::string RangeStore::perUserFile()
{
    try {
        return remote::userDataFolder() + "docranges.db";
    } catch (const std::exception &) {
        return std::string();
    }
}

std::vector<DocsRange> RangeStore::ranges(const std::string &group) const
{
    std::vector<DocsRange> found;
    if (m_file.empty())
        return found;
    withDatabase(m_file, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT docs, meeting, name, ord, first, last, digits, listed FROM ranges "
                                     "WHERE grp = ? ORDER BY ord, meeting"));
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

void RangeStore::put(const std::string &group, const DocsRange &range) const
{
    if (m_file.empty())
        return;
    withDatabase(m_file, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO ranges "
                                     "(grp, docs, meeting, name, ord, first, last, digits, listed) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v : {QVariant(q(group)), QVariant(q(range.docs)), QVariant(q(range.meeting)),
                                  QVariant(q(range.name)), QVariant(qlonglong(range.order)),
                                  QVariant(qlonglong(range.first)), QVariant(qlonglong(range.last)),
                                  QVariant(range.digits), QVariant(qlonglong(range.listed))})
            query.addBindValue(v);
        query.exec();
    });
}

} // namespace docsearch
