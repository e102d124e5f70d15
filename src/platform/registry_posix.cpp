/*
 * Without a registry, every key counts as one that cannot be opened.
 */
#include "platform/registry.h"

namespace platform {

std::optional<RegistryValues> readCurrentUserKey(const std::string &)
{
    return std::nullopt;
}

} // namespace platform
