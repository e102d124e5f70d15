/*
 * Examines and tidies a local folder that the mirror writes to. It removes temporary files whose
 * process has ended, and learns by creating a small file whether the folder takes new files and
 * whether it ignores letter case. The temporary's name carries the process id, which is what the
 * cleanup goes by.
 */
#include "mirror/localtree.h"

#include "platform/files.h"
#include "platform/names.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "remote/tmpfilename.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace localtree {

std::optional<unsigned long long> temporaryOwner(const std::string &name)
{
    // Only the end of the name is tied down, so any beginning may precede it:
    // "a.zip__ZRK42_7_1234567890" gives 42. At most 19 digits are taken, which fit an unsigned
    // 64-bit number.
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
    std::vector<std::string> names;
    try {
        names = platform::folderEntries(folder);
    } catch (const fs::filesystem_error &) {
        // A folder that can not be listed counts as having nothing to remove; cleaning up does not
        // fail the run.
        return 0;
    }
    int removed = 0;
    const unsigned long long self = platform::processId();
    for (const std::string &name : names) {
        const auto owner = temporaryOwner(name);
        // This process and other living ones may still be writing their temporaries, so only files
        // of ended processes go on to removal.
        if (!owner || *owner == self || platform::processAlive(*owner))
            continue;
        try {
            const fs::path path = platform::inFolder(folder, name);
            const auto info = platform::fileInfo(path);
            // A link or folder that happens to bear such a name is left alone.
            if (info && !info->isLink && !info->isFolder && platform::removePath(path))
                ++removed;
        } catch (const std::exception &) {
            // Left for a later run (or never ours: a name this system
            // would not have made).
        }
    }
    return removed;
}

std::optional<std::string> writeProbe(const fs::path &folder)
{
    const fs::path probe = platform::inFolder(folder, remote::tmpfilename(".kestrune-write-test"));
    // Cleared so that an error left by an earlier call is not reported as the cause. The stream
    // need not set it, hence the general wording when it is still 0.
    errno = 0;
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    if (!out) {
        const int err = errno;
        return "Can not write in " + platform::displayText(folder) + ": "
            + (err ? std::string(std::strerror(err)) : std::string("the folder takes no new files"));
    }
    out.close();
    try {
        platform::removePath(probe);
    } catch (const fs::filesystem_error &) {
        // A probe left behind harms nothing; the folder took it.
    }
    return std::nullopt;
}

bool foldsLetterCase(const fs::path &folder)
{
    if (platform::IS_WINDOWS)
        return true;
    const std::string name = remote::tmpfilename(".kestrune-case-test");
    const fs::path probe = platform::inFolder(folder, name);
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        // Without a probe there is no evidence of folding, so letter case is taken to matter.
        if (!out)
            return false;
    }
    bool folds = false;
    try {
        // The file was made under `name` and is looked up under its key; finding it shows folding
        // only because the two spellings differ in case.
        folds = platform::pathExists(platform::inFolder(folder, platform::nameKey(name, true)));
    } catch (const std::exception &) {
    }
    try {
        platform::removePath(probe);
    } catch (const fs::filesystem_error &) {
        // Left behind, it is removed as a stale temporary by a later run.
    }
    return folds;
}

} // namespace localtree
