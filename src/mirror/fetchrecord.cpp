#include "mirror/fetchrecord.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "text/printline.h"
#include "text/ascii.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace {

QString q(const std::string &s) { return QString::fromStdString(s); }

std::string lastErrorOf(const QSqlQuery &query) { return query.lastError().text().toStdString(); }

} // namespace

FetchRecord::FetchRecord() = default;

bool FetchRecord::isOwnName(const std::string &name)
{
    const std::string lower = text::asciiLower(name);
    const std::string own = FILE_NAME;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        if (lower == own + suffix)
            return true;
    return false;
}

FetchRecord::~FetchRecord() { close(); }

std::optional<std::string> FetchRecord::open(const std::filesystem::path &folder, const std::string &source)
{
    close();
    static std::atomic<int> serial{0};
    const std::string name = "kestrune-fetchrecord-" + std::to_string(++serial);
    const std::filesystem::path file = folder / platform::fromUtf8(FILE_NAME);
    std::optional<std::string> failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), q(name));
        db.setDatabaseName(QString::fromStdString(platform::toUtf8(file)));
        // Another mirror process may write the same folder at the same time.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            failure = db.lastError().text().toStdString();
        } else {
            QSqlQuery query(db);
            // Commits go to the write-ahead log without waiting for the disk:
            // a crash of the process loses nothing committed, and the
            // files being downloaded do not queue behind the record's syncs.
            // Where the folder's file system has no shared memory (a network
            // share), SQLite keeps its usual journal.
            query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
            if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS fetched (source TEXT NOT NULL, path TEXT NOT NULL,"
                                           " date TEXT NOT NULL, size TEXT NOT NULL, bytes INTEGER NOT NULL,"
                                           " PRIMARY KEY (source, path))"))) {
                failure = lastErrorOf(query);
            } else {
                query.prepare(QStringLiteral("SELECT path, date, size, bytes FROM fetched WHERE source = ?"));
                query.addBindValue(q(source));
                if (!query.exec()) {
                    failure = lastErrorOf(query);
                } else {
                    while (query.next())
                        m_known[query.value(0).toString().toStdString()] =
                            Entry{query.value(1).toString().toStdString(), query.value(2).toString().toStdString(),
                                  query.value(3).toULongLong()};
                }
            }
        }
        if (failure)
            db.close();
    }
    if (failure) {
        QSqlDatabase::removeDatabase(q(name));
        m_known.clear();
        return "Can not keep the record of fetched files in " + platform::displayText(file) + ": " + *failure;
    }
    m_connection = name;
    m_source = source;
    m_folder = folder;
    hideFiles();
    return std::nullopt;
}

void FetchRecord::hideFiles() const
{
    // SQLite opens its files without asking to replace them, so a hidden
    // record opens as any other. The log and shared memory beside it are
    // made at the first read in WAL mode and go when the last connection
    // closes; another process that makes them anew hides them itself.
    for (const char *suffix : {"", "-wal", "-shm"})
        platform::markHidden(m_folder / platform::fromUtf8(std::string(FILE_NAME) + suffix));
}

// Needs no lock, since the map changes only in open() and close(), which must not overlap with
// lookups.
std::optional<FetchRecord::Entry> FetchRecord::find(const std::string &path) const
{
    const auto it = m_known.find(path);
    if (it == m_known.end())
        return std::nullopt;
    return it->second;
}

// Without an open record the entry is dropped, otherwise the list would grow with nothing to write
// it out.
void FetchRecord::put(const std::string &path, const Entry &entry)
{
    if (!isOpen())
        return;
    std::lock_guard<std::mutex> g(m_mutex);
    m_pending.emplace_back(path, entry);
}

bool FetchRecord::hasPending() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return !m_pending.empty();
}

void FetchRecord::flush()
{
    if (!isOpen())
        return;
    std::vector<std::pair<std::string, Entry>> batch;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // Swapping empties the shared list in one short step, so workers in put() do not wait for
        // the database.
        batch.swap(m_pending);
    }
    if (batch.empty())
        return;
    QSqlDatabase db = QSqlDatabase::database(q(m_connection), false);
    db.transaction();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO fetched (source, path, date, size, bytes)"
                                 " VALUES (?, ?, ?, ?, ?)"));
    for (const auto &[path, e] : batch) {
        query.addBindValue(q(m_source));
        query.addBindValue(q(path));
        query.addBindValue(q(e.date));
        query.addBindValue(q(e.size));
        query.addBindValue(QVariant::fromValue<qulonglong>(e.bytes));
        // A failing row ends the loop. The rows before it are still committed below, and the rest
        // of the batch is not tried again.
        if (!query.exec()) {
            remote::printLine("Can not update the record of fetched files: " + lastErrorOf(query));
            break;
        }
    }
    if (!db.commit())
        remote::printLine("Can not update the record of fetched files: " + db.lastError().text().toStdString());
}

// The order matters: flush() needs the live connection, the block lets go of the handle before
// removeDatabase(), and the name is cleared after its last use. A second call finds the record
// closed and returns.
void FetchRecord::close()
{
    if (!isOpen())
        return;
    flush();
    {
        QSqlDatabase db = QSqlDatabase::database(q(m_connection), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(q(m_connection));
    m_connection.clear();
    m_known.clear();
}
