/*
 * Runs the explorer's and the mirror's download functions against a test server and checks the
 * result, the messages, the requests and the files left on disk. The fixture gives each test a new
 * server and an empty folder; a test puts a file on the server, may prepare a local one, and calls
 * the function. The explorer's function goes by a record of the listing's date and size and
 * numbers a name that is taken, while the mirror's compares sizes and keeps no record. In both, a
 * failed request is a result, but a body cut off is an exception.
 */
#include "listingserver.h"
#include "platform/names.h"
#include "platform/system.h"
#include "remote/download.h"
#include "remote/filetime.h"
#include "net/http.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using remote::ProxySettings;

namespace {

const std::string LAST_MODIFIED = "Sun, 30 Apr 2023 12:34:56 GMT";
// Seconds since 1970 in UTC: 1682812800 for the midnight that starts 30 April 2023, plus 45296 for
// 12:34:56. The server also gives this moment for a file added without a date, which the test of a
// replaced file relies on.
constexpr std::int64_t LAST_MODIFIED_EPOCH = 1682858096;

// A file that can not be opened reads as an empty string, just like an empty file, so a test of an
// empty body has to look at the file itself.
std::string readFile(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path &p, const std::string &content)
{
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the caller goes on. Older content is replaced.
    std::ofstream(p, std::ios::binary) << content;
}

// Whole seconds, as an HTTP date has no finer part. If stat fails, the failure is recorded and the
// zeroed structure gives 0.
std::int64_t mtimeOf(const fs::path &p)
{
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
    return std::int64_t(st.st_mtime);
}

// Sorted, because a directory is read in no fixed order. Byte order puts .kestrune-fetched, with
// its dot, before names that begin with a letter. Folders are listed too, but not what they hold.
std::vector<std::string> namesIn(const fs::path &folder)
{
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Keeps the messages in the order they come. The callback holds a pointer to this object, so the
// object must outlive the download call and must not be moved meanwhile.
struct Messages {
    std::vector<std::string> texts;
    remote::MessageCallback callback()
    {
        return [this](const std::string &t) { texts.push_back(t); };
    }
};

// A server with one file and a temporary folder to download into.
class DownloadTest : public ::testing::Test {
protected:
    testsupport::ListingServer server;
    QTemporaryDir tmp;
    // The order of these members counts: folder is built from tmp, and lfolder from folder. The
    // slash at the end of lfolder lets a test append a file name directly.
    fs::path folder = fs::path(tmp.path().toStdString());
    std::string lfolder = folder.string() + "/";
    const ProxySettings direct{};
    Messages msgs;
};

// The explorer's options for a file that its listing shows with these texts.
remote::CnDownloadOptions listedAs(const std::string &date, const std::string &size)
{
    remote::CnDownloadOptions o;
    o.listedDate = date;
    o.listedSize = size;
    return o;
}

// The explorer's options with a progress callback that keeps each value.
remote::CnDownloadOptions keepingProgress(std::vector<int> &progress)
{
    remote::CnDownloadOptions o;
    // The vector is held by reference, so it must outlive the returned options.
    o.pBar = [&progress](int p) { progress.push_back(p); };
    return o;
}

// As the mirror engine asks for a file: to its full local path (or into a
// folder), with the server's time.
remote::DownloadOptions mirrorFile(bool localfp = true, const std::atomic<bool> *cancel = nullptr)
{
    remote::DownloadOptions o;
    // With localfp the local argument is the file's full path; without it, it is a folder, and the
    // file takes its name from the remote path.
    o.localfp = localfp;
    o.preserveMtime = true;
    o.cancel = cancel;
    return o;
}

// Gives the letters A to W in turn. 23 shares no factor with a block size such as 8192, so a block
// lost or written twice shifts the letters after it (8192 % 23 is 4) and a comparison notices.
std::string body(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = char('A' + i % 23);
    return s;
}

} // namespace

// ---- cn_download ----

// A copy is the file that its record names, reused only while the listing
// in hand shows the date and size it was fetched with.
TEST_F(DownloadTest, ExplorerReusesItsCopyOnlyWhileTheListingShowsItsDateAndSize)
{
    const std::string date = "2024/05/01 10:00";
    struct Case {
        const char *what;
        std::size_t before, now;      // the file's bytes at the fetch and on the server now
        std::string dateNow;          // what the listing shows now
        std::function<void(const fs::path &)> local;  // done to the copy meanwhile
        bool reused;
    } const cases[] = {
        {"the listing as at the fetch", 120, 120, date, {}, true},
        {"another date", 120, 120, "2024/05/02 08:00", {}, false},
        {"another size", 120, 230, date, {}, false},
        {"a listing without date and size", 120, 120, "", {}, false},
        {"the copy changed on disk", 120, 120, date, [](const fs::path &p) { writeFile(p, "edited"); }, false},
    };
    // Each case fetches once into a folder of its own, may change the copy, then asks again. The
    // bytes are 'o' at first and 'n' later, so the content shows which fetch it came from even
    // when both are 120 long. The server's file changes in the reuse case too: the old letters
    // must stay, since the listing still shows the old date and size.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir into;
        const std::string lf = into.path().toStdString() + "/";
        server.addFile("/d/f.txt", std::string(c.before, 'o'));
        ASSERT_TRUE(remote::cn_download(direct, server.baseUrl(), "/d/f.txt", lf, {},
                                        listedAs(date, testsupport::sizeText(c.before))));
        if (c.local)
            c.local(lf + "f.txt");
        server.addFile("/d/f.txt", std::string(c.now, 'n'));
        // From here on the counter belongs to the second call alone. A reused copy costs no
        // request and a new fetch exactly one, so no extra request may come before the download.
        server.resetCounters();
        Messages m;
        const auto copy = remote::cn_download(
            direct, server.baseUrl(), "/d/f.txt", lf, m.callback(),
            listedAs(c.dateNow, c.dateNow.empty() ? std::string() : testsupport::sizeText(c.now)));
        EXPECT_EQ(copy.outcome, c.reused ? remote::CnDownloadResult::Outcome::Current
                                         : remote::CnDownloadResult::Outcome::Fetched);
        // The name stays f.txt in all cases, the edited copy included: its record still claims it
        // for this remote file, so it is replaced and not numbered.
        EXPECT_EQ(copy.file, lf + "f.txt");
        EXPECT_EQ(m.texts, std::vector<std::string>{c.reused ? "f.txt already is downloaded" : "Downloading: f.txt "});
        EXPECT_EQ(server.requestCount(), c.reused ? 0 : 1);
        EXPECT_EQ(readFile(lf + "f.txt"), c.reused ? std::string(c.before, 'o') : std::string(c.now, 'n'));
        EXPECT_EQ(namesIn(lf), (std::vector<std::string>{".kestrune-fetched", "f.txt"}));
    }
}

