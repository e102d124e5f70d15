#pragma once
// What the test proxy checks credentials with: Digest responses, NTLM
// messages (v1 and v2) and Kerberos tokens, each against one known user.
#include <map>
#include <string>

namespace testsupport::credentials {

std::string base64(const std::string &bytes);
std::string unbase64(const std::string &text);  // empty when it is no base64
std::string randomBytes(std::size_t n);
std::string hex(const std::string &bytes);

// The parameters of a challenge or an answer ("key=value, key="quoted"")
// with lower-case keys.
std::map<std::string, std::string> authParams(const std::string &text);

// Whether a Digest answer (its parameters) proves `password` for a request
// with `method`; the nonce is the caller's to check.
bool digestMatches(const std::string &method, std::map<std::string, std::string> fields, const std::string &realm,
                   const std::string &user, const std::string &password);

// The type of an NTLM message (1 negotiate, 2 challenge, 3 authenticate), 0
// for none.
unsigned ntlmMessageType(const std::string &message);
// The challenge message for `nonce` (8 bytes), with the target information
// that lets a client answer with NTLMv2.
std::string ntlmChallenge(const std::string &nonce);
// Whether an authenticate message proves `user` with `password` for `nonce`.
bool ntlmMatches(const std::string &message, const std::string &nonce, const std::string &user,
                 const std::string &password);

// Whether this build can check Kerberos tokens (the GSS-API headers were there).
bool canCheckKerberos();
// The client principal that a Negotiate token proves with the service keys
// of `keytab` ("alice@REALM"), or empty.
std::string kerberosPrincipal(const std::string &token, const std::string &keytab);

} // namespace testsupport::credentials
