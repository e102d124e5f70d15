// Failures of the server: which are tried again, what counts in the end,
// what a retry of a run asks for, and how soon a stop ends a stalled run.
#include "enginefixture.h"

#include <thread>

using namespace enginetest;

namespace {

// Counts the lines of `out` that begin with `prefix`. The loop finds those after a newline, so one
// on the very first line, which has no newline before it, is added at the end.
int countLines(const std::string &out, const std::string &prefix)
{
    int n = 0;
    // The step past each match is needed: without it the next search would find the same newline
    // again and never end.
    for (size_t pos = 0; (pos = out.find("\n" + prefix, pos)) != std::string::npos; ++pos)
        ++n;
    return n + (out.rfind(prefix, 0) == 0);
}

// Looks for the marker of an unfinished download in the file names at any depth. The iterator
// throws when `root` does not exist, so callers that can't be sure of the folder test for it
// first.
bool hasTemporary(const fs::path &root)
{
    for (const auto &e : fs::recursive_directory_iterator(root))
        if (e.path().filename().string().find("__ZRK") != std::string::npos)
            return true;
    return false;
}

// Waits (with a deadline) until `done` holds.
template <typename Pred>
bool waitFor(Pred done, std::chrono::seconds limit = std::chrono::seconds(10))
{
    // The deadline is on the steady clock, which a change of the system time does not move. The
    // condition is tested before the deadline, so one that already holds succeeds whatever the
    // limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

// Each case sets up its own trouble on the server, one run meets them all, and the checks then
// compare the requests the server counted with the files, the failures and the printed lines.
TEST_F(Engine, PassingFailuresAreTriedAgainAndOnlyTheLastCounts)
{
    struct Case {
        std::string name;
        std::function<void(testsupport::ListingServer &, const std::string &)> serve;
        // All requests for the file, the first included: one 503 and then the file makes 2.
        int requests;
        bool complete;
        std::string cause;  // in the failure, when it fails
    };
    // The 404 and 403 cases have five refusals ready but expect one request, so a retry would show
    // in the count. The 503 that never ends stops at 4: the first try and three more.
    const Case cases[] = {
        {"busy-once.bin", [](auto &s, auto &p) { s.failNext(p, 503, 1); }, 2, true, ""},
        {"later.bin", [](auto &s, auto &p) { s.failNext(p, 503, 1, std::string("1")); }, 2, true, ""},
        {"too-many.bin", [](auto &s, auto &p) { s.failNext(p, 429, 2); }, 3, true, ""},
        {"reset-once.bin", [](auto &s, auto &p) { s.cutNext(p, 1); }, 2, true, ""},
        {"missing.bin", [](auto &s, auto &p) { s.failNext(p, 404, 5); }, 1, false, "HTTP Error 404"},
        {"forbidden.bin", [](auto &s, auto &p) { s.failNext(p, 403, 5); }, 1, false, "HTTP Error 403"},
        {"always-busy.bin", [](auto &s, auto &p) { s.setStatus(p, 503); }, 4, false, "HTTP Error 503"},
    };
    for (const auto &c : cases) {
        const std::string path = "/t/" + c.name;
        server.addFile(path, std::string(3000, 'r'));
        c.serve(server, path);
    }
    // Listings too: one answers on the second attempt, one never.
    server.addFile("/t/later/inside.txt", "inside");
    // A folder's path stands for its listing here, so this 502 meets the request for the listing
    // and not the file inside.
    server.failNext("/t/later", 502, 1);
    server.addFolder("/t/down");
    server.setStatus("/t/down", 500);

    Mirror mirror(rec.statusCallback());
    const std::string out = run(mirror, "/t");

    int retries = 0, failures = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server.requestsOf("/t/" + c.name), c.requests);
        EXPECT_EQ(fs::exists(lroot / c.name), c.complete);
        // Every request after the first was a retry; over the table that makes 1 + 1 + 2 + 1 + 0 +
        // 0 + 3 = 8.
        retries += c.requests - 1;
        failures += !c.complete;
        const auto list = mirror.failures();
        const auto f = std::find_if(list.begin(), list.end(),
                                    [&](const MirrorFailure &m) { return m.remotePath == "/t/" + c.name; });
        // A file is among the failures exactly when it did not complete, so one that came on a
        // later try must leave no entry for its earlier ones.
        ASSERT_EQ(f != list.end(), !c.complete);
        if (f != list.end()) {
            EXPECT_EQ(f->localPath, lfolder + "/" + c.name);
            EXPECT_NE(f->cause.find(c.cause), std::string::npos) << f->cause;
        }
    }
    // Retries of listings are printed with other words, so this prefix counts the files alone.
    EXPECT_EQ(countLines(out, "Retrying /t/"), retries) << out;
    EXPECT_EQ(server.requestsOf("/t/later"), 2);
    EXPECT_EQ(server.requestsOf("/t/down"), 4);
    EXPECT_EQ(countLines(out, "Retrying the listing of /t/"), 1 + 3) << out;
    EXPECT_TRUE(fs::is_regular_file(lroot / "later" / "inside.txt"));
    EXPECT_EQ(mirror.failedFolders(), 1);
    // Five done are the four cases that complete and inside.txt; eight are the seven cases and
    // inside.txt. The failures are the three files and the folder whose listing never came.
    EXPECT_EQ(rec.status.back(), "Downloading files [5/8]: Ended with " + std::to_string(failures + 1) + " failures");
    EXPECT_EQ(rec.count("Downloading files [5/8]: Completed"), 0);
    EXPECT_FALSE(hasTemporary(lroot));
}

