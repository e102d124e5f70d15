/*
 * Runs whole mirrors against a test server and checks the result from four sides: the requests the
 * server counted, the status and progress texts, the captured console output, and the files on
 * disk. A run has two steps in a fixed order: read() lists the remote folders into a tree, then
 * copy() walks that tree and fetches what the destination lacks. Workers race in both steps, so
 * the tests sort requests or count texts where the order is open. Server counters live as long as
 * the test, which is why a second run is measured only after resetCounters().
 */
#include "enginefixture.h"
#include "platform/names.h"
#include "platform/system.h"

#include <QDir>

#include <map>

using namespace enginetest;

TEST_F(Engine, RemoteFolderWithAndWithoutTrailingSlash)
{
    // A single chain of one folder and one file leaves the workers nothing to race for: X is known
    // only after its parent is listed, and f.doc is fetched only once read() is over. The requests
    // can therefore be compared in order, without sorting.
    server.addFile("/a/b/X/f.doc", std::string(1536, 'f'));
    struct Case {
        std::string rfolder, firstStatus, listing, listingX, file;
    };
    // Requests never hold "//", whatever the folder as written.
    const Case cases[] = {
        {"/a/b/", "Searching: ", "/a/b/", "/a/b/X", "/a/b/X/f.doc"},
        {"/a/b", "Searching: b", "/a/b", "/a/b/X", "/a/b/X/f.doc"},
        {"//a//b//", "Searching: ", "/a/b/", "/a/b/X", "/a/b/X/f.doc"},
    };
    for (const auto &c : cases) {
        // The destination is emptied for each spelling. With f.doc still in place from the case
        // before, the run would find it unchanged and the third request would be missing.
        fs::remove_all(lroot);
        fs::create_directory(lroot);
        server.resetCounters();
        Recorder r;
        Mirror mirror(r.statusCallback());
        configure(mirror);
        // GoogleTest allows one stdout capture at a time, so it has to be collected before the
        // next pass of the loop starts another.
        testing::internal::CaptureStdout();
        mirror.read(server.baseUrl(), c.rfolder, r.search());
        mirror.copy(lfolder, r.downloads());
        const std::string out = testing::internal::GetCapturedStdout();

        ASSERT_GE(r.status.size(), 2u);
        // The first status shows what follows the last slash of the folder as written: "b" for
        // "/a/b", and nothing for "/a/b/".
        EXPECT_EQ(r.status[0], c.firstStatus);
        EXPECT_EQ(r.status[1], "Searching: X");
        EXPECT_EQ(server.requestedTargets(), (std::vector<std::string>{c.listing, c.listingX, c.file}));
        // The heading repeats the folder exactly as the caller wrote it, doubled slashes included;
        // only the request paths are normalised.
        EXPECT_EQ(out, " [R] / (HOME: " + c.rfolder + ")\n    [D] /X\n");
        // X is the only leaf folder and inherits the whole share of its parent, so the search
        // makes one report, 100.
        EXPECT_EQ(r.p1, std::vector<int>{100});
        EXPECT_EQ(r.status.back(), "Downloading files [1/1]: Completed");
        EXPECT_EQ(r.p2.back(), 100);
        EXPECT_EQ(contents(lroot), (std::vector<std::string>{"X/", "X/f.doc"}));
        EXPECT_EQ(fs::file_size(lroot / "X" / "f.doc"), 1536u);
        EXPECT_EQ(mtimeOf(lroot / "X" / "f.doc"), LAST_MODIFIED_EPOCH);
        // Creating f.doc inside X changes the modification time of X, so the folder's date
        // survives only if it is set after its files are written.
        EXPECT_EQ(mtimeOf(lroot / "X"), FOLDER_DATE_EPOCH);
    }
}

