/*
 * Holds the mirror's one proxy settings object, created on first use.
 */
#include "mirror/mconfig.h"

namespace mconfig {

remote::ProxySettings &proxy()
{
    static remote::ProxySettings settings;
    return settings;
}

} // namespace mconfig
