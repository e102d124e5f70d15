// What a look at a folder leaves for the next, where it is kept, and where
// the user's local copies of an entry are.
#include "platform/paths.h"
#include "remote/copyrecord.h"
#include "text/urlencode.h"
#include "veltrane/cachelayout.h"
#include "veltrane/folderlook.h"
#include "veltrane/localcopies.h"
#include "veltrane/lookstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Only the name and the date matter to the looks, so each file gets the same size.
FolderRow file(const QString &name, const QString &date)
{
    return {name, "<FILE>", date, "1 KB"};
}

// Asks the marks about each row's name and sorts the answers, so that the expected lists need not
// follow the order of the listing.
Strings sorted(const NewMarks &marks, const FolderRows &rows)
{
    Strings out;
    for (const FolderRow &r : rows)
        if (marks.isNew(r[0]))
            out.push_back(r[0].toStdString());
    std::sort(out.begin(), out.end());
    return out;
}

// Two files share the newest date, 11:30, which makes the names at that minute matter. The folder
// is older than all the files.
const FolderRows FIRST = {
    file("S2-2400001.zip", "2024/10/14 09:00"),
    file("S2-2400002.zip", "2024/10/14 11:30"),
    {"Inbox", "<DIR>", "2024/10/13 08:00", ""},
    file("S2-2400003.zip", "2024/10/14 11:30"),
};

