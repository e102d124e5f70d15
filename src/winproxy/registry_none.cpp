/*
 * Gives an empty set for every key, so any setting looked up in it counts as not set.
 */
#include "winproxy/registry.h"

namespace winproxy {

namespace {

class NoRegistry : public ValueSource {
public:
    RegistryValues readValues(const std::string &) const override { return {}; }
};

} // namespace

const ValueSource &currentUserRegistry()
{
    static const NoRegistry none;
    return none;
}

} // namespace winproxy
