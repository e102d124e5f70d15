#pragma once
// The record that the explorer keeps of each copy it fetched, in its cache
// and in its download folder: which remote file the copy is, and what the
// listing showed of it then. It lies beside the copy, in the folder
// RECORD_FOLDER of the copy's folder, as a small text file of the copy's
// name ("url=...", "date=...", "size=...", "bytes=...", "extraction=...",
// one a line).
#include "remote/fetchedcopy.h"

#include <filesystem>
#include <optional>
#include <string>

namespace remote {

struct CopyRecord {
    // The request URL of the remote file.
    std::string url;
    FetchedCopy fetched;
    // An archive's: the name of the folder beside it that holds its
    // complete extraction; empty until there is one for this copy.
    std::string extraction;
};

inline constexpr const char *RECORD_FOLDER = ".kestrune-fetched";

// Whether a name in a folder of copies would be the records' folder (any
// letter case: on Windows and macOS the case alone does not tell two apart).
bool isRecordFolderName(const std::string &name);

// The record of the copy at `copy` (a local path), or nothing when there is
// none or it can not be read.
std::optional<CopyRecord> readCopyRecord(const std::filesystem::path &copy);
// Writes it under a temporary name and puts it in place; a line break in a
// text is kept as a blank (such a text then matches no listing). Raises
// std::filesystem::filesystem_error.
void writeCopyRecord(const std::filesystem::path &copy, const CopyRecord &record);
// Removes the record of `copy`, if any; errors are ignored.
void removeCopyRecord(const std::filesystem::path &copy);

// How many numbered names (numberedName) the copies of one name may take
// in a folder.
inline constexpr int MAX_COPIES = 100;

// The first numbered name from "name (2)" on that neither a file nor a
// record takes in `folder` (a folder's text ending with a separator), for a
// copy that can not go where it should; nothing when all are taken.
std::optional<std::string> freeNumberedName(const std::string &folder, const std::string &name);

} // namespace remote
