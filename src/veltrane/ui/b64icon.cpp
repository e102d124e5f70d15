/*
 * Hands out the toolbar bitmaps as bytes, each by its resource path. The registering function goes
 * along with each request, so callers need not deal with it.
 */
#include "veltrane/ui/b64icon.h"

#include "veltrane/ui/veltraneicons.h"
#include "widgets/embeddedicon.h"

namespace b64icon {

QByteArray FOLDER()
{
    return embeddedFile(":/icons/folder.bmp", registerVeltraneIcons);
}

QByteArray DOWNLOADFOLDER()
{
    return embeddedFile(":/icons/downloadfolder.bmp", registerVeltraneIcons);
}

QByteArray DOWNLOAD()
{
    return embeddedFile(":/icons/download.bmp", registerVeltraneIcons);
}

QByteArray REFRESH()
{
    return embeddedFile(":/icons/refresh.bmp", registerVeltraneIcons);
}

} // namespace b64icon