// A body whose length the server did not vouch for must match the listing
// before it takes the final name; an older copy stays otherwise.
TEST_F(Engine, UnvouchedBodiesAreCheckedAgainstTheListing)
{
    fs::create_directories(lroot);
    // The old copy is 8 bytes long, which the size checks below use to tell it from a new
    // download.
    const auto writeOld = [&](const std::string &name) { std::ofstream(lroot / name) << "old copy"; };

    // Without Content-Length.
    server.setOmitContentLength(true);
    server.addFile("/u/short.bin", std::string(1000, 's'));
    server.setListingSizeOverride("/u/short.bin", "2 KB");
    server.addFile("/u/whole.bin", std::string(2048, 'w'));
    writeOld("short.bin");
    writeOld("whole.bin");
    {
        Mirror mirror(rec.statusCallback());
        run(mirror, "/u");
        ASSERT_EQ(mirror.failures().size(), 1u);
        // 1000 bytes are 0.97 KB and are shown as 0,9: the digit is cut off, not rounded. In the
        // same way 1500 bytes, 1.46 KB, give 1,4 further down.
        EXPECT_EQ(mirror.failures()[0].cause.rfind("size 0,9 KB does not match the listing's 2 KB", 0), 0u)
            << mirror.failures()[0].cause;
    }
    EXPECT_EQ(fs::file_size(lroot / "short.bin"), 8u);
    EXPECT_EQ(fs::file_size(lroot / "whole.bin"), 2048u);

    // With a Content-Encoding that was not asked for, the length vouches for
    // the encoded bytes only; with none, a length outside the listing's size
    // fails all the same (a page sent in the file's place).
    server.setOmitContentLength(false);
    server.addFile("/e/encoded.bin", std::string(700, 'z'));
    server.setContentEncoding("/e/encoded.bin", "gzip");
    server.setListingSizeOverride("/e/encoded.bin", "2 KB");
    server.addFile("/e/revised.bin", std::string(1500, 'v'));
    server.setListingSizeOverride("/e/revised.bin", "2 KB");
    fs::remove_all(lroot);
    fs::create_directories(lroot);
    // Only encoded.bin gets an older copy, so the end of the test sees both outcomes of a failure:
    // the old file kept, and no file where there was none.
    writeOld("encoded.bin");
    {
        Mirror mirror(rec.statusCallback());
        run(mirror, "/e");
        auto failures = mirror.failures();
        ASSERT_EQ(failures.size(), 2u);
        // Several workers fetch the files, so the order of the failures is not fixed; sorting
        // makes the indexes below reliable.
        std::sort(failures.begin(), failures.end(),
                  [](const MirrorFailure &a, const MirrorFailure &b) { return a.remotePath < b.remotePath; });
        EXPECT_EQ(failures[0].remotePath, "/e/encoded.bin");
        EXPECT_NE(failures[0].cause.find("does not match the listing's 2 KB"), std::string::npos);
        EXPECT_EQ(failures[1].remotePath, "/e/revised.bin");
        EXPECT_EQ(failures[1].cause.rfind("size 1,4 KB does not match the listing's 2 KB", 0), 0u) << failures[1].cause;
    }
    EXPECT_EQ(fs::file_size(lroot / "encoded.bin"), 8u);
    EXPECT_FALSE(fs::exists(lroot / "revised.bin"));
    EXPECT_FALSE(hasTemporary(lroot));
}

