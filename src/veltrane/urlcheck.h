#pragma once
// The explorer's address field: is a text an address, and its split into
// base URL and path.
#include <string>

namespace urlcheck {

inline const std::string URL_PATTERN =
    R"(^(https?://)?(([a-zA-Z0-9-]+\.)+[a-zA-Z]{2,6}|(\d{1,3}\.){3}\d{1,3})(:\d+)?(/[\w\-./?%&=]*)?$)";

// True when URL_PATTERN matches the whole text ("\w" and "\d" of any script).
bool check_url(const std::string &text);

struct UrlParts {
    std::string base; // scheme + "://" + authority
    std::string path; // empty, or beginning with "/" when there is an authority
};

// The generic URL split: scheme (lower case), authority after "//", path;
// query, fragment and parameters dropped. A text without a scheme is read as
// "http://" + text. "host:port/x" reads "host" as the scheme.
UrlParts urlparse(const std::string &text);

} // namespace urlcheck