// A name taken by another remote file's copy, or by a file that no record
// claims, stays as it is: the copy takes the next numbered name, and each
// is then found again under its own.
TEST_F(DownloadTest, ExplorerNumbersACopyWhoseNameIsTaken)
{
    const auto byAnotherFile = [&](const std::string &lf) {
        server.addFile("/meeting1/Report/draft.docx", "first meeting");
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this
        // lambda, not the test.
        ASSERT_TRUE(remote::cn_download(direct, server.baseUrl(), "/meeting1/Report/draft.docx", lf, {},
                                        listedAs("2024/05/01 10:00", "0 KB")));
    };
    const auto byTheUser = [&](const std::string &lf) { writeFile(lf + "draft.docx", "first meeting"); };
    using Occupy = std::function<void(const std::string &)>;
    // Two lambdas have two types, and as Occupy they fit one list. After the first, draft.docx has
    // a record for another URL; after the second it has no record at all. Both must lead to draft
    // (2).docx.
    for (const Occupy &occupy : {Occupy(byAnotherFile), Occupy(byTheUser)}) {
        QTemporaryDir into;
        const std::string lf = into.path().toStdString() + "/";
        occupy(lf);
        server.addFile("/meeting2/Report/draft.docx", "second meeting");
        Messages m;
        const auto second = remote::cn_download(direct, server.baseUrl(), "/meeting2/Report/draft.docx", lf,
                                                m.callback(), listedAs("2024/06/01 10:00", "0 KB"));
        EXPECT_EQ(second.outcome, remote::CnDownloadResult::Outcome::Fetched);
        EXPECT_EQ(second.file, lf + "draft (2).docx");
        EXPECT_EQ(m.texts, std::vector<std::string>{"Downloading: draft.docx as draft (2).docx "});
        EXPECT_EQ(readFile(lf + "draft.docx"), "first meeting");
        EXPECT_EQ(readFile(lf + "draft (2).docx"), "second meeting");

        // The call still asks for draft.docx, but must find the copy under its numbered name, and
        // without a request.
        server.resetCounters();
        Messages again;
        EXPECT_EQ(remote::cn_download(direct, server.baseUrl(), "/meeting2/Report/draft.docx", lf, again.callback(),
                                      listedAs("2024/06/01 10:00", "0 KB")).outcome,
                  remote::CnDownloadResult::Outcome::Current);
        EXPECT_EQ(again.texts, std::vector<std::string>{"draft (2).docx already is downloaded"});
        EXPECT_EQ(server.requestCount(), 0);
    }
}