// An entry is new if its date is later than the newest one seen, or equal to it under a name not
// seen at that date. So S2-2400001.zip, known from 09:00, is marked once it is dated 2024/10/16,
// and S2-2400009.zip is marked at the old newest minute, while S2-2300001.zip from 2023 is not,
// although its name was never listed.
TEST(FolderLook, TheEntriesListedAfterTheLastLookAreNew)
{
    struct Case {
        const char *what;
        FolderRows now;
        Strings marked;
    } const cases[] = {
        {"nothing came", FIRST, {}},
        {"later documents, a folder that changed",
         {FIRST[0], FIRST[1], {"Inbox", "<DIR>", "2024/10/15 07:00", ""}, FIRST[3],
          file("S2-2400004.zip", "2024/10/14 11:31"), file("S2-2400005.zip", "2024/10/15 08:00")},
         {"Inbox", "S2-2400004.zip", "S2-2400005.zip"}},
        {"one uploaded anew", {file("S2-2400001.zip", "2024/10/16 10:00"), FIRST[1], FIRST[3]}, {"S2-2400001.zip"}},
        {"one more in the newest minute", FIRST + FolderRows{file("S2-2400009.zip", "2024/10/14 11:30")},
         {"S2-2400009.zip"}},
        {"an older date is no news", FIRST + FolderRows{file("S2-2300001.zip", "2023/01/01 00:00")}, {}},
        {"a date that reads as none", FIRST + FolderRows{file("odd.txt", "yesterday")}, {}},
        {"all gone", {}, {}},
    };
    const FolderLook last = folderlook::lookAt(FIRST, 1735725600);
    // Dates go no finer than a minute, so a file can still arrive with the newest date after the
    // look. Keeping the names at that date tells such a file from those already seen.
    EXPECT_EQ(last.atNewest, (QStringList{"S2-2400002.zip", "S2-2400003.zip"}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const NewMarks marks = folderlook::marksSince(last, c.now);
        EXPECT_TRUE(marks.lookedBefore());
        // The time given to lookAt comes back unchanged; it is the time of the look and plays no
        // part in comparing entry dates.
        EXPECT_EQ(marks.since(), 1735725600);
        EXPECT_EQ(sorted(marks, c.now), c.marked);
        EXPECT_EQ(marks.count(), int(c.marked.size()));
    }
    // The first look marks nothing; after an empty folder, all that came.
    EXPECT_FALSE(folderlook::marksSince(std::nullopt, FIRST).any());
    EXPECT_FALSE(folderlook::marksSince(std::nullopt, FIRST).lookedBefore());
    // A look at an empty folder is still a look, unlike std::nullopt, so all four rows count as
    // new, the folder included.
    EXPECT_EQ(folderlook::marksSince(folderlook::lookAt({}, 1), FIRST).count(), 4);
}

TEST(FolderLook, ManyNamesAtTheNewestDateAreAllTakenAsSeen)
{
    FolderRows rows;
    // The loop runs up to and including the bound, which gives one name more than a look keeps.
    // Numbers are padded to five digits, so 7 becomes S2-2400007.zip.
    for (int i = 0; i <= folderlook::MAX_AT_NEWEST; ++i)
        rows.push_back(file(QStringLiteral("S2-24%1.zip").arg(i, 5, 10, QLatin1Char('0')), "2024/10/14 11:30"));
    const FolderLook look = folderlook::lookAt(rows, 5);
    // Past the bound the look drops the names altogether and sets a flag in their place; it does
    // not keep a part of them.
    EXPECT_TRUE(look.allAtNewest);
    EXPECT_TRUE(look.atNewest.isEmpty());
    // With the flag set, an unknown name at 11:30 passes as seen, and only the file dated a minute
    // later is marked.
    rows.push_back(file("S2-2499999.zip", "2024/10/14 11:30"));
    rows.push_back(file("S2-2499998.zip", "2024/10/14 11:31"));
    EXPECT_EQ(sorted(folderlook::marksSince(look, rows), rows), (Strings{"S2-2499998.zip"}));
}

TEST(LookStore, KeepsTheLastLookPerFolderAndServer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const LookStore store(QDir(dir.path()).filePath("looks.db").toStdString());
    const QString a = "http://127.0.0.1:8080", b = "https://www.3gpp.org/ftp";
    EXPECT_FALSE(store.last(a, "/Docs/"));
    const FolderLook first = folderlook::lookAt(FIRST, 100);
    store.keep(a, "/Docs/", first);
    // Differs from the first look in its time and its flag, so a mix-up of the two servers under
    // the same folder path would show.
    FolderLook other;
    other.at = 200;
    other.allAtNewest = true;
    other.newest = 202410141130;
    store.keep(b, "/Docs/", other);
    EXPECT_EQ(store.last(a, "/Docs/"), first);
    EXPECT_EQ(store.last(b, "/Docs/"), other);
    EXPECT_FALSE(store.last(a, "/Docs/Inbox/"));
    // The folder of one address, whatever part of it is the base.
    EXPECT_EQ(store.last("https://www.3gpp.org", "/ftp/Docs/"), other);
    // A later look takes the place of the earlier one, also for a new store
    // on the same file (the next run).
    const FolderLook later = folderlook::lookAt({file("x.doc", "2025/01/01 00:00")}, 300);
    store.keep(a, "/Docs/", later);
    EXPECT_EQ(LookStore(QDir(dir.path()).filePath("looks.db").toStdString()).last(a, "/Docs/"), later);
}

// The bound here is 10 and the time of each look is its number. After 12 looks the two with the
// smallest times, 1 and 2, are gone and 3 to 12 remain.
TEST(LookStore, ForgetsTheFoldersLookedAtLongestAgoBeyondItsBound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const LookStore store(QDir(dir.path()).filePath("looks.db").toStdString(), 10);
    for (int i = 1; i <= 12; ++i) {
        FolderLook look;
        look.at = i;
        store.keep("http://h", QStringLiteral("/f%1/").arg(i), look);
    }
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(bool(store.last("http://h", QStringLiteral("/f%1/").arg(i))), i > 2) << i;
}

TEST(LookStore, AFileThatCanNotBeUsedKnowsNothingAndKeepsQuiet)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString damaged = QDir(dir.path()).filePath("looks.db");
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These bytes are nothing a store would have written, so the file exists and can be opened but
    // not used.
    f.write(std::string(4096, 'x').c_str(), 4096);
    f.close();
    const std::string missing = QDir(dir.path()).filePath("no/such/folder/looks.db").toStdString();
    // A damaged file, a path in folders that do not exist, and no path. In each case keep must
    // return without throwing, and last must then find nothing.
    for (const std::string &file : {damaged.toStdString(), missing, std::string()}) {
        SCOPED_TRACE(file);
        const LookStore store(file);
        store.keep("http://h", "/", folderlook::lookAt(FIRST, 1));
        EXPECT_FALSE(store.last("http://h", "/"));
    }
}

