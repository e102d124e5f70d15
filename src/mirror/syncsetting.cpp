/*
 * Keeps one row for each source in a `sync` table inside the destination's fetch record, an SQLite
 * file. Reading starts from the defaults and replaces them only with what it finds; writing makes
 * the table if needed and then replaces the source's row. Both open their own connection for the
 * one call, with a five second limit in its options.
 */
#include "mirror/syncsetting.h"

#include "mirror/fetchrecord.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "store/sqliteconnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <chrono>
#include <system_error>

namespace syncsetting {

namespace {

// The primary key on `source` is what lets INSERT OR REPLACE overwrite the earlier choice instead
// of adding a second row.
const QString CREATE = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS sync (source TEXT PRIMARY KEY, enabled INTEGER NOT NULL, minutes INTEGER NOT NULL)");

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
    // With `ec` given, a missing file or a failed check does not throw; both give the defaults.
    if (!std::filesystem::is_regular_file(file, ec))
        return sync;
    // A connection of its own for each use: the window reads and writes this
    // on its own thread while a run's copy phase holds the record open on
    // another.
    store::withConnection(platform::toUtf8(file), {std::chrono::seconds(5), true}, [&](QSqlDatabase &db) {
        // The query lives inside the callback, so it is gone before withConnection finishes with
        // the database.
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT enabled, minutes FROM sync WHERE source = ?"));
        query.addBindValue(QString::fromStdString(source));
        // A record of an older version has no such table: nothing was chosen.
        if (query.exec() && query.next()) {
            sync.on = query.value(0).toInt() != 0;
            // Text that is no number converts to 0, and 0 or less leaves DEFAULT_MINUTES in place:
            // a stored 0 is read as 15, a stored 5 as 5.
            const int minutes = query.value(1).toInt();
            if (minutes > 0)
                sync.minutes = minutes;
        }
    });
    return sync;
}

std::optional<std::string> write(const std::filesystem::path &folder, const std::string &source, const Sync &sync)
{
    std::error_code ec;
    // Tested first because the folder is not made here. A path that is no directory gets the same
    // answer.
    if (!std::filesystem::is_directory(folder, ec))
        return "the folder " + platform::displayText(folder) + " does not exist yet";
    const std::filesystem::path file = recordIn(folder);
    // Carries an SQL error out of the callback, whose own return ends only the callback.
    std::optional<std::string> failure;
    const store::ConnectionOptions options{std::chrono::seconds(5), false};
    const auto opened = store::withConnection(platform::toUtf8(file), options, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.exec(CREATE)) {
            failure = query.lastError().text().toStdString();
            return;
        }
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO sync (source, enabled, minutes) VALUES (?, ?, ?)"));
        query.addBindValue(QString::fromStdString(source));
        query.addBindValue(sync.on ? 1 : 0);
        query.addBindValue(sync.minutes);
        if (!query.exec())
            failure = query.lastError().text().toStdString();
    });
    // `opened` holds the reason when the connection itself failed, and then it is the one
    // returned.
    if (opened || failure)
        return opened ? opened : failure;
    // Reached only after the row was stored, so the file exists by now.
    platform::markHidden(file);
    return std::nullopt;
}

} // namespace syncsetting
