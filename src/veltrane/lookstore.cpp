#include "veltrane/lookstore.h"

#include "remote/userdata.h"
#include "store/sqliteconnection.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <exception>
#include <functional>

namespace {

// Runs `use` on a connection of its own to `file`, with the table made.
void withDatabase(const std::string &file, const std::function<void(QSqlDatabase &)> &use)
{
    // Two explorer windows may keep their looks at the same time.
    store::withConnection(file, {}, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        // Kept on the GUI thread at each folder shown: a write-ahead log
        // commits without waiting for the disk, and a crash loses at most
        // the last looks, never the file.
        query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS looks (address TEXT PRIMARY KEY NOT NULL, "
                                  "at INTEGER, newest INTEGER, at_newest TEXT, all_at_newest INTEGER)"));
        use(db);
    });
}

// Names hold no line break that a listing could show as one entry.
const QChar SEPARATOR = QLatin1Char('\n');

// A folder is one whatever part of its address is the base: a typed address
// makes the server's whole path the folder's.
QString addressOf(const QString &base, const QString &path)
{
    return base + path;
}

} // namespace

LookStore::LookStore(std::string file, int maxFolders) : m_file(std::move(file)), m_maxFolders(maxFolders) {}

std::string LookStore::perUserFile()
{
    try {
        return remote::userDataFolder() + "folderlooks.db";
    } catch (const std::exception &) {
        return std::string();
    }
}

std::optional<FolderLook> LookStore::last(const QString &base, const QString &path) const
{
    std::optional<FolderLook> found;
    if (m_file.empty())
        return found;
    withDatabase(m_file, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT at, newest, at_newest, all_at_newest FROM looks WHERE address = ?"));
        query.addBindValue(addressOf(base, path));
        if (!query.exec() || !query.next())
            return;
        FolderLook look;
        look.at = query.value(0).toLongLong();
        look.newest = query.value(1).toLongLong();
        const QString names = query.value(2).toString();
        if (!names.isEmpty())
            look.atNewest = names.split(SEPARATOR);
        look.allAtNewest = query.value(3).toInt() != 0;
        found = look;
    });
    return found;
}

void LookStore::keep(const QString &base, const QString &path, const FolderLook &look) const
{
    if (m_file.empty())
        return;
    withDatabase(m_file, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO looks (address, at, newest, at_newest, all_at_newest) "
                                     "VALUES (?, ?, ?, ?, ?)"));
        for (const QVariant &v : {QVariant(addressOf(base, path)), QVariant(look.at), QVariant(look.newest),
                                  QVariant(look.atNewest.join(SEPARATOR)), QVariant(look.allAtNewest ? 1 : 0)})
            query.addBindValue(v);
        query.exec();
        // A few more than the bound before the oldest go, so that not every
        // look pays for it.
        QSqlQuery count(db);
        if (count.exec(QStringLiteral("SELECT count(*) FROM looks")) && count.next()
            && count.value(0).toLongLong() > m_maxFolders + m_maxFolders / 20) {
            QSqlQuery prune(db);
            prune.prepare(QStringLiteral("DELETE FROM looks WHERE rowid NOT IN "
                                         "(SELECT rowid FROM looks ORDER BY at DESC LIMIT ?)"));
            prune.addBindValue(m_maxFolders);
            prune.exec();
        }
    });
}
