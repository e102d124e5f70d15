#include "store/sqliteconnection.h"

#include <QSqlError>
#include <QString>

#include <atomic>

namespace store {

std::optional<std::string> withConnection(const std::string &file, const ConnectionOptions &options,
                                          const std::function<void(QSqlDatabase &)> &use)
{
    static std::atomic<unsigned> counter{0};
    const QString name = QStringLiteral("kestrune-sqlite-%1").arg(++counter);
    std::optional<std::string> failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QString::fromStdString(file));
        QString connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeout.count());
        if (options.readOnly)
            connectOptions += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(connectOptions);
        if (db.open()) {
            use(db);
            db.close();
        } else {
            failure = db.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

} // namespace store
