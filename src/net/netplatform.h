#pragma once
// What the HTTP layer does differently on Windows.
#ifndef _WIN32
#include <cerrno>
#endif

namespace remote {

#ifdef _WIN32
// The socket error of a refused connection (WSAECONNREFUSED).
inline constexpr long CONNECTION_REFUSED = 10061;
// Windows keeps the certificates it trusts, company authorities included,
// in its own store.
inline constexpr bool SYSTEM_CERTIFICATE_STORE = true;
// Between the folders of a list such as SSL_CERT_DIR.
inline constexpr char PATH_LIST_SEPARATOR = ';';
#else
inline constexpr long CONNECTION_REFUSED = ECONNREFUSED;
inline constexpr bool SYSTEM_CERTIFICATE_STORE = false;
inline constexpr char PATH_LIST_SEPARATOR = ':';
#endif

} // namespace remote
