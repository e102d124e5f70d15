#include "veltrane/veltraneconfig.h"

namespace veltraneconfig {

remote::ProxySettings &proxy()
{
    static remote::ProxySettings settings;
    return settings;
}

} // namespace veltraneconfig
