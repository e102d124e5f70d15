/*
 * Formats the failures of a mirror run, either as one line each or as a whole report, and writes
 * that report to a file. Long paths and causes are shortened on the way, and the report stops
 * growing at a size limit. The file is written under a temporary name first and renamed once
 * complete.
 */
#include "mirror/failurereport.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "remote/localtime.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The longest path or cause a report line shows, and the longest report:
// a run at the bound of the tree, every file failed, stays readable.
constexpr std::size_t MAX_FIELD_BYTES = 2048;
constexpr std::size_t MAX_REPORT_BYTES = 16 * 1024 * 1024;

// `text`, or its beginning and end around the count of what was left out.
std::string bounded(const std::string &text)
{
    // A text of exactly the limit is still shown whole. One of 3000 ASCII bytes keeps its first
    // 1024 and its last 512, with "[... 1464 bytes ...]" between them.
    if (text.size() <= MAX_FIELD_BYTES)
        return text;
    // Steps back over UTF-8 continuation bytes (top bits 10), so that a cut never splits a
    // well-formed character. The beginning may thus lose a few bytes and the end gain a few.
    const auto boundary = [&](std::size_t at) {
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            --at;
        return at;
    };
    const std::size_t head = boundary(MAX_FIELD_BYTES / 2), tail = boundary(text.size() - MAX_FIELD_BYTES / 4);
    return text.substr(0, head) + " [... " + std::to_string(tail - head) + " bytes ...] " + text.substr(tail);
}

} // namespace

std::string failureLine(const MirrorFailure &f)
{
    // A failure without a path below the mirrored folder is named by its remote path instead, so
    // the line still says what failed.
    const std::string &path = f.relativePath.empty() ? f.remotePath : f.relativePath;
    return std::string(f.kind == MirrorFailure::Kind::Folder ? "folder " : "file   ") + bounded(path) + ": "
        + bounded(f.cause);
}

std::string failureReport(const std::string &source, const std::string &destination,
                          const std::vector<MirrorFailure> &failures, std::size_t unlisted)
{
    int folders = 0;
    // The comparison adds 0 or 1; whatever is not a folder is counted as a file below.
    for (const auto &f : failures)
        folders += f.kind == MirrorFailure::Kind::Folder;
    std::string text = "Kestrune mirror: what could not be put in place\n";
    text += "From: " + source + "\n";
    text += "To:   " + destination + "\n";
    text += "When: " + remote::localTimeText("%Y-%m-%d %H:%M:%S") + "\n";
    text += std::to_string(failures.size() - size_t(folders)) + " files and " + std::to_string(folders)
        + " folders failed" + (unlisted ? ", and " + std::to_string(unlisted) + " more not kept in the list" : "")
        + "\n\n";
    for (std::size_t i = 0; i < failures.size(); ++i) {
        // Checked before each entry, so the report can pass the limit by one entry, whose three
        // fields are themselves bounded. Entry `i` is not written yet, which is why it belongs to
        // the number left out.
        if (text.size() > MAX_REPORT_BYTES) {
            text += "... and " + std::to_string(failures.size() - i) + " more, not listed: the report stops at "
                + std::to_string(MAX_REPORT_BYTES / (1024 * 1024)) + " MiB\n";
            break;
        }
        const MirrorFailure &f = failures[i];
        text += std::string(f.kind == MirrorFailure::Kind::Folder ? "folder " : "file   ") + bounded(f.remotePath) + "\n";
        text += "  to:    " + bounded(f.localPath) + "\n";
        text += "  cause: " + bounded(f.cause) + "\n";
    }
    return text;
}

std::string writeFailureReport(const std::string &folder, const std::string &source,
                               const std::string &destination, const std::vector<MirrorFailure> &failures,
                               std::size_t unlisted)
{
    const fs::path dir = platform::localPath(folder);
    platform::createFolders(dir);
    // The process id keeps apart the reports of two processes that write in the same second.
    const fs::path file = dir
        / platform::fromUtf8("mirror-" + remote::localTimeText("%Y%m%d-%H%M%S") + "-"
                             + std::to_string(platform::processId()) + ".txt");
    // Lies in the same folder as the final file, so the rename stays within one file system and
    // the final name does not show a half-written report.
    const fs::path tmp = fs::path(file).concat(".part");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << failureReport(source, destination, failures, unlisted);
        // Closing writes out what is still buffered, so a full disk may show only now; the stream
        // is therefore tested after the close, and before the rename.
        out.close();
        if (!out)
            throw fs::filesystem_error("Can not write the failure report", tmp,
                                       std::make_error_code(std::errc::io_error));
    }
    platform::renameReplacing(tmp, file);
    return platform::displayText(file);
}
