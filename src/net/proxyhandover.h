#pragma once
// The proxy that an explorer found, handed to each mirror process that it
// starts, so that the mirror does not look again (a PAC address that does
// not answer would hold it up as long). It travels in the child's
// environment, never on its command line: other users may read a process's
// command line, not its environment, and the address may hold a password.
#include <optional>
#include <string>

namespace remote {

inline constexpr const char *PROXY_HANDOVER_VARIABLE = "KESTRUNE_FOUND_PROXY";
// The variable's value when the explorer found no proxy.
inline constexpr const char *PROXY_HANDOVER_DIRECT = "DIRECT";

// The variable's value for what discovery found.
std::string proxyHandoverValue(const std::optional<std::string> &proxyaddr);

// What this process was handed: the address, or nothing inside for a
// direct connection; nothing at all when it was handed none. The variable
// is removed on the way, so that programs this process starts (a document's
// viewer) do not get the address.
std::optional<std::optional<std::string>> takeHandedProxy();

} // namespace remote