// A copy that can not be replaced (on Windows, a document open in its
// program; here a folder stands in its place) stays: the new copy goes
// beside it, the result says so, and it is the copy found from then on.
TEST_F(DownloadTest, ExplorerPutsTheNewCopyBesideOneThatCanNotBeReplaced)
{
    server.addFile("/d/draft.docx", "first upload");
    ASSERT_TRUE(remote::cn_download(direct, server.baseUrl(), "/d/draft.docx", lfolder, {},
                                    listedAs("2024/05/01 10:00", "0 KB")));
    fs::remove(folder / "draft.docx");
    // A file can not take the place of a folder that holds something, so putting the new copy
    // under the old name has to fail. The listing's later date below is what asks for the new
    // fetch.
    fs::create_directories(folder / "draft.docx" / "held");
    server.addFile("/d/draft.docx", "second upload");
    Messages m;
    const auto copy = remote::cn_download(direct, server.baseUrl(), "/d/draft.docx", lfolder, m.callback(),
                                          listedAs("2024/05/02 10:00", "0 KB"));
    EXPECT_EQ(copy.outcome, remote::CnDownloadResult::Outcome::Fetched);
    EXPECT_EQ(copy.file, lfolder + "draft (2).docx");
    EXPECT_EQ(copy.held, "draft.docx is in use: the new copy is draft (2).docx");
    EXPECT_EQ(m.texts.back(), copy.held);
    EXPECT_EQ(readFile(folder / "draft (2).docx"), "second upload");
    EXPECT_TRUE(fs::is_directory(folder / "draft.docx" / "held"));

    server.resetCounters();
    const auto again = remote::cn_download(direct, server.baseUrl(), "/d/draft.docx", lfolder, {},
                                           listedAs("2024/05/02 10:00", "0 KB"));
    EXPECT_EQ(again.outcome, remote::CnDownloadResult::Outcome::Current);
    EXPECT_EQ(again.file, lfolder + "draft (2).docx");
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(DownloadTest, ExplorerFetchesAgainOverAnEmptyFileWithProgress)
{
    const std::string content = body(20000);
    server.addFile("/d/r\xC3\xA9 sum\xC3\xA9.doc", content);
    // No record claims this file, but it is empty, so nothing is lost by writing over it and the
    // copy keeps the plain name.
    writeFile(folder / "r\xC3\xA9 sum\xC3\xA9.doc", "");
    std::vector<int> progress;
    EXPECT_TRUE(remote::cn_download(direct, server.baseUrl(), "/d/r\xC3\xA9 sum\xC3\xA9.doc", lfolder,
                                    msgs.callback(), keepingProgress(progress)));
    // Percentages rounded down. They fit pieces of 8192 bytes: 8192 of 20000 is 40.96, 16384 is
    // 81.92, and the last piece makes 100.
    EXPECT_EQ(progress, (std::vector<int>{40, 81, 100}));
    EXPECT_EQ(msgs.texts, std::vector<std::string>{"Downloading: r\xC3\xA9 sum\xC3\xA9.doc "});
    EXPECT_EQ(readFile(folder / "r\xC3\xA9 sum\xC3\xA9.doc"), content);
    // The request holds the path's UTF-8 bytes escaped, C3 A9 as %C3%A9 and a blank as %20, while
    // the local name and the message keep the bytes as they are.
    EXPECT_EQ(server.requestedTargets(), std::vector<std::string>{"/d/r%C3%A9%20sum%C3%A9.doc"});
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{".kestrune-fetched", "r\xC3\xA9 sum\xC3\xA9.doc"}));
}

