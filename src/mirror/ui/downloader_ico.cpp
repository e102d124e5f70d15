#include "mirror/ui/downloader_ico.h"

#include "widgets/embeddedicon.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the registration function where it stands, so
// this stays outside any namespace.
static void registerMirrorIcons()
{
    Q_INIT_RESOURCE(mirror);
}

namespace downloader_ico {

QByteArray get_icon_file()
{
    return embeddedFile(":/icons/downloader.ico", registerMirrorIcons);
}

QIcon get_icon()
{
    return iconFromIco(get_icon_file());
}

} // namespace downloader_ico
