#pragma once
// What the explorer remembers between runs: the last folder, the chosen
// download folder, the window geometry and the sort column. An INI file in
// the per-user folder.
#include <QByteArray>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

class ExplorerSettings {
public:
    explicit ExplorerSettings(const QString &file);
    // The per-user file; nothing when the per-user folder cannot be made.
    static std::unique_ptr<ExplorerSettings> perUser();

    struct Folder {
        QString baseurl;
        QString path;
    };
    std::optional<Folder> lastFolder() const;
    void setLastFolder(const Folder &folder);

    QString downloadFolder() const;
    void setDownloadFolder(const QString &folder);

    QByteArray geometry() const;
    void setGeometry(const QByteArray &geometry);

    // The column (-1: the listing order) and its direction.
    struct Sort {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    std::optional<Sort> sort() const;
    void setSort(const Sort &sort);

    QString fileName() const { return m_settings.fileName(); }

private:
    QSettings m_settings;
};
