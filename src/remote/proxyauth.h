#pragma once
// Authentication with a proxy: which methods libcurl may answer a proxy
// with here, what a refusing proxy offered, and the words of its refusal.
#include "remote/http.h"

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
// accept this user: {url}"
std::string proxyRefusalText(const std::string &hostPort, const Headers &headers, const std::string &url);

namespace proxyauth {

// libcurl's method bits (CURLAUTH_*) to offer a proxy: every method it has
// when the address gives a user name, else those that use the logon.
unsigned long methodsFor(bool withCredentials);
// The one method that libcurl's GSS-API Negotiate can not combine with a
// password from the address: it uses the logon's ticket only.
bool negotiateIgnoresPassword();
// The method bits that the Proxy-Authenticate fields name.
unsigned long offeredBits(const Headers &headers);
// The one of `bits` that libcurl would pick: Negotiate, Digest, NTLM, Basic.
unsigned long strongest(unsigned long bits);

// The method that a proxy ("host:port") accepted last, or 0. A request that
// answers with it at once saves the round trip in which libcurl would learn
// what the proxy offers.
unsigned long remembered(const std::string &proxy);
void remember(const std::string &proxy, unsigned long method);
void forget(const std::string &proxy);

} // namespace proxyauth

} // namespace remote
