#include "remote/userdata.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/userfolder.h"

#include <system_error>

namespace remote {

std::string ensuredFolder(const std::string &folder)
{
    const auto path = platform::localPath(folder);
    const auto info = platform::fileInfo(path);
    if (info && !info->isFolder)
        throw std::filesystem::filesystem_error("Not a folder", path,
                                                std::make_error_code(std::errc::not_a_directory));
    if (!info)
        platform::createFolder(path);
    return folder;
}

std::string userDataFolder()
{
    return ensuredFolder(platform::applicationDataFolder() + "/" + PROGNAME + "/");
}

} // namespace remote
