// What a copy phase reports of the files it found: new, changed and already
// in place, over runs into the same destination; and the texts made of it.
#include "enginefixture.h"
#include "mirror/copyoutcome.h"
#include "mirror/syncsetting.h"

#include <gtest/gtest.h>

namespace enginetest {
namespace {

// One line for each arrived file, sorted so that the order of arrival does not matter. The sort is
// by byte, so "changed " comes before "new " and "/Docs" before "/a.txt".
std::vector<std::string> arrivedLines(const CopyOutcome &o)
{
    std::vector<std::string> lines;
    for (const ArrivedFile &f : o.arrived)
        lines.push_back((f.changed ? "changed " : "new ") + f.path);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A first run brings everything; a second, after files were added, one was
// revised on the server (its listing's date) and one was changed on disk,
// counts each by what happened to it and fetches only those.
TEST_F(Engine, OutcomeCountsNewChangedAndCurrentFiles)
{
    server.addFile("/s/a.txt", std::string(1536, 'a'));
    server.addFile("/s/Docs/b.txt", std::string(1600, 'b'));
    server.addFile("/s/Docs/c.txt", std::string(700, 'c'));
    server.addFile("/s/Docs/d.txt", std::string(900, 'd'));
    {
        // The block ends the first mirror's life before the server and the disk are altered and a
        // second one runs into the same folder.
        Mirror first(rec.statusCallback());
        run(first, "/s");
        const CopyOutcome o = first.outcome();
        EXPECT_TRUE(o.copied);
        EXPECT_FALSE(o.stopped);
        EXPECT_EQ(std::tie(o.total, o.inPlace, o.newFiles, o.changedFiles, o.upToDate, o.failed),
                  std::make_tuple(4, 4, 4, 0, 0, 0));
        EXPECT_EQ(arrivedLines(o), (std::vector<std::string>{"new /Docs/b.txt", "new /Docs/c.txt",
                                                             "new /Docs/d.txt", "new /a.txt"}));
        EXPECT_EQ(o.arrived.front().localPath, lfolder + o.arrived.front().path);
    }
    // Each file now stands for one outcome: a.txt is untouched, b.txt is revised on the server,
    // c.txt and d.txt are altered on disk, e.txt and f.txt are new.
    server.addFile("/s/Docs/e.txt", std::string(300, 'e'));
    server.addFile("/s/New/f.txt", std::string(400, 'f'));
    // The size stays at 1,600 bytes, so it cannot give the revision away.
    server.addFile("/s/Docs/b.txt", std::string(1600, 'B'), "2023/05/02 09:00");
    std::ofstream(lroot / "Docs/c.txt", std::ios::binary) << "short";
    // The change on disk makes the run ask for d.txt again, and that one request gets the 404.
    server.failNext("/s/Docs/d.txt", 404, 1);
    std::ofstream(lroot / "Docs/d.txt", std::ios::binary) << "changed on disk too";
    // From here on the server's counters cover the second run alone.
    server.resetCounters();

    Mirror second(rec.statusCallback());
    run(second, "/s");
    const CopyOutcome o = second.outcome();
    // The counts add up: 2 new, 2 changed and 1 up to date are the 5 in place, and with the 1
    // failed they make the total of 6.
    EXPECT_EQ(std::tie(o.total, o.inPlace, o.newFiles, o.changedFiles, o.upToDate, o.failed),
              std::make_tuple(6, 5, 2, 2, 1, 1));
    EXPECT_EQ(arrivedLines(o), (std::vector<std::string>{"changed /Docs/b.txt", "changed /Docs/c.txt",
                                                         "new /Docs/e.txt", "new /New/f.txt"}));
    // Only requests for files are compared, so other paths are dropped first. The list shows that
    // a.txt was not asked for, and that d.txt was not tried again after its 404, which would have
    // succeeded.
    auto asked = server.requestedPaths();
    asked.erase(std::remove_if(asked.begin(), asked.end(), [](const std::string &p) { return p.find(".txt") == std::string::npos; }),
                asked.end());
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"/s/Docs/b.txt", "/s/Docs/c.txt", "/s/Docs/d.txt",
                                               "/s/Docs/e.txt", "/s/New/f.txt"}));
    EXPECT_EQ(arrivalText(o), "2 new, 2 changed, 1 up to date, 1 failed");
}

TEST_F(Engine, OutcomeOfAStopBeforeTheCopyPhase)
{
    server.addFile("/s/a.txt", "a");
    Mirror m(rec.statusCallback());
    // Pausing comes before the run, so the run ends while it still looks for folders. There are no
    // copy counts to report then, and the text names the phase instead.
    m.pause();
    run(m, "/s");
    const CopyOutcome o = m.outcome();
    EXPECT_FALSE(o.copied);
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(stoppedText(o), "Stopped while discovering the folder structure");
}

