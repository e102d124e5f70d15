#include "mirror/localtree.h"

#include "remote/download.h"
#include "remote/process.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace localtree {

std::optional<unsigned long long> temporaryOwner(const std::string &name)
{
    static const std::regex pattern("__ZRK([0-9]{1,19})_[0-9]+_[0-9]{10}$");
    std::smatch m;
    if (!std::regex_search(name, m, pattern))
        return std::nullopt;
    try {
        return std::stoull(m[1].str());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

int removeStaleTemporaries(const fs::path &folder)
{
    int removed = 0;
    std::error_code ec;
    const unsigned long long self = remote::processId();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto owner = temporaryOwner(it->path().filename().u8string());
        if (!owner || *owner == self || remote::processAlive(*owner))
            continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError))
            continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError))
            ++removed;
    }
    return removed;
}

std::optional<std::string> writeProbe(const fs::path &folder)
{
    const fs::path probe = folder / fs::u8path(remote::tmpfilename(".kestrune-write-test"));
    errno = 0;
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    if (!out) {
        const int err = errno;
        return "Can not write in " + folder.u8string() + ": "
            + (err ? std::string(std::strerror(err)) : std::string("the folder takes no new files"));
    }
    out.close();
    std::error_code ec;
    fs::remove(probe, ec);
    return std::nullopt;
}

} // namespace localtree
