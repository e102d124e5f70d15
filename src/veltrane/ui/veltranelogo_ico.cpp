/*
 * Reads the explorer's window icon from the compiled-in resources and decodes it anew on each
 * call.
 */
#include "veltrane/ui/veltranelogo_ico.h"

#include "veltrane/ui/veltraneicons.h"
#include "widgets/embeddedicon.h"

namespace veltranelogo_ico {

QByteArray get_icon_file()
{
    return embeddedFile(":/icons/veltranelogo.ico", registerVeltraneIcons);
}

QIcon get_icon()
{
    return iconFromIco(get_icon_file());
}

} // namespace veltranelogo_ico
