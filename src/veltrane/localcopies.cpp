/*
 * Searches the download folder, then mirrors below it, then the cache, and returns the first copy
 * of a remote entry that is there. find runs the steps; recordedCopy knows a file by the address
 * in its record, while mirrors are matched by folder and entry name alone. An exception on the way
 * counts as no copy.
 */
#include "veltrane/localcopies.h"

#include "platform/files.h"
#include "platform/names.h"
#include "platform/paths.h"
#include "remote/copyrecord.h"
#include "remote/localname.h"
#include "text/urlencode.h"
#include "veltrane/cachelayout.h"

namespace localcopies {

namespace {

std::optional<platform::FileInfo> infoOf(const std::string &folder, const std::string &name)
{
    // The name is checked before it becomes part of a path; a refused one counts as not there.
    if (folder.empty() || !remote::usableName(name))
        return std::nullopt;
    return platform::fileInfo(platform::inFolder(platform::localPath(folder), name));
}

std::string joined(const std::string &folder, const std::string &name)
{
    return platform::toUtf8(platform::inFolder(platform::localPath(folder), name));
}

// A copy of the file at `fileurl` in `folder` that the explorer fetched:
// its name, or a numbered one, with a record of that address. The names
// are looked at up to the first with neither a file nor a record, as the
// download chooses them.
std::optional<std::string> recordedCopy(const std::string &folder, const std::string &name,
                                        const std::string &fileurl)
{
    if (folder.empty())
        return std::nullopt;
    for (int n = 1; n <= remote::MAX_COPIES; ++n) {
        const std::string candidate = remote::numberedName(name, n);
        // A number whose name can not be used is passed over, not taken as the end of the series.
        if (remote::isRecordFolderName(candidate) || platform::nameProblem(candidate))
            continue;
        const auto path = platform::inFolder(platform::localPath(folder), candidate);
        const auto info = platform::fileInfo(path);
        const auto record = remote::readCopyRecord(path);
        if (info && !info->isFolder && record && record->url == fileurl)
            return platform::toUtf8(path);
        // A file or a record alone keeps the search going: if number 1 has lost its file but kept
        // its record, number 2 is still looked at.
        if (!info && !record)
            break;
    }
    return std::nullopt;
}

std::string lastFolderOf(const std::string &path)
{
    std::string p = path;
    while (!p.empty() && p.back() == '/')
        p.pop_back();
    // "/ftp/Docs/" gives "Docs". With no slash left, npos + 1 is 0 and the whole text is kept.
    return p.substr(p.rfind('/') + 1);
}

} // namespace

std::optional<std::string> find(const Where &where, const std::string &base, const std::string &folderPath,
                                const std::string &name, bool isFolder)
{
    std::string folder = folderPath;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    const std::string rpath = folder + name;
    try {
        if (!isFolder) {
            if (auto copy = recordedCopy(where.downloadFolder, name, base + remote::percent_encode(rpath)))
                return copy;
        }
        const std::string mirrored = lastFolderOf(folder);
        if (const auto info = infoOf(where.downloadFolder, mirrored); info && info->isFolder) {
            const std::string mirror = joined(where.downloadFolder, mirrored) + "/";
            // The kind must agree too: a local file "Docs" does not answer for a remote folder
            // "Docs".
            if (const auto entry = infoOf(mirror, name); entry && entry->isFolder == isFolder)
                return joined(mirror, name);
        }
        if (isFolder) {
            if (const auto info = infoOf(where.downloadFolder, name); info && info->isFolder)
                return joined(where.downloadFolder, name);
            return std::nullopt;
        }
        if (where.cache.empty())
            return std::nullopt;
        // copyFolder throws for a remote folder that can not be a local one; the catch below turns
        // that into no copy.
        const std::string cached = cachelayout::copyFolder(where.cache, base, rpath);
        return recordedCopy(cached, name, base + remote::percent_encode(rpath));
    } catch (const std::exception &) {
        // A name that can not be a local one has no copy.
        return std::nullopt;
    }
}

} // namespace localcopies
