#pragma once
// The explorer's address field: is a text an address, and its split into
// base URL and path.
#include <optional>
#include <string>

namespace urlcheck {

// What a path may hold: word characters of any script and the marks that a
// browser leaves unencoded in a path. Folder names of the archive hold
// blanks, "+", "(", "&" and the like; a typed or pasted path may hold them
// as they are, and the address field shows all but the blank so (see
// addressPath).
inline const std::string PATH_CHARS = R"([\w\-./?%&= !$'()*+,;:@~])";

inline const std::string URL_PATTERN = R"(^(https?://)?(([a-zA-Z0-9-]+\.)+[a-zA-Z]{2,6}|(\d{1,3}\.){3}\d{1,3})(:\d+)?(/)"
                                       + PATH_CHARS + R"(*)?$)";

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

// A path as pasted from a browser, "%xx" escapes decoded once ("%2520"
// gives "%20"). A "%" not followed by two hexadecimal digits stays as it
// is; a text whose escapes do not decode to UTF-8 is returned unchanged.
std::string decodePath(const std::string &path);

// A remote path (UTF-8, not encoded) as the address field shows it, as a
// browser does: readable, but with "%", "#", "?", blanks, control characters
// and whatever else PATH_CHARS leaves out percent-encoded, so that the text works in a browser and
// decodePath of it gives `path` back.
std::string addressPath(const std::string &path);

// The last part of a path that does not end with "/" (a link to a file
// names it), or none.
std::optional<std::string> lastName(const std::string &path);

// Whether a name ends like a document's: a "." and an extension that begins
// with a letter ("R1-2401234.zip", "notes.txt"; not "36.331" or "Rel-18").
bool hasDocumentExtension(const std::string &name);

} // namespace urlcheck