// Progress is split by share: a folder divides its share evenly among its subfolders, and a folder
// without any reports the sum reached so far. The percentage is cut, not rounded, so 0.1 added ten
// times in binary floating point gives 0.9999999999999999 and shows as 99.
TEST_F(Engine, SearchProgressOfLeafFolders)
{
    // Ten shares of 0.1 add up to just below 1: the last report is 99.
    for (int i = 0; i < 10; ++i)
        server.addFile("/ten/L" + std::to_string(i) + "/f.txt", "x");
    // A mirrored folder without subfolders is a leaf itself and holds the full share of 1, which
    // gives exactly 100.
    server.addFile("/flat/f.txt", "x");
    const std::pair<std::string, int> cases[] = {{"/ten", 99}, {"/flat", 100}};
    for (const auto &[rfolder, last] : cases) {
        Recorder r;
        Mirror mirror(r.statusCallback());
        testing::internal::CaptureStdout();
        mirror.read(server.baseUrl(), rfolder, r.search());
        const std::string out = testing::internal::GetCapturedStdout();
        // Reports come in the order of their shares, however the workers race.
        EXPECT_TRUE(std::is_sorted(r.p1.begin(), r.p1.end())) << rfolder;
        EXPECT_EQ(r.p1.back(), last) << rfolder;
        EXPECT_EQ(r.p1.size(), rfolder == "/ten" ? 10u : 1u);
        // One line is printed per folder, the mirrored one included: 1 + 10 for "/ten", 1 for
        // "/flat".
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), rfolder == "/ten" ? 11 : 1);
    }
}

// Nothing below a folder that can not be listed is known: when it is the
// mirrored folder itself, the run ends there, and says so.
TEST_F(Engine, FailingRootListingEndsTheRun)
{
    server.setStatus("/r", 404);
    Mirror mirror(rec.statusCallback(), rec.messageCallback());
    const std::string out = run(mirror, "/r");
    ASSERT_EQ(rec.messages.size(), 2u);
    EXPECT_EQ(rec.messages[0], "During DTS, failed to retrieve folder (/r)");
    EXPECT_EQ(rec.messages[1].rfind("  : HTTP Error 404", 0), 0u) << rec.messages[1];
    // Both messages also go to the console, and they come before anything else the run prints
    // there.
    EXPECT_EQ(out.rfind(rec.messages[0] + "\n" + rec.messages[1] + "\n", 0), 0u) << out;
    EXPECT_EQ(server.requestsOf("/r"), 1);  // a 404 is not tried again
    // The message starts with the four characters "  : ", and dropping them leaves the cause,
    // which the status and fatalError() give in the same words.
    EXPECT_EQ(rec.status.back(), "ERROR: " + rec.messages[1].substr(4));
    EXPECT_EQ(mirror.fatalError(), rec.messages[1].substr(4));
    for (const auto &s : rec.status)
        EXPECT_EQ(s.find("Completed"), std::string::npos) << s;
    EXPECT_TRUE(rec.p2.empty());
    // copy() ends before it makes the destination, so a failed listing leaves no empty folder that
    // could pass for a finished mirror.
    EXPECT_FALSE(fs::exists(lroot));
    ASSERT_EQ(mirror.failures().size(), 1u);
    EXPECT_EQ(mirror.failures()[0].kind, MirrorFailure::Kind::Folder);
    EXPECT_NE(out.find("Failure report: " + mirror.reportPath()), std::string::npos);
}

// A pause during the search leaves a partial tree, and the copy() that follows must do nothing
// with it.
TEST_F(Engine, StopDuringDiscovery)
{
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            server.addFile("/s/D" + std::to_string(i) + "/E" + std::to_string(j) + "/f.txt", "x");
    // The delay keeps listings outstanding when the pause arrives; with instant answers the search
    // could be over before it took effect.
    server.setLatencyMs(20);
    Mirror mirror(rec.statusCallback());
    // Searchers report from their own threads.
    std::atomic<int> searched{0};
    rec.onStatus = [&](const std::string &t) {
        // The atomic increment yields the value 3 to exactly one thread, so pause() is called once
        // even when several searchers report together.
        if (t.rfind("Searching: ", 0) == 0 && ++searched == 3)
            mirror.pause();
    };
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    mirror.read(server.baseUrl(), "/s", rec.search());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // The tree stays available after a stop, holding the folders found until then.
    ASSERT_NE(mirror.tree(), nullptr);
    // The full tree would have 1 + 5 + 25 = 31 folders.
    EXPECT_LT(mirror.tree()->nfolders, 31);
    EXPECT_EQ(out.rfind(" [R] / (HOME: /s)\n", 0), 0u) << out;
    EXPECT_NE(err.find("Mirror Stopped"), std::string::npos);

    // The number of statuses is noted before copy(), so that a single further text from the
    // stopped mirror would show.
    const auto statuses = rec.status.size();
    server.resetCounters();
    mirror.copy(lfolder, rec.downloads());
    EXPECT_EQ(rec.status.size(), statuses);
    EXPECT_TRUE(rec.p2.empty());
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(fs::exists(lroot));
}