TEST_F(DownloadTest, ExplorerCreatesTheFolderAndWritesAnEmptyBody)
{
    server.addFile("/d/empty.txt", "");
    std::vector<int> progress;
    const std::string sub = lfolder + "new/";
    EXPECT_TRUE(remote::cn_download(direct, server.baseUrl(), "/d/empty.txt", sub, msgs.callback(),
                                    keepingProgress(progress)));
    // With no bytes to count there is no step to report, not even 100, so a caller can not take
    // 100 as the sign that a download ended.
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(fs::is_regular_file(folder / "new" / "empty.txt"));
    EXPECT_EQ(fs::file_size(folder / "new" / "empty.txt"), 0u);
    EXPECT_EQ(namesIn(folder / "new"), (std::vector<std::string>{".kestrune-fetched", "empty.txt"}));
}

TEST_F(DownloadTest, ExplorerFailuresWriteNothing)
{
    server.addFile("/d/nolength.txt", "abc");
    struct Case {
        std::string path;
        bool omitLength;
        std::string cause;
    };
    const Case cases[] = {
        {"/d/nolength.txt", true, "Content-Length"},
        {"/d/missing.txt", false, "404"},
    };
    for (const auto &c : cases) {
        Messages m;
        // The setting holds for the whole server, so each case sets it again. The first file
        // exists, yet the explorer's function refuses an answer that does not tell its length.
        server.setOmitContentLength(c.omitLength);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(remote::cn_download(direct, server.baseUrl(), c.path, lfolder, m.callback()));
        const std::string out = testing::internal::GetCapturedStdout();
        // Drops the three characters of "/d/" and leaves the name as the message shows it.
        const std::string name = c.path.substr(3);
        ASSERT_EQ(m.texts.size(), 1u) << c.path;
        // rfind with position 0 can match only at the start, so this tests for a prefix. The rest
        // of the text may vary but has to hold the cause.
        EXPECT_EQ(m.texts[0].rfind("Can not download: " + name + "\n  : ", 0), 0u) << m.texts[0];
        EXPECT_NE(m.texts[0].find(c.cause), std::string::npos) << m.texts[0];
        // The explorer's function prints its failure even when a callback takes it. The mirror's
        // function prints only when there is no callback.
        EXPECT_EQ(out, m.texts[0] + "\n");
        EXPECT_TRUE(namesIn(folder).empty()) << c.path;
    }
}

TEST_F(DownloadTest, ExplorerRefusesNamesThatLeaveTheFolder)
{
    server.addFile("/d/f.txt", "x");
    // The name is what follows the last slash. Where that is empty, the message shows the whole
    // path in its place, so "/d/" appears as it is and the empty path as nothing. The texts are
    // compared as prefixes.
    const std::pair<const char *, const char *> cases[] = {
        {"/d/", "Can not download: /d/\n  : \"\" can not be a local name: it is empty"},
        {"/d/..", "Can not download: ..\n  : \"..\" can not be a local name: \"..\" names a folder"},
        {"/d/.", "Can not download: .\n  : \".\" can not be a local name: \".\" names a folder"},
        {"", "Can not download: \n  : \"\" can not be a local name: it is empty"},
        {"/d/a\\b", "Can not download: a\\b\n  : \"a\\b\" can not be a local name: it holds the separator"},
    };
    for (const auto &[path, text] : cases) {
        msgs.texts.clear();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(remote::cn_download(direct, server.baseUrl(), path, lfolder, msgs.callback())) << path;
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(msgs.texts.size(), 1u) << path;
        EXPECT_EQ(msgs.texts[0].rfind(text, 0), 0u) << msgs.texts[0];
        EXPECT_EQ(out, msgs.texts[0] + "\n");
    }
    // No request at all: a name is refused before the server is asked.
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(namesIn(folder).empty());
}