// A file with the record that the explorer's download leaves beside it.
void fetched(const QString &folder, const QString &name, const std::string &url)
{
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(name));
    // A failed ASSERT returns from the function it stands in, which is why this helper has to be
    // void. The calling test would carry on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("copy");
    f.close();
    remote::CopyRecord record;
    record.url = url;
    // The record is written for the path of the copy itself; closing the file does not clear its
    // name.
    remote::writeCopyRecord(platform::localPath(f.fileName().toStdString()), record);
}

TEST(LocalCopies, TheDownloadFolderThenAMirrorThenTheCache)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString downloads = dir.path() + "/download/", cache = dir.path() + "/cache/";
    const std::string base = "http://127.0.0.1:8080/ftp", folder = "/tsg_sa/TSGS2_160/Docs/";
    // Only the path is encoded, the base stays as it is. The records must hold the same form as
    // find builds, which matters for the space in "S2 3.zip".
    const auto url = [&](const std::string &name) { return base + remote::percent_encode(folder + name); };
    // copyFolder takes the path of an entry, so "x" stands in for any name in the folder. The
    // expected path below adds the name directly, so the result has to end in a slash.
    const QString cached = QString::fromStdString(cachelayout::copyFolder(cache.toStdString(), base, folder + "x"));
    // A file of the name that is another file's copy, then this file's
    // copy under a numbered name.
    fetched(downloads, "S2-1.zip", base + "/elsewhere/S2-1.zip");
    fetched(downloads, "S2-1 (2).zip", url("S2-1.zip"));
    // In the mirror of the folder: a file and a folder.
    fetched(downloads + "Docs/", "S2-2.zip", "");
    // The mirror is named after the last part of the remote folder, here Docs, and lies in the
    // download folder.
    QDir().mkpath(downloads + "Docs/Inbox");
    // The mirror of a folder of its own.
    QDir().mkpath(downloads + "Drafts");
    fetched(cached, "S2 3.zip", url("S2 3.zip"));
    // It lies in the right cache folder under the right name, but its record names another
    // address, so it must not be found.
    fetched(cached, "S2-4.zip", base + "/other/S2-4.zip");

    const localcopies::Where where{downloads.toStdString(), cache.toStdString()};
    // A copy must also be of the kind asked for: S2-2.zip exists as a file and is not found as a
    // folder. The name ".." exists in every folder and must not lead out of it.
    struct Case {
        std::string name;
        bool isFolder;
        std::string copy;  // below the temporary folder; empty: none
    } const cases[] = {
        {"S2-1.zip", false, "/download/S2-1 (2).zip"},
        {"S2-2.zip", false, "/download/Docs/S2-2.zip"},
        {"Inbox", true, "/download/Docs/Inbox"},
        {"Drafts", true, "/download/Drafts"},
        {"S2 3.zip", false, cached.mid(dir.path().size()).toStdString() + "S2 3.zip"},
        {"S2-4.zip", false, ""},
        {"S2-2.zip", true, ""},
        {"missing.zip", false, ""},
        {"..", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto copy = localcopies::find(where, base, folder, c.name, c.isFolder);
        // The message after EXPECT_FALSE is evaluated only if the check fails, so *copy is read
        // only when there is a value.
        if (c.copy.empty())
            EXPECT_FALSE(copy) << *copy;
        else
            EXPECT_EQ(copy.value_or("<none>"), dir.path().toStdString() + c.copy);
    }
}

} // namespace