TEST_F(Engine, StopDuringDownloads)
{
    const int N = 40;
    // The size encodes the number in the name, so a file on disk can be checked by itself: f7.bin
    // must hold 3007 bytes.
    for (int i = 0; i < N; ++i)
        server.addFile("/s/f" + std::to_string(i) + ".bin", std::string(3000 + i, 'b'));
    server.setLatencyMs(20);
    Mirror mirror(rec.statusCallback());
    rec.onStatus = [&](const std::string &t) {
        if (t == "Downloading files [5/40]")
            mirror.pause();
    };
    run(mirror, "/s");

    const auto stopped = rec.count("Downloading stopped");
    // Each worker reports its own stop once, which makes the count equal to the number of workers.
    EXPECT_EQ(stopped, NUM_WORKERS);
    const std::string last = rec.status.back();
    // How many files finish around the pause depends on timing, so the count is read from the
    // mirror and only required to be below 40.
    const int done = mirror.downloaded();
    EXPECT_LT(done, N);
    // Files not reached before the stop are no failures, yet the text says "Ended" rather than
    // "Completed" because some are missing.
    EXPECT_EQ(last, "Downloading files [" + std::to_string(done) + "/40]: Ended with 0 failures");
    // Every "Downloading stopped" comes before the end text.
    const auto firstStopped = std::find(rec.status.begin(), rec.status.end(), "Downloading stopped");
    EXPECT_EQ(std::count(firstStopped, rec.status.end() - 1, std::string("Downloading stopped")), stopped);
    EXPECT_EQ(rec.p2.back(), 100);
    // What is on disk is complete, and no temporary file is left.
    int files = 0;
    for (const auto &e : fs::directory_iterator(lroot)) {
        const std::string name = e.path().filename().string();
        // The run keeps its own record of what it fetched in the destination; it is not a download
        // and its name carries no size.
        if (name == FetchRecord::FILE_NAME)
            continue;
        ASSERT_EQ(name.find("__ZRK"), std::string::npos) << name;
        // stoul stops at the first character that is no digit, so "f12.bin" without its "f" gives
        // 12 and an expected size of 3012.
        EXPECT_EQ(fs::file_size(e.path()), 3000u + std::stoul(name.substr(1)));
        ++files;
    }
    EXPECT_EQ(files, done);
}

// A stop ends the transfer in flight; the file is neither done nor failed,
// and its temporary file goes.
TEST_F(Engine, AbortEndsTheTransferInFlight)
{
    // At 50 MiB the transfer is still under way when the abort, called as the download is
    // announced, takes effect.
    server.addGeneratedFile("/s/big.bin", 50 * 1024 * 1024);
    // The callback is handed to the constructor of the very object it has to stop, so it reaches
    // it through a pointer filled in afterwards. It is first called from run(), when the pointer
    // is set.
    Mirror *engine = nullptr;
    Mirror mirror(rec.statusCallback(), [&](const std::string &t) {
        if (t == "Downloading: big.bin")
            engine->abort();
    });
    engine = &mirror;
    run(mirror, "/s");
    EXPECT_EQ(mirror.failed(), 0);
    EXPECT_GE(rec.count("Downloading stopped"), 1);
    EXPECT_EQ(rec.status.back(), "Downloading files [0/1]: Ended with 0 failures");
    EXPECT_TRUE(contents(lroot).empty());
}

TEST_F(Engine, SecondRunRequestsNoFile)
{
    server.addFile("/s/a.txt", std::string(1536, 'a'));
    server.addFile("/s/X/b.txt", std::string(1600, 'b'));
    // An empty file has to be recognised as already present too, although it has no content to
    // compare.
    server.addFile("/s/X/Y/c.txt", "");
    {
        Mirror first(rec.statusCallback());
        run(first, "/s");
        EXPECT_EQ(first.downloaded(), 3);
    }
    server.resetCounters();
    Recorder again;
    Mirror second(again.statusCallback());
    testing::internal::CaptureStdout();
    second.read(server.baseUrl(), "/s");
    // Both steps are called without a progress callback here; the status callback alone is enough
    // for a run.
    second.copy(lfolder);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(server.fileRequestCount(), 0);
    // Listings are always needed to learn what changed: one each for /s, /s/X and /s/X/Y. The
    // files found in place still count as done in the status below.
    EXPECT_EQ(server.listingRequestCount(), 3);
    EXPECT_EQ(again.status.back(), "Downloading files [3/3]: Completed");
    EXPECT_EQ(contents(lroot), (std::vector<std::string>{"X/", "X/Y/", "X/Y/c.txt", "X/b.txt", "a.txt"}));
}

