#include "remote/folderurl.h"

#include "text/ascii.h"

#include <algorithm>

namespace remote {

namespace {

// "scheme://host:port" of a URL, in lower case, and where its path begins.
std::string serverOf(const std::string &url, std::size_t *pathStart = nullptr)
{
    const auto scheme = url.find("://");
    const std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = std::min(url.find_first_of("/?#", hostStart), url.size());
    if (pathStart)
        *pathStart = end;
    return text::asciiLower(url.substr(0, end));
}

} // namespace

std::string joinRemotePath(const std::string &folder, const std::string &name)
{
    std::size_t end = folder.size();
    while (end > 0 && folder[end - 1] == '/')
        --end;
    std::size_t start = 0;
    while (start < name.size() && name[start] == '/')
        ++start;
    return folder.substr(0, end) + "/" + name.substr(start);
}

std::string singleSlashes(const std::string &path)
{
    std::string out;
    out.reserve(path.size());
    for (const char c : path)
        if (c != '/' || out.empty() || out.back() != '/')
            out += c;
    return out;
}

std::string FolderSlash::folderUrl(const std::string &url) const
{
    std::size_t pathStart = 0;
    const std::string server = serverOf(url, &pathStart);
    if (url.empty() || url.back() == '/' || url.find_first_of("?#", pathStart) != std::string::npos)
        return url;
    std::lock_guard<std::mutex> g(m_mutex);
    return m_servers.count(server) ? url + "/" : url;
}

void FolderSlash::learn(const std::string &askedUrl, const std::string &finalUrl)
{
    if (finalUrl.size() != askedUrl.size() + 1 || finalUrl.back() != '/')
        return;
    std::size_t askedPath = 0;
    std::size_t finalPath = 0;
    const std::string server = serverOf(askedUrl, &askedPath);
    if (serverOf(finalUrl, &finalPath) != server
        || finalUrl.substr(finalPath, finalUrl.size() - 1 - finalPath) != askedUrl.substr(askedPath))
        return;
    std::lock_guard<std::mutex> g(m_mutex);
    m_servers.insert(server);
}

} // namespace remote
