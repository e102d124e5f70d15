#pragma once
// Read access to one key below the current user's registry root. Only
// Windows has a registry; elsewhere no key can be opened.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// A registry value with its type: text (REG_SZ, and REG_EXPAND_SZ as stored,
// its %variables% not expanded), a whole number (REG_DWORD, REG_QWORD) or
// the raw bytes of any other type.
using RegistryValue = std::variant<std::string, std::uint64_t, std::vector<std::uint8_t>>;

// Value names are matched in any letter case, as Windows does.
struct NameLess {
    bool operator()(const std::string &a, const std::string &b) const;
};
using RegistryValues = std::map<std::string, RegistryValue, NameLess>;

// Every value of the key `path` (UTF-8, "\" between its parts) below
// HKEY_CURRENT_USER; nothing when the key cannot be opened.
std::optional<RegistryValues> readCurrentUserKey(const std::string &path);

} // namespace platform
