#pragma once
// Authentication with a proxy: which methods libcurl may answer a proxy
// with here, what a refusing proxy offered, and the words of its refusal.
#include "net/headers.h"

#include <optional>
#include <string>

namespace remote {

// The methods this build can answer a proxy with, strongest first, and the
// logon it uses when the proxy address holds no password, as the one line
// printed at start.
std::string proxyAuthenticationLine();

// The authentication methods that the Proxy-Authenticate fields of a
// response name, in order, each once: "Negotiate, NTLM".
std::string offeredMethods(const Headers &headers);

// "The proxy {host:port} asks for authentication ({methods}) and did not
// accept this user: {url}". Without a user in the address, the logon was
// refused, or (Basic, Digest) could not answer: the text says that the
// address needs a user and password.
std::string proxyRefusalText(const std::string &hostPort, const Headers &headers, const std::string &url,
                             bool userGiven = true);

namespace proxyauth {

// How a request answers a proxy that asks for authentication.
struct Plan {
    bool useRemembered = true;  // the method the proxy accepted last, at once
    bool withoutNegotiate = false;
};

// What libcurl is told for one request through a proxy.
struct Choice {
    unsigned long methods = 0;  // CURLOPT_PROXYAUTH; 0: none
    bool logon = false;         // an empty user and password: the logon answers
    bool rememberedUsed = false;
    bool negotiateOnlyByTicket = false;
};

// The choice for a request through `proxy` ("host:port"). With a user name
// in the address, every method libcurl has; without, those that use the
// logon (Negotiate; NTLM too through SSPI).
Choice choose(const std::string &proxy, bool withCredentials, const Plan &plan);
// The plan to try after a refusal with the methods `offered`, if any.
std::optional<Plan> nextPlan(const Plan &tried, const Choice &choice, const Headers &offered);
// After a request through `proxy` that libcurl completed: the method it
// chose among those `offered` (CURLINFO_PROXYAUTH_AVAIL) answers the next
// request at once; a refusal forgets it.
void learn(const std::string &proxy, const Choice &choice, unsigned long offered, bool refused);

// Whether libcurl's Negotiate takes only the logon's Kerberos ticket and
// never a password from the address (GSS-API, not SSPI).
bool negotiateIgnoresPassword();

} // namespace proxyauth

} // namespace remote
