#include "remote/userdata.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(UserData, TheFolderIsMadeWhenMissing)
{
    // The tests' own data folder (XDG_DATA_HOME) is set for every case.
    const std::string folder = remote::userDataFolder();
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(fs::path(folder).parent_path().filename(), remote::PROGNAME);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(remote::userDataFolder(), folder);
}

TEST(UserData, AFolderInPlaceOfAFileOrWithoutParentRaises)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    EXPECT_EQ(remote::ensuredFolder(base + "/made"), base + "/made");
    EXPECT_TRUE(fs::is_directory(base + "/made"));
    std::ofstream(base + "/file") << "x";
    EXPECT_THROW(remote::ensuredFolder(base + "/file"), fs::filesystem_error);
    EXPECT_THROW(remote::ensuredFolder(base + "/missing/child"), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(base + "/missing"));
}
