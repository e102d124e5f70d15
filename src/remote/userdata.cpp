#include "remote/userdata.h"

#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace remote {

namespace {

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

} // namespace

std::string ensuredFolder(const std::string &folder)
{
    const fs::path p = fs::u8path(folder);
    if (fs::exists(p) && !fs::is_directory(p))
        throw fs::filesystem_error("Not a folder", p, std::make_error_code(std::errc::not_a_directory));
    if (!fs::is_directory(p))
        fs::create_directory(p);
    return folder;
}

std::string userDataFolder()
{
    return ensuredFolder(userdatabase() + "/" + PROGNAME + "/");
}

} // namespace remote
