#include "platform/files.h"
#include "platform/wide_win.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// FILETIME counts 100-nanosecond ticks from 1601-01-01 UTC.
constexpr std::int64_t TICKS_PER_SECOND = 10000000;
// The seconds from 1601-01-01 to 1970-01-01: 134774 days of 86400 seconds.
constexpr std::int64_t EPOCH_OFFSET_SECONDS = 11644473600LL;

std::int64_t toEpochSeconds(const FILETIME &ft)
{
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. A total of 116444736015000000 ticks gives 11644473601 whole seconds, and so 1
    // after the offset.
    const std::int64_t ticks = std::int64_t((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    return ticks / TICKS_PER_SECOND - EPOCH_OFFSET_SECONDS;
}

// The inverse of toEpochSeconds for whole seconds. Times before 1601 have no valid result, as the
// tick count is unsigned.
FILETIME toFileTime(std::int64_t seconds)
{
    const std::uint64_t ticks = std::uint64_t((seconds + EPOCH_OFFSET_SECONDS) * TICKS_PER_SECOND);
    FILETIME ft;
    ft.dwLowDateTime = DWORD(ticks & 0xffffffffULL);
    ft.dwHighDateTime = DWORD(ticks >> 32);
    return ft;
}

// The errors with which Windows says that nothing is at a path.
bool notFound(DWORD error)
{
    // Access denied is not in this list, so a path that may not be looked at raises instead of
    // passing as absent.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<FileInfo> fileInfo(const fs::path &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // This call does not follow links, so a link whose target is gone is still reported as
    // present.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        if (notFound(error))
            return std::nullopt;
        win::fail("cannot get file status", path, error);
    }
    FileInfo info;
    info.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    info.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!info.isFolder)
        info.size = (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info.accessTime = toEpochSeconds(data.ftLastAccessTime);
    info.modificationTime = toEpochSeconds(data.ftLastWriteTime);
    return info;
}

std::optional<std::string> storedName(const fs::path &path)
{
    WIN32_FIND_DATAW found;
    const HANDLE h = FindFirstFileW(path.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FindClose(h);
    return win::narrow(found.cFileName, wcslen(found.cFileName));
}

bool createFolder(const fs::path &path)
{
    if (CreateDirectoryW(path.c_str(), nullptr))
        return true;
    const DWORD error = GetLastError();
    // Windows gives the same code when a file has that name, so only a folder may answer false.
    if (error == ERROR_ALREADY_EXISTS && isFolder(path))
        return false;
    win::fail("cannot create directory", path, error);
}

void renameReplacing(const fs::path &from, const fs::path &to)
{
    // Without MOVEFILE_COPY_ALLOWED a file move to another volume fails instead of becoming a copy
    // and a delete.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        throw fs::filesystem_error("cannot rename", win::shown(from), win::shown(to),
                                   std::error_code(int(GetLastError()), std::system_category()));
}

bool renameUnlessHeld(const fs::path &from, const fs::path &to)
{
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    const DWORD error = GetLastError();
    switch (error) {
    case ERROR_ACCESS_DENIED:       // read-only, a folder, or open without sharing deletion
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return false;
    default:
        throw fs::filesystem_error("cannot rename", win::shown(from), win::shown(to),
                                   std::error_code(int(error), std::system_category()));
    }
}

bool removePath(const fs::path &path)
{
    // Folders and files need different delete calls, so the kind is looked up first. For a folder
    // link, RemoveDirectoryW removes the link and leaves its target alone.
    const auto info = fileInfo(path);
    if (!info)
        return false;
    if (info->isFolder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str()))
        return true;
    const DWORD error = GetLastError();
    // Something else may have removed the path since the lookup; that too counts as nothing there.
    if (notFound(error))
        return false;
    win::fail("cannot remove", path, error);
}

bool markHidden(const fs::path &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (attributes & FILE_ATTRIBUTE_HIDDEN)
        return true;
    // FILE_ATTRIBUTE_NORMAL stands alone: with another attribute it is
    // refused.
    return SetFileAttributesW(path.c_str(), (attributes & ~DWORD(FILE_ATTRIBUTE_NORMAL)) | FILE_ATTRIBUTE_HIDDEN);
}

void setFileTimes(const fs::path &path, std::int64_t utcSeconds)
{
    // Folders open only with backup semantics.
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        win::fail("cannot set file time", path, GetLastError());
    const FILETIME ft = toFileTime(utcSeconds);
    // The null leaves the creation time as it is.
    const BOOL ok = SetFileTime(h, nullptr, &ft, &ft);
    // Saved before CloseHandle can replace it; it has a meaning only when ok is false.
    const DWORD error = GetLastError();
    CloseHandle(h);
    if (!ok)
        win::fail("cannot set file time", path, error);
}

std::vector<std::string> folderEntries(const fs::path &path)
{
    std::wstring pattern = path.native();
    // "C:\data" becomes "C:\data\*", and a separator that is there already is not doubled.
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    std::vector<std::string> names;
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)  // a folder without even "." and ".."
            return names;
        win::fail("cannot open directory", path, error);
    }
    // FindFirstFileExW has already delivered the first entry, so it is handled before
    // FindNextFileW is asked.
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(win::narrow(name));
    } while (FindNextFileW(h, &found));
    // The loop ends on failure as well as at the end of the list, and only this code tells which.
    const DWORD error = GetLastError();
    FindClose(h);
    if (error != ERROR_NO_MORE_FILES)
        win::fail("cannot open directory", path, error);
    return names;
}

} // namespace platform
