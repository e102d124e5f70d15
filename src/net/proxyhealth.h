#pragma once
// The proxies of a list that could not be reached lately. Requests go to the
// entries that work first, as browsers do, so that one proxy that is down
// costs one connect time-out rather than one for every request; shared by
// every thread of the process (the mirror's workers).
#include "net/proxyaddress.h"

#include <chrono>
#include <string>
#include <vector>

namespace remote {

// How long an entry that could not be reached is passed over.
constexpr std::chrono::minutes PROXY_DOWN_FOR{30};

// Remembers the entry as down from now. True when it was not down already.
bool markProxyDown(const ProxyEntry &entry);
// Forgets that the entry was down: it served a request.
void markProxyUp(const ProxyEntry &entry);
bool proxyIsDown(const ProxyEntry &entry);

// The route with the entries that are down moved behind the others, each
// group in its own order. They stay in it: when no other entry serves, one
// of them may have come back.
std::vector<ProxyEntry> workingFirst(std::vector<ProxyEntry> route);

// Forgets every entry that was down (a new start of the same process).
void forgetProxiesDown();

} // namespace remote