// Names that begin or end with blanks, as their links give them, are
// listed, fetched and written as they are; a second run finds them in place.
TEST_F(Engine, NamesWithBlanksAroundThemAreCopied)
{
    server.addFile("/b/ lead", "lead");
    server.addFile("/b/trail ", "trail");
    server.addFile("/b/ both / lead.doc", "inner");
    server.addFile("/b/ both /trail ", "inner trail");
    Mirror mirror(rec.statusCallback());
    run(mirror, "/b");

    EXPECT_EQ(rec.status.back(), "Downloading files [4/4]: Completed");
    auto targets = server.requestedTargets();
    std::sort(targets.begin(), targets.end());
    // Blanks travel as %20 in the request path, at either end of a name and in folder names alike,
    // while the local names keep the blank itself.
    EXPECT_EQ(targets, (std::vector<std::string>{"/b", "/b/%20both%20", "/b/%20both%20/%20lead.doc",
                                                 "/b/%20both%20/trail%20", "/b/%20lead", "/b/trail%20"}));
    EXPECT_EQ(contents(lroot),
              (std::vector<std::string>{" both /", " both / lead.doc", " both /trail ", " lead", "trail "}));
    const std::pair<const char *, const char *> files[] = {
        {" lead", "lead"}, {"trail ", "trail"}, {" both / lead.doc", "inner"}, {" both /trail ", "inner trail"}};
    for (const auto &[name, content] : files) {
        std::ifstream in(lroot / name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content) << name;
    }
    EXPECT_EQ(mtimeOf(lroot / " both "), FOLDER_DATE_EPOCH);

    server.resetCounters();
    Recorder again;
    Mirror second(again.statusCallback());
    run(second, "/b");
    EXPECT_EQ(server.fileRequestCount(), 0);
    EXPECT_EQ(again.status.back(), "Downloading files [4/4]: Completed");
}

TEST_F(Engine, NamesThatLeaveTheFolderAreNeitherListedNorWritten)
{
    server.addFile("/m/ok.txt", "ok");
    server.addFile("/m/good/g.txt", "g");
    // The page set here replaces the one made from the added files, which allows names no real
    // file could have. "gone.txt" is listed but has no file behind it, so asking for it gives a
    // 404.
    server.setPage("/m", listingPage({{"..", ""}, {".", ""}, {"", ""}, {"good", ""}, {"ok.txt", "0 KB"},
                                      {"a\\b", "0 KB"}, {"gone.txt", "0 KB"}}));
    Mirror mirror(rec.statusCallback());
    const std::string out = run(mirror, "/m");

    auto targets = server.requestedTargets();
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"/m", "/m/gone.txt", "/m/good", "/m/good/g.txt", "/m/ok.txt"}));
    // The refused name is printed in quotes, so that an empty one can still be seen.
    for (const char *name : {"\"..\"", "\".\"", "\"\""})
        EXPECT_NE(out.find("Not searching the folder " + std::string(name) + " in /"), std::string::npos)
            << out;
    // The three refused folders stay in the tree beside /m and good. Their shares of the progress
    // count as well: four shares of 0.25 reach 100, which good alone would not.
    EXPECT_EQ(mirror.tree()->nfolders, 5);
    EXPECT_EQ(*std::max_element(rec.p1.begin(), rec.p1.end()), 100);
    EXPECT_EQ(contents(lroot), (std::vector<std::string>{"good/", "good/g.txt", "ok.txt"}));
    EXPECT_EQ(mirror.failed(), 2);  // "a\b" and the file that answers 404
    EXPECT_EQ(rec.status.back(), "Downloading files [2/4]: Ended with 2 failures");
}

