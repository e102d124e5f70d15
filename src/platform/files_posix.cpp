#include "platform/files.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

[[noreturn]] void fail(const char *what, const fs::path &path, int error)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// unique_ptr calls this only for a non-null pointer, so a failed opendir never reaches closedir.
struct DirCloser {
    void operator()(DIR *d) const { closedir(d); }
};

} // namespace

std::optional<FileInfo> fileInfo(const fs::path &path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        // ENOTDIR means that a part above the last one is not a folder, as in "file.txt/x", so
        // nothing can be there either.
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        fail("cannot get file status", path, errno);
    }
    FileInfo info;
    info.isLink = S_ISLNK(st.st_mode);
    // lstat described the link itself; stat now overwrites st with what the link leads to.
    if (info.isLink && stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return info;  // a link that leads nowhere
        fail("cannot get file status", path, errno);
    }
    info.isFolder = S_ISDIR(st.st_mode);
    if (!info.isFolder)
        info.size = std::uint64_t(st.st_size);
    info.accessTime = std::int64_t(st.st_atime);
    info.modificationTime = std::int64_t(st.st_mtime);
    return info;
}

bool createFolder(const fs::path &path)
{
    if (mkdir(path.c_str(), 0777) == 0)
        return true;
    const int error = errno;
    // EEXIST is also reported for a file of that name, which has to raise. A link to a folder
    // passes as a folder.
    if (error == EEXIST && isFolder(path))
        return false;
    fail("cannot create directory", path, error);
}

void renameReplacing(const fs::path &from, const fs::path &to)
{
    if (std::rename(from.c_str(), to.c_str()) != 0)
        throw fs::filesystem_error("cannot rename", from, to, std::error_code(errno, std::generic_category()));
}

bool renameUnlessHeld(const fs::path &from, const fs::path &to)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    const int error = errno;
    switch (error) {
    case EISDIR:     // a file onto a folder
    case ENOTEMPTY:  // a folder onto a folder that holds files
    case EEXIST:
    case EBUSY:      // in use by the system (a mount point)
    case ETXTBSY:
    case EPERM:      // an immutable file, a sticky folder of another user
    case EACCES:     // a folder that its owner keeps as it is
        return false;
    default:
        throw fs::filesystem_error("cannot rename", from, to, std::error_code(error, std::generic_category()));
    }
}

bool removePath(const fs::path &path)
{
    if (std::remove(path.c_str()) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    fail("cannot remove", path, errno);
}

bool markHidden(const fs::path &path)
{
    try {
        return pathExists(path);
    } catch (const fs::filesystem_error &) {
        return false;
    }
}

void setFileTimes(const fs::path &path, std::int64_t utcSeconds)
{
    struct timespec times[2];
    // The first entry is the access time, the second the modification time.
    times[0].tv_sec = time_t(utcSeconds);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        fail("cannot set file time", path, errno);
}

std::vector<std::string> folderEntries(const fs::path &path)
{
    std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
    if (!dir)
        fail("cannot open directory", path, errno);
    std::vector<std::string> names;
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // therefore cleared before each call, as push_back may have changed it.
    errno = 0;
    while (const dirent *e = readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    if (errno != 0)
        fail("cannot open directory", path, errno);
    return names;
}

std::optional<std::string> storedName(const fs::path &path)
{
    // fileInfo raises only for what is there but can not be read.
    try {
        if (!fileInfo(path))
            return std::nullopt;
    } catch (const fs::filesystem_error &) {
    }
    return toUtf8(path.filename());
}

} // namespace platform
