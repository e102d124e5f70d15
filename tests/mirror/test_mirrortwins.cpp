// Names that differ only in letter case: where the destination takes them
// for one entry, the first of the listing is written and each later one
// fails, named with the first (a folder once, for all it holds), and is
// fetched again by "Retry failed".
#include "enginefixture.h"
#include "fatdisk.h"

#include <optional>

using namespace enginetest;

namespace {

std::string readAll(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void addTwins(testsupport::ListingServer &server)
{
    server.addFile("/t/Report.doc", "one");
    server.addFile("/t/report.DOC", "two");
    server.addFile("/t/REPORT.doc", "three");
    server.addFile("/t/Sub/a.txt", "a");
    server.addFile("/t/SUB/b.txt", "b");
    server.addFile("/t/plain.txt", "p");
}

std::string causeOf(const std::vector<MirrorFailure> &list, const std::string &remotePath)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto &f) { return f.remotePath == remotePath; });
    return it == list.end() ? std::string("(not among the failures)") : it->cause;
}

} // namespace

TEST_F(Engine, CaseTwinsAreWrittenOrNamedAsTheDestinationComparesNames)
{
    struct Case {
        const char *what;
        std::optional<bool> folds;  // unset: the engine probes the destination
        std::vector<std::string> written;
        std::string end;
    };
    const Case cases[] = {
        {"a case-sensitive destination, as probed",
         std::nullopt,
         {"REPORT.doc", "Report.doc", "SUB/", "SUB/b.txt", "Sub/", "Sub/a.txt", "plain.txt", "report.DOC"},
         "Downloading files [6/6]: Completed"},
        {"a destination that folds letter case",
         true,
         {"Report.doc", "Sub/", "Sub/a.txt", "plain.txt"},
         "Downloading files [3/5]: Ended with 3 failures"},
    };
    addTwins(server);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(lroot);
        server.resetCounters();
        Recorder seen;
        Mirror mirror(seen.statusCallback());
        if (c.folds)
            mirror.setFoldsLetterCase(*c.folds);
        run(mirror, "/t");
        EXPECT_EQ(contents(lroot), c.written);
        EXPECT_EQ(seen.status.back(), c.end);
        EXPECT_EQ(readAll(lroot / "Report.doc"), "one");
        if (!c.folds)
            continue;
        const auto list = mirror.failures();
        EXPECT_EQ(causeOf(list, "/t/report.DOC"), "Report.doc and report.DOC are one name on this disk; report.DOC was not written");
        EXPECT_EQ(causeOf(list, "/t/REPORT.doc"), "Report.doc and REPORT.doc are one name on this disk; REPORT.doc was not written");
        EXPECT_EQ(causeOf(list, "/t/SUB"), "Sub and SUB are one name on this disk; SUB and what it holds were not written");
        EXPECT_EQ(list.size(), 3u);  // the folder's one failure stands for what it holds
        EXPECT_EQ(server.requestsOf("/t/report.DOC") + server.requestsOf("/t/REPORT.doc") + server.requestsOf("/t/SUB/b.txt"), 0);
    }
}

// A real disk that folds letter case (FAT, as on a USB stick), found so by
// the engine's own probe, not told: the twins are named, the first intact.
TEST_F(Engine, ADiskThatFoldsLetterCaseIsFoundSoByAskingIt)
{
    testsupport::FatDisk disk;
    if (!disk.ready())
        GTEST_SKIP() << disk.why();
    lroot = disk.root() / "copy";
    lfolder = lroot.string();
    addTwins(server);
    Mirror mirror(rec.statusCallback());
    run(mirror, "/t");
    // fusefat takes no locks, so SQLite leaves its empty -wal and -shm
    // files beside the record at its close.
    std::vector<std::string> written = contents(lroot);
    written.erase(std::remove_if(written.begin(), written.end(),
                                 [](const std::string &name) { return name.rfind(FetchRecord::FILE_NAME, 0) == 0; }),
                  written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"Report.doc", "Sub/", "Sub/a.txt", "plain.txt"}));
    EXPECT_EQ(rec.status.back(), "Downloading files [3/5]: Ended with 3 failures");
    EXPECT_EQ(readAll(lroot / "Report.doc"), "one");
    EXPECT_EQ(causeOf(mirror.failures(), "/t/report.DOC"),
              "Report.doc and report.DOC are one name on this disk; report.DOC was not written");
}

// Nothing that failed as a twin is in the record: once the clash is gone
// (here: the retry writes where letter case counts), "Retry failed" fetches
// exactly the twins.
TEST_F(Engine, RetryFailedFetchesTheTwinsOnceTheyCanBeWritten)
{
    addTwins(server);
    auto first = std::make_unique<Mirror>(rec.statusCallback());
    first->setFoldsLetterCase(true);
    run(*first, "/t");
    ASSERT_EQ(rec.status.back(), "Downloading files [3/5]: Ended with 3 failures");

    server.resetCounters();
    Recorder again;
    Mirror second(again.statusCallback());
    second.retryFailed(*first);
    first.reset();
    second.setFoldsLetterCase(false);
    configure(second);
    testing::internal::CaptureStdout();
    second.read(server.baseUrl(), "/t", again.search());
    second.copy(lfolder, again.downloads());
    testing::internal::GetCapturedStdout();

    auto asked = server.requestedPaths();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"/t/REPORT.doc", "/t/SUB/b.txt", "/t/report.DOC"}));
    EXPECT_EQ(again.status.back(), "Downloading files [3/3]: Completed");
    EXPECT_EQ(readAll(lroot / "report.DOC"), "two");
    EXPECT_EQ(readAll(lroot / "SUB" / "b.txt"), "b");
}
