/*
 * Makes a FAT image in a temporary folder, mounts it through FUSE and takes both away again. The
 * constructor stops at the first step that fails, leaving the reason in m_why and m_mounted false.
 * Mounting and unmounting are each confirmed by polling /proc/mounts for up to ten seconds, not by
 * the command's return alone.
 */
#include "fatdisk.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

std::string program(const std::string &name)
{
    // Fixed folders are tried in place of PATH, which may lack the sbin ones for an ordinary user.
    for (const char *dir : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"})
        if (::access((dir + name).c_str(), X_OK) == 0)
            return dir + name;
    return {};
}

bool mountedAt(const fs::path &where)
{
    std::ifstream mounts("/proc/mounts");
    for (std::string line; std::getline(mounts, line);) {
        std::istringstream fields(line);
        std::string device, point;
        fields >> device >> point;
        if (point == where.string())
            return true;
    }
    return false;
}

int run(const std::string &command)
{
    return std::system((command + " >/dev/null 2>&1").c_str());
}

} // namespace

FatDisk::FatDisk()
{
    const std::string mkfs = program("mkfs.fat");
    const std::string fusefat = program("fusefat");
    if (mkfs.empty() || fusefat.empty() || ::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_why = "mkfs.fat, fusefat or /dev/fuse is not there (scripts/setup.sh installs the tools)";
        return;
    }
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/kestrune-fat.XXXXXX";
    if (!::mkdtemp(pattern)) {
        m_why = "no temporary folder";
        return;
    }
    m_dir = pattern;
    m_mount = m_dir / "disk";
    fs::create_directory(m_mount);
    const fs::path image = m_dir / "disk.img";
    // 16 MiB: FAT16, long names, room for the tests' few files.
    if (run("'" + mkfs + "' -C '" + image.string() + "' 16384") != 0) {
        m_why = "mkfs.fat could not make the image";
        return;
    }
    if (run("'" + fusefat + "' -o rw+ '" + image.string() + "' '" + m_mount.string() + "'") != 0) {
        m_why = "fusefat could not mount the image";
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The assignment is intended: m_mounted keeps the result of the last look, also when time runs
    // out.
    while (!(m_mounted = mountedAt(m_mount)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!m_mounted)
        m_why = "the image did not show as mounted";
}

FatDisk::~FatDisk()
{
    if (m_mounted) {
        const std::string fusermount = !program("fusermount3").empty() ? program("fusermount3") : program("fusermount");
        run("'" + fusermount + "' -u '" + m_mount.string() + "'");
        // Gives the unmount time to show before the folder holding the mount point is removed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (mountedAt(m_mount) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Empty when the constructor stopped before making the folder. The error_code form reports
    // failure without throwing, which in a destructor would end the program.
    if (!m_dir.empty()) {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
}

} // namespace testsupport
