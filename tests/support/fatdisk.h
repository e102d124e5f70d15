#pragma once
// A FAT file system of the test's own, mounted through FUSE (dosfstools'
// mkfs.fat and fusefat): a disk that compares names without letter case, as
// USB sticks and Windows' disks do, for what must ask the disk rather than
// the platform. Not ready (and the test skipped) where those tools, or
// FUSE, are not there.
#include <filesystem>
#include <string>

namespace testsupport {

class FatDisk {
public:
    FatDisk();
    ~FatDisk();
    FatDisk(const FatDisk &) = delete;
    FatDisk &operator=(const FatDisk &) = delete;

    bool ready() const { return m_mounted; }
    const std::string &why() const { return m_why; }  // when not ready
    std::filesystem::path root() const { return m_mount; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_mount;
    bool m_mounted = false;
    std::string m_why;
};

} // namespace testsupport
