#include "veltrane/ui/veltraneicons.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the registration function where it stands, so
// this stays outside any namespace.
void registerVeltraneIcons()
{
    Q_INIT_RESOURCE(veltrane);
}
