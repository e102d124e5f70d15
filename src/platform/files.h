#pragma once
// File and folder operations on the paths of paths.h. On Windows they call
// the wide Win32 functions directly: with a "\\?\" path the C runtime's stat
// and folder listing, which std::filesystem uses under mingw, fail or list
// the wrong folder. Failures raise std::filesystem::filesystem_error naming
// the operation (in std::filesystem's own words, which callers show as
// before), the path and the system's cause.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What is at a path. Times are seconds since the epoch, UTC.
struct FileInfo {
    // The path is a symbolic link (on Windows any reparse point, such as a
    // junction). The other fields describe where it leads; on Windows, where
    // links are rare, they are the link's own, and a folder link is a folder.
    bool isLink = false;
    bool isFolder = false;
    std::uint64_t size = 0;  // 0 for folders
    std::int64_t accessTime = 0;
    std::int64_t modificationTime = 0;
};

// Nothing when there is nothing at `path` (or its folder is missing).
std::optional<FileInfo> fileInfo(const std::filesystem::path &path);
bool pathExists(const std::filesystem::path &path);
// The name (UTF-8) under which the folder holds the entry that `path`
// reaches, or nothing when there is none. On Windows this is the entry's
// own long name even where `path` ends in its 8.3 short name or in another
// letter case; elsewhere the last part of `path`.
std::optional<std::string> storedName(const std::filesystem::path &path);
bool isFolder(const std::filesystem::path &path);
// The size of the file at `path`; raises when there is none.
std::uint64_t fileSize(const std::filesystem::path &path);

// Creates one folder level; false when the folder is there already. A
// missing parent or a file of that name raises.
bool createFolder(const std::filesystem::path &path);
// Creates the folder and every missing folder above it; false when it was
// there already.
bool createFolders(const std::filesystem::path &path);
// Moves `from` to `to`, replacing a file that is there, in one step.
void renameReplacing(const std::filesystem::path &from, const std::filesystem::path &to);
// The same, unless the system keeps what is at `to` where it is (or, for a
// folder being moved, what is inside `from`): then false, and both stay as
// they were. On Windows a file that a program holds open without sharing it
// for deletion (as word processors hold their documents), or a read-only
// one, can not be replaced, nor can a folder that holds such a file be
// moved; on every system a folder at `to` stays. Other failures raise.
bool renameUnlessHeld(const std::filesystem::path &from, const std::filesystem::path &to);
// Removes a file or an empty folder; false when nothing was there.
bool removePath(const std::filesystem::path &path);

// Sets the access and modification times of a file or folder to
// `utcSeconds` since the epoch, whatever the local zone.
void setFileTimes(const std::filesystem::path &path, std::int64_t utcSeconds);

// Gives the file or folder at `path` the hidden attribute on Windows, where
// Explorer then leaves it out of its listing unless asked; elsewhere a
// leading dot already hides it and nothing is done. False when the
// attribute could not be set (nothing there, no right to): hiding is a
// courtesy, so callers go on without it.
bool markHidden(const std::filesystem::path &path);

// The names (UTF-8) in a folder, without "." and "..", in the order in which
// the file system lists them.
std::vector<std::string> folderEntries(const std::filesystem::path &path);

} // namespace platform