// Names that other systems read as drives, streams or devices, and names at
// a name's limit: each is written inside the folder under its own name, or
// is a failure that names it; nothing, temporary files included, ever
// appears beside the folder or in the current one.
TEST_F(DownloadTest, NoNameWritesOutsideTheFolder)
{
    const std::string longest(platform::MAX_NAME_LENGTH, 'L');
    // Windows reads C:evil.txt as a path on drive C, CON.txt and nul as devices, and drops the dot
    // at the end of "trail."; on other systems these are plain names and must be written. A name
    // of exactly MAX_NAME_LENGTH is accepted and one letter more is refused everywhere.
    const struct Case {
        std::string name;
        bool refused;
    } cases[] = {
        {"C:evil.txt", platform::IS_WINDOWS}, {"d:notes.txt", platform::IS_WINDOWS},
        {"a:stream", platform::IS_WINDOWS},   {"CON.txt", platform::IS_WINDOWS},
        {"nul", platform::IS_WINDOWS},        {"trail.", platform::IS_WINDOWS},
        {"..", true},                         {longest, false},
        {longest + "L", true},
    };
    // The copies go one level down, so a file that escaped to the parent would show beside
    // "inside". The current folder is listed beforehand because a path such as C:evil.txt, with a
    // drive but no root, is taken from a current folder.
    const fs::path inside = folder / "inside";
    fs::create_directory(inside);
    const std::string into = inside.string() + "/";
    const auto cwdBefore = namesIn(fs::current_path());
    for (const Case &c : cases) {
        server.addFile("/d/" + c.name, "body of " + c.name.substr(0, 10));
        for (const bool explorer : {true, false}) {
            msgs.texts.clear();
            testing::internal::CaptureStdout();
            bool placed = false;
            if (explorer) {
                placed = bool(remote::cn_download(direct, server.baseUrl(), "/d/" + c.name, into, msgs.callback()));
            } else {
                const auto r = remote::download(direct, server.baseUrl(), "/d/" + c.name, into, msgs.callback(),
                                                mirrorFile(false));
                placed = r.inPlace();
                if (!placed) {
                    EXPECT_NE(r.cause.find("can not be a local name"), std::string::npos) << r.cause;
                }
            }
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(placed, !c.refused) << c.name << (explorer ? " (explorer)" : " (mirror)");
            if (c.refused) {
                ASSERT_FALSE(msgs.texts.empty()) << c.name;
                // The message must quote the name in full, even the one that is a letter too long.
                EXPECT_NE(msgs.texts.back().find("\"" + c.name + "\" can not be a local name: "), std::string::npos)
                    << msgs.texts.back();
            } else {
                EXPECT_EQ(readFile(inside / c.name), "body of " + c.name.substr(0, 10)) << c.name;
            }
            EXPECT_EQ(namesIn(folder), std::vector<std::string>{"inside"}) << c.name;
            EXPECT_EQ(namesIn(fs::current_path()), cwdBefore) << c.name;
        }
    }
    // Only the copies and their records: no temporary file stayed.
    for (const std::string &name : namesIn(inside))
        EXPECT_TRUE(name == ".kestrune-fetched" || name.find("__ZRK") == std::string::npos) << name;
}

TEST_F(DownloadTest, ExplorerBodyCutOffLeavesNoFile)
{
    server.addFile("/d/cut.bin", body(50000));
    server.setTruncated("/d/cut.bin", 20000);
    // Only 20000 of the 50000 bytes come. The folder must be quite empty afterwards: no partial
    // file, no temporary file and no folder for records.
    EXPECT_THROW((void)remote::cn_download(direct, server.baseUrl(), "/d/cut.bin", lfolder, msgs.callback()),
                 remote::HttpError);
    EXPECT_TRUE(namesIn(folder).empty());
}

// ---- download ----

