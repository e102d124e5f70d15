#pragma once
// The user's last look at each folder (FolderLook), kept between runs in a
// small SQLite file in the per-user folder. Losing it only means that the
// next visit of each folder marks nothing.
#include "veltrane/folderlook.h"

#include <QString>

#include <optional>
#include <string>

class LookStore {
public:
    static constexpr int MAX_FOLDERS = 20000;

    // An empty name keeps nothing. Beyond `maxFolders` the folders looked
    // at longest ago are forgotten.
    explicit LookStore(std::string file, int maxFolders = MAX_FOLDERS);
    // The per-user file; empty when the per-user folder can not be made.
    static std::string perUserFile();

    // The last look at the folder `path` below `base`, if one is known (the
    // folder of one address, whichever part of it is the base). A file that
    // can not be read knows none.
    std::optional<FolderLook> last(const QString &base, const QString &path) const;
    // Keeps `look` as the folder's last one. A file that can not be written
    // keeps nothing, quietly.
    void keep(const QString &base, const QString &path, const FolderLook &look) const;

private:
    std::string m_file;
    int m_maxFolders;
};
