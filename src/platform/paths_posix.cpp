/*
 * Takes native paths to be UTF-8 already and passes their bytes through; only localPath changes
 * the text.
 */
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace platform {

fs::path fromUtf8(const std::string &utf8)
{
    return fs::path(utf8);
}

std::string toUtf8(const fs::path &path)
{
    return path.native();
}

fs::path localPath(const std::string &utf8)
{
    const fs::path p = fs::absolute(fs::path(utf8)).lexically_normal();
    // A trailing slash leaves no filename: "/a/b/" becomes "/a/b", while "/" stays.
    return p.has_filename() || !p.has_relative_path() ? p : p.parent_path();
}

std::string displayText(const fs::path &path)
{
    return path.native();
}

} // namespace platform
