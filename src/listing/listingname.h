#pragma once
// The name that a row of a listing gives to its entry.
#include <string>

namespace remote {

// The last segment of a link's path, percent-decoded: "%20a/" and
// "https://host/ftp/%20a/?C=N#top" both give " a". White space around the
// link and line breaks in it are dropped, as browsers drop them.
std::string linkedName(const std::string &href);

// The entry's name, from the text of its name cell (its white space at both
// ends removed) and the link in that cell. A name that begins or ends with
// blanks loses them with the trimming, but its link keeps them: when the
// linked name is the cell text with white space around it, that is the name.
// Otherwise the cell text is.
std::string listedName(const std::string &cellText, const std::string &href);

} // namespace remote