TEST_F(DownloadTest, MirrorWritesANewFileWithTheServersTime)
{
    const std::string content = body(20000);
    // The three forms of an HTTP date, each naming the same moment.
    const char *const forms[] = {"Sun, 30 Apr 2023 12:34:56 GMT", "Sunday, 30-Apr-23 12:34:56 GMT",
                                 "Sun Apr 30 12:34:56 2023"};
    for (std::size_t i = 0; i < std::size(forms); ++i) {
        const char *const form = forms[i];
        // Each form needs a name of its own. The content has the same size each time, so under a
        // shared name the second download would be skipped and its date never applied.
        const std::string name = "f" + std::to_string(i) + ".doc";
        server.addFile("/d/" + name, content, "2023/04/30 12:34", std::string(form));
        const fs::path target = folder / name;
        msgs.texts.clear();
        EXPECT_TRUE(remote::download(direct, server.baseUrl(), "/d/" + name, target.string(), msgs.callback(),
                                     mirrorFile()).inPlace()) << form;
        EXPECT_EQ(msgs.texts, std::vector<std::string>{"Downloading: " + name});
        EXPECT_EQ(readFile(target), content);
        EXPECT_EQ(mtimeOf(target), LAST_MODIFIED_EPOCH) << form;
    }
    // No .kestrune-fetched here: the mirror's function leaves no record beside its files.
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"f0.doc", "f1.doc", "f2.doc"}));
}

TEST_F(DownloadTest, MirrorWithoutLastModifiedKeepsTheWritingTime)
{
    server.addFile("/d/f.doc", "abc", "2023/04/30 12:34", std::nullopt);
    // Five seconds of slack, because mtimeOf drops the fraction and a file system's clock may lag
    // a little. A time taken from the listing's date in 2023 would still fall far below it.
    const auto before = std::time(nullptr) - 5;
    EXPECT_TRUE(remote::download(direct, server.baseUrl(), "/d/f.doc", lfolder, msgs.callback(),
                                 mirrorFile(false)).inPlace());
    EXPECT_GE(mtimeOf(folder / "f.doc"), before);
}

TEST_F(DownloadTest, MirrorSkipsAFileOfTheServersSizeOrWithoutLength)
{
    server.addFile("/d/f.doc", "12345");
    const fs::path target = folder / "f.doc";
    writeFile(target, "abcde");
    // Gives the file a known time, 1704067200 in seconds since 1970. Found again at the end, it
    // shows that a skip leaves the time alone. Both contents are 5 bytes long but differ, so a
    // download would show as well.
    remote::updatefiletime(target.string(), "Mon, 01 Jan 2024 00:00:00 GMT");
    EXPECT_TRUE(remote::download(direct, server.baseUrl(), "/d/f.doc", target.string(), msgs.callback(),
                                 mirrorFile()).inPlace());
    EXPECT_EQ(msgs.texts, std::vector<std::string>{"Skipping f.doc"});

    // Without a length there is no size to compare, so a file that exists counts as in place, and
    // a second message says why.
    server.setOmitContentLength(true);
    Messages m;
    EXPECT_TRUE(remote::download(direct, server.baseUrl(), "/d/f.doc", target.string(), m.callback(),
                                 mirrorFile()).inPlace());
    EXPECT_EQ(m.texts, (std::vector<std::string>{"Skipping f.doc", "  Content-Length is not avilable: f.doc"}));
    EXPECT_EQ(readFile(target), "abcde");
    EXPECT_EQ(mtimeOf(target), 1704067200);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"f.doc"});
}

TEST_F(DownloadTest, MirrorReplacesAFileOfAnotherSize)
{
    server.addFile("/d/report.doc", std::string(120, 'n'));
    const fs::path target = folder / "report.doc";
    writeFile(target, std::string(100, 'o'));
    EXPECT_TRUE(remote::download(direct, server.baseUrl(), "/d/report.doc", target.string(),
                                 msgs.callback(), mirrorFile()).inPlace());
    // l is the size of the local file and r the size on the server.
    EXPECT_EQ(msgs.texts, std::vector<std::string>{"Overriding report.doc : size mismatch l(100) != r(120)"});
    EXPECT_EQ(readFile(target), std::string(120, 'n'));
    EXPECT_EQ(mtimeOf(target), LAST_MODIFIED_EPOCH);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"report.doc"});
}