TEST_F(Engine, RetryFailedAsksOnlyForWhatFailed)
{
    server.addFile("/r/ok1.txt", "one");
    server.addFile("/r/ok2.txt", "two");
    server.addFile("/r/bad.txt", "bad");
    // One 404 is enough to fail the first run, since a 404 is not tried again within a run, and it
    // is used up by the time of the retry.
    server.failNext("/r/bad.txt", 404, 1);
    server.addFile("/r/D/f.txt", "in D");
    server.addFile("/r/D/E/g.txt", "in E");
    server.failNext("/r/D", 404, 1);
    server.addFile("/r/K/k.txt", "fine");

    auto first = std::make_unique<Mirror>(rec.statusCallback());
    run(*first, "/r");
    // The listing of D failed, so its two files were never seen: the total of 4 is ok1, ok2, bad
    // and k.txt, of which three came.
    EXPECT_EQ(rec.status.back(), "Downloading files [3/4]: Ended with 2 failures");
    ASSERT_EQ(first->failures().size(), 2u);
    std::ifstream reportFile(first->reportPath());
    const std::string report{std::istreambuf_iterator<char>(reportFile), {}};
    EXPECT_NE(report.find("file   /r/bad.txt\n  to:    " + lfolder + "/bad.txt\n  cause: HTTP Error 404"), std::string::npos)
        << report;
    EXPECT_NE(report.find("folder /r/D\n"), std::string::npos) << report;

    server.resetCounters();
    Recorder again;
    Mirror second(again.statusCallback());
    // The failures are handed over before `read`, while the first mirror still exists; it is
    // destroyed right after, so the second can't lean on it.
    second.retryFailed(*first);
    first.reset();  // the retry owns what it took over
    configure(second);
    testing::internal::CaptureStdout();
    second.read(server.baseUrl(), "/r", again.search());
    second.copy(lfolder, again.downloads());
    testing::internal::GetCapturedStdout();

    auto asked = server.requestedPaths();
    std::sort(asked.begin(), asked.end());
    // Neither /r nor /r/K is listed again: the file is asked for directly, and only the failed
    // folder is walked, down to its subfolder.
    EXPECT_EQ(asked, (std::vector<std::string>{"/r/D", "/r/D/E", "/r/D/E/g.txt", "/r/D/f.txt", "/r/bad.txt"}));
    EXPECT_EQ(again.status.back(), "Downloading files [3/3]: Completed");
    EXPECT_EQ(again.p1.back(), 100);
    EXPECT_TRUE(second.failures().empty());
    EXPECT_EQ(contents(lroot), (std::vector<std::string>{"D/", "D/E/", "D/E/g.txt", "D/f.txt", "K/", "K/k.txt",
                                                         "bad.txt", "ok1.txt", "ok2.txt"}));
}

// Neither a listing nor a transfer that stalls holds a stop: each ends at
// once, well before the stall limit, and leaves no temporary file.
TEST_F(Engine, StopEndsStalledListingsAndTransfers)
{
    using namespace std::chrono;
    constexpr auto BOUND = seconds(5);  // the stall limit is 60 s

    server.addFile("/s/quick/a.txt", "a");
    server.addFile("/s/slow/b.txt", "b");
    server.setStalled("/s/slow", true);
    server.addGeneratedFile("/t/big.bin", 400000);
    server.setStalled("/t/big.bin", true);

    for (const std::string rfolder : {"/s", "/t"}) {
        SCOPED_TRACE(rfolder);
        fs::remove_all(lroot);
        Recorder r;
        Mirror mirror(r.statusCallback());
        configure(mirror);
        // Both calls block, so they run on a thread of their own while the test stops the mirror.
        // `copy` follows even when `read` was stopped, so it too has to return for the join to
        // end.
        std::thread runner([&] {
            mirror.read(server.baseUrl(), rfolder);
            mirror.copy(lfolder);
        });
        // The stop must come while the server is holding a response back; sooner, it would not
        // test a stall.
        ASSERT_TRUE(waitFor([&] { return server.stalledNow() > 0; }));
        if (rfolder == "/t") {
            // Waiting for the temporary file gives the later check its meaning: there was one to
            // remove.
            ASSERT_TRUE(waitFor([&] { return fs::exists(lroot) && hasTemporary(lroot); }));
        }
        const auto stop = steady_clock::now();
        mirror.pause();
        runner.join();
        EXPECT_LT(steady_clock::now() - stop, BOUND);
        // What a stop cut short is not counted as a failure.
        EXPECT_TRUE(mirror.failures().empty());
        // A run stopped during the listings may not have created the destination yet.
        if (fs::exists(lroot)) {
            EXPECT_FALSE(hasTemporary(lroot));
            EXPECT_FALSE(fs::exists(lroot / "big.bin"));
        }
    }
}
