/*
 * Checks how date texts become calendar fields and epoch seconds, and how such times are set on
 * real files and folders. Times written to disk are read back through stat and compared as whole
 * seconds. Unreadable texts must raise std::invalid_argument, and a missing path a
 * filesystem_error. The fixture changes the time zone of the whole process and restores it after
 * the test.
 */
#include "remote/filetime.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

using remote::DateTime;

namespace {

struct Times {
    std::int64_t access, modification;
};

Times timesOf(const std::string &path)
{
    struct stat st {};
    // A failed stat is recorded without ending the test; the zeroed struct then yields 0 for both
    // times.
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return {std::int64_t(st.st_atime), std::int64_t(st.st_mtime)};
}

// Runs the test body in a zone with daylight saving, whatever the machine's.
class InBerlin : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *tz = std::getenv("TZ");
        // Copied into a string because the setenv below may invalidate the pointer from getenv. An
        // unset TZ is kept apart from an empty one, since the two can select different zones.
        m_saved = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "Europe/Berlin", 1);
        // Makes the C library read the changed TZ; TearDown needs the same call after restoring
        // it.
        tzset();
    }
    void TearDown() override
    {
        if (m_saved)
            setenv("TZ", m_saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_saved;
};

} // namespace

TEST(HttpDate, Table)
{
    const std::pair<const char *, DateTime> good[] = {
        // The three forms of one moment.
        {"Sun, 06 Nov 1994 08:49:37 GMT", {1994, 11, 6, 8, 49, 37}},
        {"Sunday, 06-Nov-94 08:49:37 GMT", {1994, 11, 6, 8, 49, 37}},
        {"Sun Nov  6 08:49:37 1994", {1994, 11, 6, 8, 49, 37}},
        {"sun, 30 apr 2023 12:34:56 gmt", {2023, 4, 30, 12, 34, 56}},
        {"SUN, 30 APR 2023 12:34:56 UTC", {2023, 4, 30, 12, 34, 56}},
        {"Thu, 29 Feb 2024 23:59:59 GMT", {2024, 2, 29, 23, 59, 59}},
        {"Mon, 1 Jan 2024 00:00:00 GMT", {2024, 1, 1, 0, 0, 0}},
        {"Sun, 30 Apr 2023 12:34:56 CET", {2023, 4, 30, 11, 34, 56}},
    };
    // The zone is converted, not ignored: CET is one hour ahead, so 12:34:56 becomes 11:34:56.
    for (const auto &[text, want] : good)
        EXPECT_EQ(remote::parseHttpDate(text), want) << text;
    for (const char *bad : {"", "yesterday", "Sun, 30 Abr 2023 12:34:56 GMT", "Sun, 30 Apr 2023 24:00:00 GMT",
                            "Sun, 99 Apr 2023 12:34:56 GMT", "2023/04/30 12:34"})
        EXPECT_THROW(remote::parseHttpDate(bad), std::invalid_argument) << bad;
}

TEST(EpochSeconds, BothWays)
{
    // The values include the last second of 29 February 2024 (1709251199), a time before 1970 that
    // is no whole day (-86401 is 1969-12-30 23:59:59), and the start of 2100, which no longer fits
    // in 32 signed bits.
    for (const std::int64_t s : {std::int64_t(0), std::int64_t(951782400), std::int64_t(1709251199),
                                 std::int64_t(-86401), std::int64_t(4102444800)})
        EXPECT_EQ(remote::toEpochSeconds(remote::fromEpochSeconds(s)), s) << s;
    // The round trip alone would also pass if both directions were wrong by the same amount; this
    // pins one leap day to its fields.
    EXPECT_EQ(remote::fromEpochSeconds(951782400), (DateTime{2000, 2, 29, 0, 0, 0}));
}

TEST(FolderDate, Table)
{
    EXPECT_EQ(remote::parseFolderDate("2023/04/30 12:34"), (DateTime{2023, 4, 30, 12, 34, 0}));
    EXPECT_EQ(remote::parseFolderDate("2024/02/29 00:00"), (DateTime{2024, 2, 29, 0, 0, 0}));
    // 2023 has no 29 February, so the day is checked against month and year. Trailing seconds,
    // dashes and a two-digit year are refused too.
    for (const char *bad : {"", "30.04.2023", "2023/04/30", "2023/13/01 00:00", "2023/02/29 10:00",
                            "2023/04/30 12:34:56", "2023-04-30 12:34", "23/04/30 12:34"})
        EXPECT_THROW(remote::parseFolderDate(bad), std::invalid_argument) << bad;
}

TEST_F(InBerlin, TimesAreExactlyTheServersOnBothSidesOfDaylightSaving)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("f.txt").toStdString();
    std::ofstream(file) << "x";
    const std::pair<const char *, std::int64_t> cases[] = {
        {"Sun, 30 Apr 2023 12:34:56 GMT", 1682858096},  // summer time in Berlin
        {"Sun, 15 Jan 2023 12:00:00 GMT", 1673784000},  // winter time
    };
    // Reading the text as local time would be off by 7200 seconds in April and 3600 in January, so
    // no fixed correction could pass both rows.
    for (const auto &[text, epoch] : cases) {
        remote::updatefiletime(file, text);
        EXPECT_EQ(timesOf(file).modification, epoch) << text;
        EXPECT_EQ(timesOf(file).access, epoch) << text;
    }
    // Creating an entry changes the folder's own modification time, so the file is written before
    // the folder is stamped.
    const std::string folder = dir.path().toStdString();
    remote::updatefoldertime(folder, "2023/04/30 12:34");
    EXPECT_EQ(timesOf(folder).modification, 1682858040);
    remote::updatefoldertime(folder, "2023/01/15 12:00");
    EXPECT_EQ(timesOf(folder).modification, 1673784000);
}

TEST(FolderTime, UnreadableDateLeavesTheTimesAlone)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // Sets a known time first, so that an unchanged time can be told from a newly written one.
    remote::updatefoldertime(folder, "2023/04/30 12:34");
    EXPECT_THROW(remote::updatefoldertime(folder, "30.04.2023"), std::invalid_argument);
    EXPECT_EQ(timesOf(folder).modification, 1682858040);
}

TEST(FileTime, MissingPathRaises)
{
    QTemporaryDir dir;
    // The parent folder exists and only the last part of the path is absent.
    EXPECT_THROW(remote::updatemtime(dir.filePath("absent").toStdString(), DateTime{}),
                 std::filesystem::filesystem_error);
}
