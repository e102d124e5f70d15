// What the mirror takes of a listing: a name listed many times is fetched
// once and named once; a name longer than a local file system holds is a
// failure that gives its length, not its text.
#include "enginefixture.h"
#include "mirror/failurereport.h"

using namespace enginetest;

TEST_F(Engine, RepeatedAndOverlongNamesAreNamedOnceAndFetchedAtMostOnce)
{
    server.addFile("/r/ok.txt", "ok");
    const std::string longName(300, 'x'), hugeName(2'000'000, 'y');  // the parser keeps 1,024 bytes of the second
    std::vector<std::pair<std::string, std::string>> rows(1000, {"gone.zip", "1 KB"});  // answers 404
    rows.insert(rows.end(), 3, {"ok.txt", "0 KB"});
    rows.insert(rows.end(), 2, {longName, "1 KB"});
    rows.push_back({hugeName, "1 KB"});
    server.setPage("/r", listingPage(rows));
    Mirror mirror(rec.statusCallback());
    run(mirror, "/r");

    EXPECT_EQ(server.requestsOf("/r/gone.zip"), 1);
    EXPECT_EQ(server.requestsOf("/r/ok.txt"), 1);
    EXPECT_EQ(contents(lroot), (std::vector<std::string>{"ok.txt"}));
    std::vector<std::string> lines;
    for (const auto &f : mirror.failures())
        if (f.relativePath != "/gone.zip" || f.cause.rfind("listed", 0) == 0)
            lines.push_back(failureLine(f));
    std::sort(lines.begin(), lines.end());
    const std::string tooLong = " long, longer than a local file system holds (255)";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "file   /gone.zip: listed 1000 times in its folder; fetched once, as its first entry says",
                         "file   /ok.txt: listed 3 times in its folder; fetched once, as its first entry says",
                         "file   /" + std::string(64, 'x') + "...: its name is 300 bytes" + tooLong,
                         "file   /" + std::string(64, 'y') + "...: its name is 2000000 bytes" + tooLong,
                     }));
    EXPECT_EQ(mirror.failures().size(), 5u);  // gone.zip's 404 besides
    std::error_code ec;
    EXPECT_LT(fs::file_size(mirror.reportPath(), ec), 4096u) << ec.message();
}

TEST(FailureReport, LongPathsAndCausesAreCutAndTheReportIsBounded)
{
    const std::string path = "/" + std::string(1'000'000, 'p');
    const MirrorFailure f{MirrorFailure::Kind::File, path, "/local" + path, "no such file: http://h" + path, path};
    const std::string line = failureLine(f);
    EXPECT_LT(line.size(), 5000u);
    EXPECT_NE(line.find(" [... "), std::string::npos) << line.substr(0, 100);
    EXPECT_LT(failureReport("http://h/x", "/copy", {f}).size(), 8000u);
    // 3,000 failures of some 6 KB each: the report stops at its bound.
    const std::string shorter = "/" + std::string(2000, 'p');
    const MirrorFailure g{MirrorFailure::Kind::File, shorter, "/local" + shorter, "cause " + shorter, shorter};
    const std::string report = failureReport("http://h/x", "/copy", std::vector<MirrorFailure>(3000, g));
    EXPECT_LT(report.size(), 17u * 1024 * 1024);
    EXPECT_NE(report.find(" more, not listed: the report stops at 16 MiB\n"), std::string::npos);
}

// Every failure counts; the list keeps the first of them, and the report
// says how many more there were.
TEST_F(Engine, ARunKeepsTheFirstFailuresAndCountsTheRest)
{
    const std::size_t kept = Mirror::MAX_LISTED_FAILURES, more = 5;
    std::vector<std::pair<std::string, std::string>> rows;
    for (std::size_t i = 0; i < kept + more; ++i)
        rows.push_back({std::to_string(i) + std::string(300, 'x'), "1 KB"});  // too long to write
    server.setPage("/many", listingPage(rows));
    Mirror mirror(rec.statusCallback());
    run(mirror, "/many");

    EXPECT_EQ(mirror.failures().size(), kept);
    EXPECT_EQ(mirror.unlistedFailures(), more);
    std::ifstream in(mirror.reportPath());
    std::string header;
    for (int i = 0; i < 5 && std::getline(in, header);)
        ++i;
    EXPECT_EQ(header, std::to_string(kept) + " files and 0 folders failed, and 5 more not kept in the list");
}
