#include "platform/files.h"
#include "platform/paths.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

bool pathExists(const fs::path &path)
{
    return fileInfo(path).has_value();
}

bool isFolder(const fs::path &path)
{
    const auto info = fileInfo(path);
    return info && info->isFolder;
}

bool createFolders(const fs::path &path)
{
    // Upwards to the first folder that is there, then down creating each.
    std::vector<fs::path> missing;
    for (fs::path p = path; !pathExists(p);) {
        missing.push_back(p);
        // The parent in the local form: on Windows parent_path() would turn
        // "\\?\C:\x" into "\\?\C:", which names no folder.
        const fs::path up = localPath(toUtf8(p) + "/..");
        if (up == p)
            break;
        p = up;
    }
    for (auto p = missing.rbegin(); p != missing.rend(); ++p)
        createFolder(*p);
    return !missing.empty();
}

std::uint64_t fileSize(const fs::path &path)
{
    const auto info = fileInfo(path);
    if (!info)
        throw fs::filesystem_error("cannot get file size", path,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    if (info->isFolder)
        throw fs::filesystem_error("cannot get file size", path,
                                   std::make_error_code(std::errc::is_a_directory));
    return info->size;
}

} // namespace platform
