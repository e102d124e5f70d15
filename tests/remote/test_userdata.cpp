/*
 * Checks with temporary folders that the data folder is created on demand and that a path which
 * cannot become a folder raises instead of being returned.
 */
#include "remote/userdata.h"
#include "scopedenv.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Where XDG_DATA_HOME names the data folder.
#if !defined(_WIN32) && !defined(__APPLE__)
TEST(UserData, TheFolderIsMadeWhenMissing)
{
    QTemporaryDir home;
    testsupport::ScopedEnv env;
    env.set("APPDATA", "");
    env.set("XDG_DATA_HOME", home.path().toStdString());
    const fs::path expected = fs::path(home.path().toStdString()) / remote::PROGNAME;
    ASSERT_FALSE(fs::exists(expected));
    const std::string folder = remote::userDataFolder();
    EXPECT_EQ(folder, expected.string() + "/");
    EXPECT_TRUE(fs::is_directory(expected));
    // The second call finds the folder already there and must give the same text, trailing slash
    // included.
    EXPECT_EQ(remote::userDataFolder(), folder);
}
#endif

TEST(UserData, AFolderInPlaceOfAFileOrWithoutParentRaises)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    EXPECT_EQ(remote::ensuredFolder(base + "/made"), base + "/made");
    EXPECT_TRUE(fs::is_directory(base + "/made"));
    std::ofstream(base + "/file") << "x";
    EXPECT_THROW(remote::ensuredFolder(base + "/file"), fs::filesystem_error);
    // Creation covers the last part of a path alone: a missing parent raises, and the next check
    // makes sure none was left behind.
    EXPECT_THROW(remote::ensuredFolder(base + "/missing/child"), fs::filesystem_error);
    EXPECT_FALSE(fs::exists(base + "/missing"));
}
