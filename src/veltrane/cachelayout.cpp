/*
 * Works out, from a server address and a remote file's path, the local folder for its cached copy.
 * Both public functions take the address apart with split; copyFolder starts from serverFolder's
 * result and appends the remote folders one by one, each checked first. The work is on strings
 * alone, and a refused folder name ends it with UnusablePath.
 */
#include "veltrane/cachelayout.h"

#include "remote/copyrecord.h"
#include "remote/localname.h"
#include "text/textutil.h"
#include "text/ascii.h"


namespace cachelayout {

namespace {

struct BaseParts {
    std::string authority;
    std::string path;
};

BaseParts split(const std::string &baseurl)
{
    const auto scheme = baseurl.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const auto slash = baseurl.find('/', start);
    BaseParts parts;
    parts.authority = baseurl.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (slash != std::string::npos)
        parts.path = baseurl.substr(slash);
    // A user name or password in the address is no part of the server's name.
    const auto at = parts.authority.rfind('@');
    if (at != std::string::npos)
        parts.authority.erase(0, at + 1);
    return parts;
}

} // namespace

std::string serverFolder(const std::string &baseurl)
{
    std::string name = remote::lower(split(baseurl).authority);
    for (char &c : name)
        if (!text::isAsciiAlnum(c) && c != '-' && c != '.')
            c = '_';
    return name.empty() ? "_" : name;
}

std::string copyFolder(const std::string &cache, const std::string &baseurl, const std::string &rfullpath)
{
    std::string folder = cache + serverFolder(baseurl) + "/";
    // With base path "/ftp" and file "/a/b.doc" this is "/ftp/a/". A file path without "/" has no
    // folder: npos + 1 wraps to 0, and substr gives nothing.
    const std::string remoteFolder = split(baseurl).path + rfullpath.substr(0, rfullpath.rfind('/') + 1);
    std::size_t from = 0;
    while (from < remoteFolder.size()) {
        const auto slash = remoteFolder.find('/', from);
        const std::string part =
            remoteFolder.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        from = slash == std::string::npos ? remoteFolder.size() : slash + 1;
        if (part.empty())
            continue;
        if (!remote::usableName(part) || remote::isRecordFolderName(part))
            throw UnusablePath("the remote folder \"" + part + "\" of " + rfullpath
                               + " can not be a folder of the cache");
        folder += part + "/";
    }
    return folder;
}

} // namespace cachelayout