// A last check that finds a cause keeps the complete body from the final
// name: the older copy stays, and no temporary file is left.
TEST_F(DownloadTest, MirrorLastCheckKeepsTheFileFromItsName)
{
    server.addFile("/d/REPORT~1.DOC", std::string(120, 'n'));
    const fs::path target = folder / "REPORT~1.DOC";
    writeFile(target, "older");
    auto options = mirrorFile();
    options.force = true;
    // A returned text refuses the file and reaches the result's cause unchanged. Such a refusal is
    // not marked as transient.
    options.beforeCommit = [] { return std::optional<std::string>("taken by another entry"); };
    const auto result = remote::download(direct, server.baseUrl(), "/d/REPORT~1.DOC", target.string(), msgs.callback(),
                                         options);
    EXPECT_FALSE(result.inPlace());
    EXPECT_FALSE(result.transient);
    EXPECT_EQ(result.cause, "taken by another entry");
    EXPECT_EQ(readFile(target), "older");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"REPORT~1.DOC"});
}

TEST_F(DownloadTest, MirrorReportsAFailedRequestWithTheBaseUrl)
{
    // The same failure twice: without a callback the message is printed, and with one it goes to
    // the callback and standard output stays empty. The text is the same both times and names the
    // base URL, not the file.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(remote::download(direct, server.baseUrl(), "/d/missing.doc", lfolder + "missing.doc",
                                  {}, mirrorFile()).inPlace());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Can not download: " + server.baseUrl() + "\n - cause: ", 0), 0u) << out;
    EXPECT_NE(out.find("404"), std::string::npos) << out;

    testing::internal::CaptureStdout();
    EXPECT_FALSE(remote::download(direct, server.baseUrl(), "/d/missing.doc", lfolder + "missing.doc",
                                  msgs.callback(), mirrorFile()).inPlace());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(msgs.texts.size(), 1u);
    EXPECT_EQ(msgs.texts[0] + "\n", out);
    EXPECT_TRUE(namesIn(folder).empty());
}

// A body that breaks off near its end must never pass for the complete file:
// 999,950 and 1,000,000 bytes give the same size text.
TEST_F(DownloadTest, MirrorBodyCutOffLeavesNothingPartial)
{
    server.addGeneratedFile("/d/big.bin", 1000000);
    server.setTruncated("/d/big.bin", 999950);
    const fs::path target = folder / "big.bin";
    EXPECT_THROW((void)remote::download(direct, server.baseUrl(), "/d/big.bin", target.string(),
                                        msgs.callback(), mirrorFile()),
                 remote::HttpError);
    EXPECT_TRUE(namesIn(folder).empty());

    // Over an older copy of another size: the old file stays as it was.
    writeFile(target, "old");
    // The old file has 3 bytes against 1000000 on the server, so it is not skipped as equal. It
    // may be replaced only after the whole body has come.
    EXPECT_THROW((void)remote::download(direct, server.baseUrl(), "/d/big.bin", target.string(),
                                        msgs.callback(), mirrorFile()),
                 remote::HttpError);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"big.bin"});
}

TEST_F(DownloadTest, MirrorCancelRemovesTheTemporaryFile)
{
    server.addGeneratedFile("/d/big.bin", 100000);
    std::atomic<bool> cancel{false};
    // The first message comes before the body is complete, so the flag is set while the transfer
    // still has to look at it. The options hold only a pointer to the flag, which must therefore
    // outlive the call.
    auto cancelAtStart = [&](const std::string &) { cancel = true; };
    EXPECT_THROW((void)remote::download(direct, server.baseUrl(), "/d/big.bin", lfolder + "big.bin",
                                        cancelAtStart, mirrorFile(true, &cancel)),
                 remote::TransferCancelled);
    EXPECT_TRUE(namesIn(folder).empty());
}

TEST_F(DownloadTest, MirrorUnreadableLastModifiedStillLeavesTheCompleteFile)
{
    server.addFile("/d/f.doc", "abc", "2023/04/30 12:34", std::string("yesterday"));
    // "yesterday" is no HTTP date, and reading it throws. By then the body already has its final
    // name, so a caller must not take this exception to mean that no file was written.
    EXPECT_THROW((void)remote::download(direct, server.baseUrl(), "/d/f.doc", lfolder + "f.doc", {}, mirrorFile()),
                 std::invalid_argument);
    EXPECT_EQ(readFile(folder / "f.doc"), "abc");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"f.doc"});
}
