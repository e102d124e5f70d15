/*
 * Reads a key through platform::readCurrentUserKey and turns a missing result into an empty set,
 * so callers need no separate failure case.
 */
#include "winproxy/registry.h"

namespace winproxy {

namespace {

class CurrentUserRegistry : public ValueSource {
public:
    RegistryValues readValues(const std::string &path) const override
    {
        return platform::readCurrentUserKey(path).value_or(RegistryValues());
    }
};

} // namespace

const ValueSource &currentUserRegistry()
{
    static const CurrentUserRegistry registry;
    return registry;
}

} // namespace winproxy
