#pragma once
// The values of one key below the current user's registry root, behind a
// seam that tests fill from memory. Only Windows has a registry; elsewhere
// every key has no values.
#include "platform/registry.h"

#include <string>
#include <utility>

namespace winproxy {

using platform::NameLess;
using platform::RegistryValue;
using platform::RegistryValues;

class ValueSource {
public:
    virtual ~ValueSource() = default;
    // Every value of the key `path`; none when the key cannot be opened.
    virtual RegistryValues readValues(const std::string &path) const = 0;
};

// The same values for every key, for callers that bring their own.
class MemoryValueSource : public ValueSource {
public:
    explicit MemoryValueSource(RegistryValues values) : m_values(std::move(values)) {}
    RegistryValues readValues(const std::string &) const override { return m_values; }

private:
    RegistryValues m_values;
};

// HKEY_CURRENT_USER on Windows; a registry without values elsewhere.
const ValueSource &currentUserRegistry();

} // namespace winproxy
