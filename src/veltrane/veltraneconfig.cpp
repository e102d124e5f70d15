#include "veltrane/veltraneconfig.h"

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <filesystem>

namespace veltraneconfig {

remote::ProxySettings &proxy()
{
    static remote::ProxySettings settings;
    return settings;
}

namespace {

namespace fs = std::filesystem;

// APPDATA, whatever the letter case of the variable's name.
std::optional<std::string> appdata()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList keys = env.keys();
    for (const QString &key : keys) {
        if (key.compare(QLatin1String("APPDATA"), Qt::CaseInsensitive) == 0)
            return env.value(key).toStdString();
    }
    return std::nullopt;
}

// The folder that holds PROGNAME: APPDATA where it exists; elsewhere the
// platform's per-user data folder ($XDG_DATA_HOME or ~/.local/share on
// Linux, ~/Library/Application Support on macOS), made if it is missing.
std::string userdatabase()
{
    if (const auto a = appdata())
        return *a;
#ifdef _WIN32
    return "%appdata%";
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const std::string path = base.toStdString();
    if (!path.empty())
        fs::create_directories(fs::u8path(path));
    return path.empty() ? std::string("%appdata%") : path;
#endif
}

// Creates `folder` (one level) when it is missing; a missing parent raises.
std::string ensured(const std::string &folder)
{
    const fs::path p = fs::u8path(folder);
    if (fs::exists(p) && !fs::is_directory(p))
        throw fs::filesystem_error("Not a folder", p, std::make_error_code(std::errc::not_a_directory));
    if (!fs::is_directory(p))
        fs::create_directory(p);
    return folder;
}

} // namespace

std::string userconfigfolder()
{
    return ensured(userdatabase() + "/" + PROGNAME + "/");
}

std::string downloadfolder()
{
    return ensured(userconfigfolder() + LOCALFOLDER_DOWNLOAD);
}

std::string cachefolder()
{
    return ensured(userconfigfolder() + LOCALFOLDER_CACHE);
}

} // namespace veltraneconfig