// Names that this system would read as a drive, a stream, a device or too
// long a name are failures that give the cause; their neighbours, and a name
// at the limit, are written; nothing appears outside the destination.
TEST_F(Engine, NamesTheSystemRefusesAreNamedFailures)
{
    // The limit is tested from both sides: a name of exactly this length is written, one byte more
    // is refused on every system.
    const std::string longest(platform::MAX_NAME_LENGTH, 'L');
    const struct Case {
        std::string name;
        bool refused;
    } cases[] = {
        {"C:evil.txt", platform::IS_WINDOWS}, {"a:stream", platform::IS_WINDOWS}, {"CON.txt", platform::IS_WINDOWS},
        {"dot.", platform::IS_WINDOWS},       {longest, false},                   {longest + "L", true},
        {"plain.txt", false},
    };
    for (const Case &c : cases)
        server.addFile("/n/sub/" + c.name, "x");
    Mirror mirror(rec.statusCallback());
    run(mirror, "/n");

    // A name too long for any folder is refused as its folder is listed,
    // named by its beginning and its length; the others by their cause.
    const auto expectedFailure = [&](const std::string &name) -> std::pair<std::string, std::string> {
        if (name.size() > platform::MAX_NAME_LENGTH)
            return {"/sub/" + name.substr(0, 64) + "...",
                    "its name is " + std::to_string(name.size()) + " bytes long, longer than a local file system holds"};
        return {"/sub/" + name, "\"" + name + "\" can not be a local name: "};
    };
    std::vector<std::string> written{"sub/"};
    std::map<std::string, std::string> failed;
    for (const Case &c : cases) {
        if (c.refused)
            failed.insert(expectedFailure(c.name));
        else
            written.push_back("sub/" + c.name);
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(contents(lroot), written);
    std::map<std::string, std::string> named;
    // The comparison works in both directions: a failure not foreseen stops the test inside the
    // loop, and one that never came leaves the two maps different after it.
    for (const MirrorFailure &f : mirror.failures()) {
        const auto expected = failed.find(f.relativePath);
        ASSERT_NE(expected, failed.end()) << f.relativePath;
        EXPECT_EQ(f.cause.rfind(expected->second, 0), 0u) << f.cause;
        named.insert(*expected);
    }
    EXPECT_EQ(named, failed);
    // Beside the destination only what the run keeps there.
    QStringList beside = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    beside.removeAll(QStringLiteral("reports"));
    EXPECT_EQ(beside, QStringList{QStringLiteral("copy")});
}

// With the queue full, a worker lists the folder itself instead of waiting:
// ten workers on a queue of one job must still find the whole tree.
TEST_F(Engine, TinyQueueBoundOnAWideTree)
{
    // The tree has 1 + 40 + 80 = 121 folders and 80 files, and late.txt makes the 81st. If workers
    // waited for room in the full queue instead, all of them could end up waiting with nobody left
    // to take a job.
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 2; ++j)
            server.addFile("/w/D" + std::to_string(i) + "/E" + std::to_string(j) + "/g.txt", "g");
    server.addFile("/w/D0/late.txt", "l");
    Mirror mirror(rec.statusCallback());
    mirror.setQueueBound(1);
    run(mirror, "/w");

    EXPECT_EQ(mirror.tree()->nfolders, 121);
    EXPECT_EQ(mirror.tree()->nfiles, 81);
    // Within a folder, files come before subfolders. D0 is the one that puts this to the test, as
    // it holds late.txt beside E0 and E1; in a folder without subfolders the range checked is
    // empty and passes.
    for (const Tree::DirNode *folder : mirror.tree()->folders()) {
        const auto firstDir = std::find_if(folder->children.begin(), folder->children.end(),
                                           [](const auto &c) { return c->isfolder(); });
        EXPECT_TRUE(std::none_of(firstDir, folder->children.end(), [](const auto &c) { return c->isfile(); }))
            << folder->fullpath();
    }
    EXPECT_EQ(rec.status.back(), "Downloading files [81/81]: Completed");
    EXPECT_TRUE(fs::is_regular_file(lroot / "D39" / "E1" / "g.txt"));
}

