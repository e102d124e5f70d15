#include "platform/files.h"

#include <system_error>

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

std::uint64_t fileSize(const fs::path &path)
{
    const auto info = fileInfo(path);
    if (!info)
        throw fs::filesystem_error("Can not read the size", path,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    if (info->isFolder)
        throw fs::filesystem_error("Can not read the size", path,
                                   std::make_error_code(std::errc::is_a_directory));
    return info->size;
}

} // namespace platform
