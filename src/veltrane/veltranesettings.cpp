/*
 * Keeps the explorer's state as keys of one INI file through QSettings. The setters store values
 * as they come, and the getters do the checking: a missing or unusable entry reads as none or as
 * an empty value, so a first run needs no special case. QSettings writes changes to disk by
 * itself, at the latest when the object is destroyed.
 */
#include "veltrane/veltranesettings.h"

#include "veltrane/veltraneconfig.h"

#include <exception>
#include <iostream>

namespace {

const QString SETTINGS_FILE = QStringLiteral("veltrane.ini");

} // namespace

ExplorerSettings::ExplorerSettings(const QString &file) : m_settings(file, QSettings::IniFormat) {}

// An exception while finding the folder is reported on standard output and gives a null pointer,
// so callers must test the result before use.
std::unique_ptr<ExplorerSettings> ExplorerSettings::perUser()
{
    try {
        const QString folder = QString::fromStdString(veltraneconfig::userconfigfolder());
        // The folder ends with "/", so the name is appended directly.
        return std::make_unique<ExplorerSettings>(folder + SETTINGS_FILE);
    } catch (const std::exception &e) {
        std::cout << "Can not keep the settings: " << e.what() << std::endl;
    }
    return nullptr;
}

std::optional<ExplorerSettings::Folder> ExplorerSettings::lastFolder() const
{
    const QString base = m_settings.value(QStringLiteral("last/baseurl")).toString();
    const QString path = m_settings.value(QStringLiteral("last/path")).toString();
    // Both parts are needed to open a folder again; a path that is empty or does not begin with
    // "/" counts as no folder.
    if (base.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return Folder{base, path};
}

void ExplorerSettings::setLastFolder(const Folder &folder)
{
    m_settings.setValue(QStringLiteral("last/baseurl"), folder.baseurl);
    m_settings.setValue(QStringLiteral("last/path"), folder.path);
    // Home is not kept between runs; the key that older runs wrote goes.
    m_settings.remove(QStringLiteral("last/homepath"));
}

QString ExplorerSettings::downloadFolder() const
{
    return m_settings.value(QStringLiteral("downloadfolder")).toString();
}

void ExplorerSettings::setDownloadFolder(const QString &folder)
{
    m_settings.setValue(QStringLiteral("downloadfolder"), folder);
}

QByteArray ExplorerSettings::geometry() const
{
    return m_settings.value(QStringLiteral("window/geometry")).toByteArray();
}

void ExplorerSettings::setGeometry(const QByteArray &geometry)
{
    m_settings.setValue(QStringLiteral("window/geometry"), geometry);
}

std::optional<ExplorerSettings::Sort> ExplorerSettings::sort() const
{
    bool ok = false;
    // `ok` tells a missing or non-numeric entry from a stored number; -1 is a valid value here and
    // means the listing order.
    const int column = m_settings.value(QStringLiteral("table/sortcolumn")).toInt(&ok);
    if (!ok)
        return std::nullopt;
    // Whatever is not exactly "descending", a missing entry included, sorts ascending.
    const bool descending = m_settings.value(QStringLiteral("table/sortorder")).toString() == QLatin1String("descending");
    return Sort{column, descending ? Qt::DescendingOrder : Qt::AscendingOrder};
}

void ExplorerSettings::setSort(const Sort &sort)
{
    m_settings.setValue(QStringLiteral("table/sortcolumn"), sort.column);
    m_settings.setValue(QStringLiteral("table/sortorder"),
                        sort.order == Qt::DescendingOrder ? QStringLiteral("descending") : QStringLiteral("ascending"));
}