// Failing files count as failed with a clear text; the run goes on and
// nothing already on disk is damaged.
TEST_F(Engine, BadFilesFailAndTheRunGoesOn)
{
    server.addFile("/b/ok.txt", "ok");
    server.addFile("/b/busy.txt", "busy");
    server.setStatus("/b/busy.txt", 503);
    server.addFile("/b/blocked.txt", "blocked");
    server.addGeneratedFile("/b/cut.bin", 100000);
    // The body ends only 50 bytes short of the 100000 announced, and even so nearly complete a
    // file must not be kept.
    server.setTruncated("/b/cut.bin", 99950);
    // A folder with content stands where blocked.txt has to go. The run must neither replace it
    // nor touch keep.txt inside it.
    fs::create_directories(lroot / "blocked.txt");
    { std::ofstream(lroot / "blocked.txt" / "keep.txt") << "keep"; }

    Mirror mirror(rec.statusCallback(), rec.messageCallback());
    const std::string out = run(mirror, "/b");

    EXPECT_EQ(mirror.failed(), 3);
    EXPECT_EQ(rec.status.back(), "Downloading files [1/4]: Ended with 3 failures");
    int errors = 0;
    for (const auto &s : rec.status)
        errors += s.rfind("ERROR: ", 0) == 0;
    EXPECT_EQ(errors, 2);  // the folder in the file's place, the body cut off
    // The temporary folder's path differs between runs, so the expected length is worked out from
    // the normalised path.
    const std::string blockedLen = std::to_string((lroot / "blocked.txt").lexically_normal().string().size());
    EXPECT_NE(out.find("    abspath len = " + blockedLen + "\n"), std::string::npos) << out;
    const auto failure = std::find_if(rec.messages.begin(), rec.messages.end(), [](const std::string &m) {
        return m.rfind("Can not download: ", 0) == 0;
    });
    ASSERT_NE(failure, rec.messages.end());
    EXPECT_EQ(failure->rfind("Can not download: " + server.baseUrl() + "/b/busy.txt\n - cause: ", 0), 0u) << *failure;
    EXPECT_NE(failure->find("503"), std::string::npos) << *failure;
    EXPECT_EQ(contents(lroot), (std::vector<std::string>{"blocked.txt/", "blocked.txt/keep.txt", "ok.txt"}));
}

// A folder answered with something that is no listing, or with a page past
// the parser's bounds, is a failed folder, not an empty one; what was
// already mirrored below it stays on disk.
TEST_F(Engine, AnswersThatAreNoListingFailTheirFolder)
{
    server.addFile("/n/a.txt", "a");
    server.addFile("/n/login/kept.txt", "k");
    server.setPage("/n/login", "<html><body><form>Please log in <input name=u></form></body></html>");
    server.addFile("/n/deep/kept.txt", "k");
    // The 20000 elements are never closed, so all would be open at once, twice the limit of 10000
    // named in the expected cause.
    std::string deep = "<table>";
    for (int i = 0; i < 20000; ++i)
        deep += "<div>";
    server.setPage("/n/deep", deep);
    fs::create_directories(lroot / "login");
    { std::ofstream(lroot / "login" / "kept.txt") << "kept"; }

    Mirror mirror(rec.statusCallback(), rec.messageCallback());
    run(mirror, "/n");

    std::vector<std::string> causes;
    for (const auto &f : mirror.failures()) {
        EXPECT_EQ(f.kind, MirrorFailure::Kind::Folder) << f.cause;
        causes.push_back(f.remotePath + " " + f.cause);
    }
    std::sort(causes.begin(), causes.end());
    EXPECT_EQ(causes, (std::vector<std::string>{
                          "/n/deep Listing page nested too deeply (more than 10000 elements open at once): "
                              + server.baseUrl() + "/n/deep",
                          "/n/login No folder listing in the answer: " + server.baseUrl() + "/n/login"}));
    // Files below a folder that could not be listed are unknown and do not enter the total: a.txt
    // alone gives [1/1], and the two failures are the folders.
    EXPECT_EQ(rec.status.back(), "Downloading files [1/1]: Ended with 2 failures");
    EXPECT_EQ(server.requestsOf("/n/login"), 1);  // not tried again
    // The folder deep is made although its listing failed, and stays empty; the earlier copy in
    // login is not taken for something the server has removed.
    EXPECT_EQ(contents(lroot), (std::vector<std::string>{"a.txt", "deep/", "login/", "login/kept.txt"}));
}
