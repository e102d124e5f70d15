/*
 * Checks which per-user folders the configuration functions name and create under a given data
 * root. Each test points the environment at a temporary folder, calls the functions, then checks
 * the result and the disk. A guard made before the first change puts the variables back at the
 * end, so a test leaves no setting to the next.
 */
#include "veltrane/veltraneconfig.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Sets or removes environment variables for one test, then restores them.
class EnvGuard {
public:
    // Keeps the pointers, not copies, so the names must outlive the guard, as literals do.
    explicit EnvGuard(std::initializer_list<const char *> names)
    {
        for (const char *n : names)
            m_saved.push_back({n, qEnvironmentVariableIsSet(n), qgetenv(n)});
    }
    ~EnvGuard()
    {
        for (const auto &s : m_saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved {
        const char *name;
        // Kept apart from the value: qgetenv() gives an empty array both for an unset variable and
        // for an empty one.
        bool set;
        QByteArray value;
    };
    std::vector<Saved> m_saved;
};

} // namespace

TEST(PerUserFolders, AppdataInAnyLetterCase)
{
    for (const char *name : {"APPDATA", "AppData", "appdata"}) {
        SCOPED_TRACE(name);
        EnvGuard env({"APPDATA", "AppData", "appdata", "XDG_DATA_HOME"});
        // Where names are case-sensitive these are three variables; one left over could answer in
        // place of the one under test.
        qunsetenv("APPDATA");
        qunsetenv("AppData");
        qunsetenv("appdata");
        QTemporaryDir tmp;
        const std::string root = tmp.path().toStdString();
        qputenv(name, QByteArray::fromStdString(root));
        // A decoy: with APPDATA present this folder must be neither used nor created.
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(root + "/elsewhere"));

        EXPECT_EQ(veltraneconfig::downloadfolder(), root + "/Kestrune/download/");
        EXPECT_EQ(veltraneconfig::cachefolder(), root + "/Kestrune/veltranecache/");
        EXPECT_EQ(veltraneconfig::userconfigfolder(), root + "/Kestrune/");
        EXPECT_TRUE(fs::is_directory(root + "/Kestrune/download"));
        EXPECT_TRUE(fs::is_directory(root + "/Kestrune/veltranecache"));
        EXPECT_FALSE(fs::exists(root + "/elsewhere"));
    }
}

TEST(PerUserFolders, WithoutAppdataThePlatformDataFolder)
{
#if defined(_WIN32) || defined(__APPLE__)
    GTEST_SKIP() << "the per-user data folder is not taken from XDG_DATA_HOME here";
#endif
    EnvGuard env({"APPDATA", "XDG_DATA_HOME"});
    qunsetenv("APPDATA");
    QTemporaryDir tmp;
    // Does not exist yet; here it is created along the way, unlike a missing folder named by
    // APPDATA.
    const std::string data = tmp.path().toStdString() + "/share";
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data));

    EXPECT_EQ(veltraneconfig::downloadfolder(), data + "/Kestrune/download/");
    EXPECT_TRUE(fs::is_directory(data + "/Kestrune/download"));
    // Every call tests anew: a removed folder comes back.
    fs::remove_all(data + "/Kestrune");
    EXPECT_EQ(veltraneconfig::cachefolder(), data + "/Kestrune/veltranecache/");
    EXPECT_TRUE(fs::is_directory(data + "/Kestrune/veltranecache"));
}

TEST(PerUserFolders, MissingParentIsAnErrorAndCreatesNothing)
{
    EnvGuard env({"APPDATA"});
    QTemporaryDir tmp;
    const std::string missing = tmp.path().toStdString() + "/no/such";
    qputenv("APPDATA", QByteArray::fromStdString(missing));
    EXPECT_THROW(veltraneconfig::downloadfolder(), fs::filesystem_error);
    // The first of the two missing levels: not even part of the path was made.
    EXPECT_FALSE(fs::exists(tmp.path().toStdString() + "/no"));
}
