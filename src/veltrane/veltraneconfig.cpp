/*
 * Joins the explorer's subfolder names to the per-user folder and holds the one proxy settings
 * object that its requests share.
 */
#include "veltrane/veltraneconfig.h"

#include "remote/userdata.h"

namespace veltraneconfig {

remote::ProxySettings &proxy()
{
    // Made on the first call and the same object afterwards.
    static remote::ProxySettings settings;
    return settings;
}

std::string userconfigfolder()
{
    return remote::userDataFolder();
}

std::string downloadfolder()
{
    return remote::ensuredFolder(userconfigfolder() + LOCALFOLDER_DOWNLOAD);
}

std::string cachefolder()
{
    return remote::ensuredFolder(userconfigfolder() + LOCALFOLDER_CACHE);
}

} // namespace veltraneconfig
