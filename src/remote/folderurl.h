#pragma once
// Folder addresses as a server wants them: path pieces joined without a
// doubled "/", and the trailing "/" that a server's redirects ask for.
#include <mutex>
#include <set>
#include <string>

namespace remote {

// `folder` and `name` joined by one "/" ("/a/" or "/a" with "b" or "/b" give
// "/a/b").
std::string joinRemotePath(const std::string &folder, const std::string &name);
// `path` with every run of "/" written as one.
std::string singleSlashes(const std::string &path);

// Which servers answer a folder asked for without its trailing "/" with a
// redirect that only adds it (nginx, Apache and IIS do): their later folders
// are asked for with the "/" at once, which saves a request for each.
// Safe to use from several threads.
class FolderSlash {
public:
    // The URL to ask for the folder at `url`.
    std::string folderUrl(const std::string &url) const;
    // Notes where the request of `askedUrl` ended (its last redirect's target).
    void learn(const std::string &askedUrl, const std::string &finalUrl);

private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_servers;  // "scheme://host:port", lower case
};

} // namespace remote
