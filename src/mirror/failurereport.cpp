#include "mirror/failurereport.h"

#include "remote/process.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string localTime(const char *format)
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

} // namespace

std::string failureLine(const MirrorFailure &f)
{
    return std::string(f.kind == MirrorFailure::Kind::Folder ? "folder " : "file   ") + f.remotePath + " -> "
        + f.localPath + ": " + f.cause;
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
    text += "When: " + localTime("%Y-%m-%d %H:%M:%S") + "\n";
    text += std::to_string(failures.size() - size_t(folders)) + " files and " + std::to_string(folders)
        + " folders failed\n\n";
    for (const auto &f : failures)
        text += failureLine(f) + "\n";
    return text;
}

std::string writeFailureReport(const std::string &folder, const std::string &source,
                               const std::string &destination, const std::vector<MirrorFailure> &failures)
{
    const fs::path dir = fs::u8path(folder);
    fs::create_directories(dir);
    const fs::path file =
        dir / fs::u8path("mirror-" + localTime("%Y%m%d-%H%M%S") + "-" + std::to_string(remote::processId()) + ".txt");
    const fs::path tmp = fs::path(file).concat(".part");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << failureReport(source, destination, failures);
        out.close();
        if (!out)
            throw fs::filesystem_error("Can not write the failure report", tmp,
                                       std::make_error_code(std::errc::io_error));
    }
    fs::rename(tmp, file);
    return file.u8string();
}
