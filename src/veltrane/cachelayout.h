#pragma once
// Where the explorer's cache keeps the copy of a remote file: laid out by
// the file's remote location, so that two remote files never share a copy.
#include <stdexcept>
#include <string>

namespace cachelayout {

// A remote folder that can not be a local one.
class UnusablePath : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The local folder name of the server of `baseurl`
// ("scheme://host[:port][/path]"), at the cache's top and for the mirror of
// a server's top folder: its host in lower case, with "_" and the port after
// it when the address names one ("www.3gpp.org", "127.0.0.1_8080"); any
// character other than a letter, a digit, "-" or "." becomes "_".
std::string serverFolder(const std::string &baseurl);

// The folder, below `cache` (which ends with a separator), of the copy of
// the remote file at `rfullpath` below `baseurl`, ending with "/": the
// server's folder, then each folder of the base URL's path and of
// `rfullpath`, empty ones skipped; for instance
// cache + "www.3gpp.org/ftp/tsg_sa/WG2_Arch/TSGS2_160_Xiamen/Report/".
// Each folder name is held to the mirror's name rule (remote::usableName),
// and none may be the copies' records folder; else UnusablePath says which.
std::string copyFolder(const std::string &cache, const std::string &baseurl, const std::string &rfullpath);

} // namespace cachelayout
