/*
 * Keeps one small key=value text file per fetched copy, in a folder beside the copies, and picks
 * free names for further copies. Reading and writing derive the record's path from the copy's path
 * alone, so nothing is held in memory between calls. A record that is too long, or lacks its URL
 * or byte count, reads as if there were none. Writing goes through a temporary file and a rename,
 * so a failed write leaves the earlier record in place.
 */
#include "remote/copyrecord.h"

#include "platform/names.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "remote/localname.h"
#include "text/textutil.h"
#include "remote/tmpfilename.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace remote {

namespace {

// A record is a few lines; anything longer is no record of ours.
constexpr std::streamsize MAX_RECORD_BYTES = 64 * 1024;

fs::path recordFolderOf(const fs::path &copy)
{
    return platform::inFolder(copy.parent_path(), RECORD_FOLDER);
}

// The record of "a/b.zip" is "a/.kestrune-fetched/b.zip".
fs::path recordOf(const fs::path &copy)
{
    return platform::inFolder(recordFolderOf(copy), platform::toUtf8(copy.filename()));
}

// A line break inside a value would end it early, and the rest could be read as another key.
std::string oneLine(std::string text)
{
    for (char &c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

std::optional<std::uint64_t> number(const std::string &text)
{
    // std::stoull alone would accept a sign, leading blanks and trailing text. The largest 64-bit
    // value has 20 digits; a larger number of 20 digits makes it throw, which also gives nothing.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    try {
        return std::stoull(text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

bool isRecordFolderName(const std::string &name)
{
    // Holds only while RECORD_FOLDER itself is in lower case.
    return lower(name) == RECORD_FOLDER;
}

std::optional<CopyRecord> readCopyRecord(const fs::path &copy)
{
    std::ifstream in(recordOf(copy), std::ios::binary);
    if (!in)
        return std::nullopt;
    // One byte more than allowed: a count of 65537 shows a file that is too long, while 65536
    // still passes.
    std::string text(std::size_t(MAX_RECORD_BYTES) + 1, '\0');
    in.read(text.data(), MAX_RECORD_BYTES + 1);
    if (in.gcount() > MAX_RECORD_BYTES)
        return std::nullopt;
    text.resize(std::size_t(in.gcount()));
    CopyRecord record;
    std::optional<std::uint64_t> bytes;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Split at the first "=", so a URL may hold others in its query.
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "url")
            record.url = value;
        else if (key == "date")
            record.fetched.date = value;
        else if (key == "size")
            record.fetched.size = value;
        else if (key == "bytes")
            bytes = number(value);
        else if (key == "extraction")
            record.extraction = value;
    }
    // A malformed byte count rejects the whole record; a missing date, size or extraction does
    // not.
    if (record.url.empty() || !bytes)
        return std::nullopt;
    record.fetched.bytes = *bytes;
    return record;
}

void writeCopyRecord(const fs::path &copy, const CopyRecord &record)
{
    const fs::path folder = recordFolderOf(copy);
    if (!platform::pathExists(folder))
        platform::createFolder(folder);
    // The records are Kestrune's own, not the user's files (Windows); a
    // folder of an earlier version is hidden here as well. The files inside
    // stay as they are: a hidden file could not be replaced the usual way.
    platform::markHidden(folder);
    const fs::path target = recordOf(copy);
    const fs::path tmp = platform::inFolder(folder, tmpfilename("record"));
    const auto discard = [&tmp] {
        try {
            platform::removePath(tmp);
        } catch (const fs::filesystem_error &) {
            // The failure that got here is the one to report.
        }
    };
    // Cleared so that an older error is not reported as the cause.
    errno = 0;
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << "url=" << oneLine(record.url) << "\n"
        << "date=" << oneLine(record.fetched.date) << "\n"
        << "size=" << oneLine(record.fetched.size) << "\n"
        << "bytes=" << record.fetched.bytes << "\n";
    if (!record.extraction.empty())
        out << "extraction=" << oneLine(record.extraction) << "\n";
    // Closing flushes the buffer, so the check after it also catches a write that fails only now.
    out.close();
    if (!out) {
        const std::error_code cause(errno ? errno : EIO, std::generic_category());
        discard();
        throw fs::filesystem_error("Can not write the record of a copy", target, cause);
    }
    try {
        platform::renameReplacing(tmp, target);
    } catch (const fs::filesystem_error &) {
        // discard() handles its own exception, so the rename's error is still the one raised.
        discard();
        throw;
    }
}

void removeCopyRecord(const fs::path &copy)
{
    try {
        platform::removePath(recordOf(copy));
    } catch (const fs::filesystem_error &) {
        // A record left over names a copy that is gone: it counts for nothing.
    }
}

std::optional<std::string> freeNumberedName(const std::string &folder, const std::string &name)
{
    for (int n = 2; n <= MAX_COPIES; ++n) {
        const std::string candidate = numberedName(name, n);
        if (isRecordFolderName(candidate))
            continue;
        if (platform::nameProblem(candidate))
            continue;  // too long with its number
        const fs::path path = platform::inFolder(platform::localPath(folder), candidate);
        // A record whose copy is gone still keeps its name taken.
        if (!platform::fileInfo(path) && !readCopyRecord(path))
            return candidate;
    }
    return std::nullopt;
}

} // namespace remote
