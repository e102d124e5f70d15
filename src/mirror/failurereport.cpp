/*
 * Puts mirror failures into words, as single lines and as a full report file. writeFailureReport()
 * takes its text from failureReport(), writes it under a temporary name and renames it last, so
 * the final name does not appear before the content is written.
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


std::string failureLine(const MirrorFailure &f)
{
    // Falls back to the remote path when no relative one is known. "folder " and "file   " are
    // equally wide, so the paths line up.
    const std::string &path = f.relativePath.empty() ? f.remotePath : f.relativePath;
    return std::string(f.kind == MirrorFailure::Kind::Folder ? "folder " : "file   ") + path + ": " + f.cause;
}

std::string failureReport(const std::string &source, const std::string &destination,
                          const std::vector<MirrorFailure> &failures)
{
    int folders = 0;
    for (const auto &f : failures)
        folders += f.kind == MirrorFailure::Kind::Folder;
    std::string text = "Kestrune mirror: what could not be put in place\n";
    text += "From: " + source + "\n";
    text += "To:   " + destination + "\n";
    text += "When: " + remote::localTimeText("%Y-%m-%d %H:%M:%S") + "\n";
    // Files are whatever is not a folder: five failures with two folders read "3 files and 2
    // folders failed".
    text += std::to_string(failures.size() - size_t(folders)) + " files and " + std::to_string(folders)
        + " folders failed\n\n";
    for (const auto &f : failures) {
        text += std::string(f.kind == MirrorFailure::Kind::Folder ? "folder " : "file   ") + f.remotePath + "\n";
        text += "  to:    " + f.localPath + "\n";
        text += "  cause: " + f.cause + "\n";
    }
    return text;
}

std::string writeFailureReport(const std::string &folder, const std::string &source,
                               const std::string &destination, const std::vector<MirrorFailure> &failures)
{
    const fs::path dir = platform::localPath(folder);
    platform::createFolders(dir);
    // The process id keeps two processes that write within the same second from choosing the same
    // name.
    const fs::path file = dir
        / platform::fromUtf8("mirror-" + remote::localTimeText("%Y%m%d-%H%M%S") + "-"
                             + std::to_string(platform::processId()) + ".txt");
    // concat() changes the path it is called on, so it works on a copy. The temporary file lies in
    // the same folder, which keeps the rename within one file system.
    const fs::path tmp = fs::path(file).concat(".part");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << failureReport(source, destination, failures);
        // Closing explicitly writes out the buffer before the test, so a full disk shows up there;
        // the destructor would hide it. A failed open is caught by the same test.
        out.close();
        if (!out)
            throw fs::filesystem_error("Can not write the failure report", tmp,
                                       std::make_error_code(std::errc::io_error));
    }
    platform::renameReplacing(tmp, file);
    return platform::displayText(file);
}
