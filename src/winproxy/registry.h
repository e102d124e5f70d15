#pragma once
// Read access to the values of one key below the current user's registry
// root. Only Windows has a registry; elsewhere every key has no values.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace winproxy {

// A registry value with its type: text (string values), a whole number
// (DWORD and QWORD values) or the raw bytes of any other type.
using RegistryValue = std::variant<std::string, std::uint64_t, std::vector<std::uint8_t>>;

// Registry value names are matched in any letter case, as Windows does.
struct NameLess {
    bool operator()(const std::string &a, const std::string &b) const;
};
using RegistryValues = std::map<std::string, RegistryValue, NameLess>;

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