TEST(CopyOutcomeTexts, CountsReadAsAPersonWritesThem)
{
    // The arguments are the total, the files in place, the new, the changed and the failed ones.
    const auto outcome = [](int total, int done, int fresh, int changed, int failed) {
        CopyOutcome o;
        o.copied = true;
        o.total = total;
        o.inPlace = done;
        o.newFiles = fresh;
        o.changedFiles = changed;
        // Derived as the rest of the files in place: 5,308 less 26 new and 1 changed leaves 5,281.
        o.upToDate = done - fresh - changed;
        o.failed = failed;
        return o;
    };
    struct Case {
        CopyOutcome o;
        std::string arrival, stopped;
    };
    // "Nothing new" stands for new and changed together when both are 0; otherwise both are
    // written, even a "0 changed". Failures are mentioned only when there are some. The stopped
    // text sets the files in place against the total, so a failed file is not counted as done.
    const std::vector<Case> cases = {
        {outcome(5308, 5308, 26, 1, 0), "26 new, 1 changed, 5,281 up to date", "Stopped at 5,308 of 5,308 files"},
        {outcome(5308, 5308, 0, 0, 0), "Nothing new, 5,308 up to date", "Stopped at 5,308 of 5,308 files"},
        {outcome(5283, 1230, 1230, 0, 0), "1,230 new, 0 changed, 0 up to date", "Stopped at 1,230 of 5,283 files"},
        {outcome(3, 2, 0, 0, 1), "Nothing new, 2 up to date, 1 failed", "Stopped at 2 of 3 files"},
        {outcome(0, 0, 0, 0, 0), "Nothing new, 0 up to date", "Stopped at 0 of 0 files"},
        {outcome(2000000, 1999999, 1234567, 1, 0), "1,234,567 new, 1 changed, 765,431 up to date",
         "Stopped at 1,999,999 of 2,000,000 files"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(arrivalText(c.o), c.arrival);
        EXPECT_EQ(stoppedText(c.o), c.stopped);
    }
    EXPECT_EQ(groupedCount(999), "999");
    EXPECT_EQ(groupedCount(1000), "1,000");
    EXPECT_EQ(groupedCount(-12345), "-12,345");
}

TEST(CopyOutcomeTexts, NoticeNamesHowManyAndTheFirstFew)
{
    CopyOutcome o;
    const auto add = [&o](const std::string &path, bool changed) {
        o.arrived.push_back(ArrivedFile{path, "/x" + path, changed});
        // The conditional yields the counter itself, not a copy, so the increment lands in the
        // outcome.
        ++(changed ? o.changedFiles : o.newFiles);
    };
    EXPECT_EQ(newFilesNotice(o), "");
    add("/Docs/S2-2400001.zip", false);
    EXPECT_EQ(newFilesNotice(o), "1 new document: S2-2400001.zip");
    add("/Docs/S2-2400002.zip", true);
    add("/Docs/S2-2400003.zip", false);
    add("/Inbox/S2-2400004.zip", false);
    // S2-2400002.zip was changed, so it is counted at the end but not named among the new ones.
    EXPECT_EQ(newFilesNotice(o), "3 new documents: S2-2400001.zip, S2-2400003.zip, S2-2400004.zip; 1 changed");
    add("/Docs/S2-2400005.zip", false);
    // The counter now runs ahead of the list: 4 new files are listed, while newFiles is 25. The
    // notice takes its number from the counter, and with 3 names shown, 22 remain.
    o.newFiles += 21;  // past the kept list
    EXPECT_EQ(newFilesNotice(o),
              "25 new documents: S2-2400001.zip, S2-2400003.zip, S2-2400004.zip and 22 more; 1 changed");
}

// The sync interval lives in the destination's record, per source, and is
// read without making a record where there is none.
TEST_F(Engine, SyncSettingIsKeptInTheDestinationsRecord)
{
    const syncsetting::Sync off;
    // Without a record the defaults are returned, and the next check makes sure that reading left
    // no file behind.
    EXPECT_EQ(syncsetting::read(lroot, "http://h/s"), off);
    EXPECT_FALSE(fs::exists(lroot / FetchRecord::FILE_NAME));
    // The destination folder does not exist yet. The write returns the reason as text and does not
    // create the folder; nullopt would mean success.
    const auto missing = syncsetting::write(lroot, "http://h/s", syncsetting::Sync{true, 30});
    ASSERT_TRUE(missing.has_value());
    EXPECT_NE(missing->find("does not exist"), std::string::npos) << *missing;
    EXPECT_FALSE(fs::exists(lroot));

    // A record that a run made, with its own table, takes the setting too.
    server.addFile("/s/a.txt", "a");
    Mirror m(rec.statusCallback());
    run(m, "/s");
    ASSERT_TRUE(fs::exists(lroot / FetchRecord::FILE_NAME));
    EXPECT_EQ(syncsetting::read(lroot, "http://h/s"), off);
    EXPECT_EQ(syncsetting::write(lroot, "http://h/s", syncsetting::Sync{true, 30}), std::nullopt);
    // A second source in the same record must not overwrite the first one's setting, which is why
    // both are read back.
    EXPECT_EQ(syncsetting::write(lroot, "http://h/other", syncsetting::Sync{false, 5}), std::nullopt);
    EXPECT_EQ(syncsetting::read(lroot, "http://h/s"), (syncsetting::Sync{true, 30}));
    EXPECT_EQ(syncsetting::read(lroot, "http://h/other"), (syncsetting::Sync{false, 5}));

    // The next run keeps its files' record beside it.
    server.resetCounters();
    Mirror again(rec.statusCallback());
    run(again, "/s");
    // No file is requested, so a.txt still counts as current after both settings were written to
    // the record. The check after it covers the other direction: the run leaves the setting as it
    // was.
    EXPECT_EQ(server.fileRequestCount(), 0);
    EXPECT_EQ(syncsetting::read(lroot, "http://h/s"), (syncsetting::Sync{true, 30}));
}

} // namespace
} // namespace enginetest
