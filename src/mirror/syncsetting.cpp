#include "mirror/syncsetting.h"

#include "mirror/fetchrecord.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <atomic>
#include <system_error>

namespace syncsetting {

namespace {

const QString CREATE = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS sync (source TEXT PRIMARY KEY, enabled INTEGER NOT NULL, minutes INTEGER NOT NULL)");

// A connection of its own for each use: the window reads and writes this on
// its own thread while a run's copy phase holds the record open on another.
class Connection {
public:
    Connection(const std::filesystem::path &file, bool readOnly)
    {
        static std::atomic<int> serial{0};
        m_name = QStringLiteral("kestrune-syncsetting-%1").arg(++serial);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(QString::fromStdString(platform::toUtf8(file)));
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000");
        if (readOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        if (!db.open())
            m_error = db.lastError().text().toStdString();
    }
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    const std::optional<std::string> &error() const { return m_error; }

private:
    QString m_name;
    std::optional<std::string> m_error;
};

std::filesystem::path recordIn(const std::filesystem::path &folder)
{
    return folder / platform::fromUtf8(FetchRecord::FILE_NAME);
}

} // namespace

Sync read(const std::filesystem::path &folder, const std::string &source)
{
    Sync sync;
    std::error_code ec;
    const std::filesystem::path file = recordIn(folder);
    if (!std::filesystem::is_regular_file(file, ec))
        return sync;
    Connection c(file, true);
    if (c.error())
        return sync;
    QSqlQuery query(c.db());
    query.prepare(QStringLiteral("SELECT enabled, minutes FROM sync WHERE source = ?"));
    query.addBindValue(QString::fromStdString(source));
    // A record of an older version has no such table: nothing was chosen.
    if (query.exec() && query.next()) {
        sync.on = query.value(0).toInt() != 0;
        const int minutes = query.value(1).toInt();
        if (minutes > 0)
            sync.minutes = minutes;
    }
    return sync;
}

std::optional<std::string> write(const std::filesystem::path &folder, const std::string &source, const Sync &sync)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return "the folder " + platform::displayText(folder) + " does not exist yet";
    const std::filesystem::path file = recordIn(folder);
    Connection c(file, false);
    if (c.error())
        return *c.error();
    QSqlQuery query(c.db());
    if (!query.exec(CREATE))
        return query.lastError().text().toStdString();
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO sync (source, enabled, minutes) VALUES (?, ?, ?)"));
    query.addBindValue(QString::fromStdString(source));
    query.addBindValue(sync.on ? 1 : 0);
    query.addBindValue(sync.minutes);
    if (!query.exec())
        return query.lastError().text().toStdString();
    platform::markHidden(file);
    return std::nullopt;
}

} // namespace syncsetting
