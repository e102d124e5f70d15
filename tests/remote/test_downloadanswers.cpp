// Answers that do not vouch for a file: odd statuses, lying lengths, bodies
// the listing contradicts, drips, redirects elsewhere, bytes left over on a
// kept-alive connection. Nothing of them may reach the disk.
#include "hostileanswers.h"
#include "rawserver.h"
#include "remote/download.h"
#include "net/http.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using testsupport::RawServer;
using testsupport::hostileCases;
using testsupport::HostileCase;

namespace {

// A file that is missing or can't be opened reads as an empty string, without an error. Comparing
// with non-empty text therefore also proves that the file exists.
std::string readFile(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The order of directory_iterator is unspecified, so the names are sorted before a caller compares
// them with a sorted list. Subfolders count as entries too.
std::vector<std::string> namesIn(const fs::path &folder)
{
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Letters a to s repeat with a period of 19: byte 18 is 's' and byte 19 is 'a' again. A block of
// 1024 bytes is no multiple of 19, so a lost or shifted block changes the bytes after it.
std::string body(std::size_t n)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = char('a' + i % 19);
    return s;
}

// GoogleTest builds a new fixture for each test, so the server's answers, its request counts and
// the folder start afresh every time.
class DownloadAnswers : public ::testing::Test {
protected:
    RawServer server;
    QTemporaryDir tmp;
    // Initialised from tmp, so it must stay declared after it: members are initialised in the
    // order of declaration.
    fs::path folder = fs::path(tmp.path().toStdString());
    const remote::ProxySettings direct{};
};

} // namespace

TEST_F(DownloadAnswers, OnlyAVouchedBodyReplacesTheOlderCopy)
{
    const std::string older = "the older copy, kept byte for byte\n";
    for (const HostileCase &c : hostileCases()) {
        SCOPED_TRACE(c.name);
        // The case name serves as URL path, file name and trace label. It has to be unique and
        // valid as a file name; two cases of one name would leave one file but two expected
        // entries.
        server.setAnswer("/h/" + c.name, c.answer);
        const fs::path target = folder / c.name;
        // The temporary stream is destroyed at the end of this statement, which writes and closes
        // the file before the download starts.
        std::ofstream(target, std::ios::binary) << older;

        remote::DownloadOptions o;
        o.localfp = true;
        o.preserveMtime = true;
        o.quietFailure = true;
        o.listedSize = c.listed;
        // A refusal may come back as a result or be thrown as HttpError. Both paths fill this one
        // text, so the checks after the try block hold for either.
        std::string cause;
        try {
            const auto r = remote::download(direct, server.baseUrl(), "/h/" + c.name, target.string(), {}, o);
            EXPECT_FALSE(r.inPlace());
            cause = r.cause;
        } catch (const remote::HttpError &e) {
            cause = e.what();
        }
        EXPECT_NE(cause.find(c.cause), std::string::npos) << cause;
        // The message must name the full URL as well as the reason, so that a failure can be
        // traced to its request.
        EXPECT_NE(cause.find(server.baseUrl() + "/h/" + c.name), std::string::npos) << cause;
        EXPECT_EQ(readFile(target), older);
    }
    // The folder must hold exactly one entry per case. Any temporary file, whatever its name,
    // would make the lists differ.
    std::vector<std::string> expected;
    for (const HostileCase &c : hostileCases())
        expected.push_back(c.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder), expected);  // no temporary file left either
}

TEST_F(DownloadAnswers, TheExplorerKeepsNothingOfThemEither)
{
    for (const HostileCase &c : hostileCases()) {
        SCOPED_TRACE(c.name);
        server.setAnswer("/h/" + c.name, c.answer);
        // An empty file is fetched again; it must stay as it was.
        std::ofstream(folder / c.name, std::ios::binary).flush();
        remote::CnDownloadOptions o;
        o.listedSize = c.listed;
        std::vector<std::string> texts;
        const auto fetch = [&] {
            return remote::cn_download(direct, server.baseUrl(), "/h/" + c.name, folder.string() + "/",
                                       [&texts](const std::string &t) { texts.push_back(t); }, o);
        };
        // GoogleTest allows one stdout capture at a time, so both branches below must fetch the
        // captured text before the next round starts another.
        testing::internal::CaptureStdout();
        if (c.passing) {
            // A body cut off is raised to the caller, as any broken transfer.
            try {
                (void)fetch();
                ADD_FAILURE() << "a body cut off must be raised";
            } catch (const remote::HttpError &e) {
                EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
            }
            testing::internal::GetCapturedStdout();
        } else {
            EXPECT_FALSE(fetch());
            const std::string out = testing::internal::GetCapturedStdout();
            // Fatal on purpose: back() on an empty vector is undefined behaviour.
            ASSERT_FALSE(texts.empty());
            // rfind with position 0 can match only at the start, so this is a test for a prefix;
            // find would also accept the text further on.
            EXPECT_EQ(texts.back().rfind("Can not download: " + c.name + "\n  : ", 0), 0u) << texts.back();
            EXPECT_NE(texts.back().find(c.cause), std::string::npos) << texts.back();
            // Equality, not a search: the last text and one newline must be all that was printed
            // during the call.
            EXPECT_EQ(out, texts.back() + "\n");
        }
        EXPECT_EQ(fs::file_size(folder / c.name), 0u);
    }
    // Each case created its own file above, so an equal count means that nothing was added beside
    // them.
    EXPECT_EQ(namesIn(folder).size(), hostileCases().size());
}

TEST_F(DownloadAnswers, ABodyInsideTheListingsSizeIsWritten)
{
    // 2000 bytes read as "1,9 KB"; so do 1946 to 2047.
    for (const std::size_t n : {std::size_t(1946), std::size_t(2000), std::size_t(2047)}) {
        SCOPED_TRACE(n);
        const std::string content = body(n);
        server.setAnswer("/ok.bin", RawServer::reply("200 OK", content));
        remote::DownloadOptions o;
        o.localfp = true;
        // The listing cuts after one decimal instead of rounding: 1946 / 1024 is 1.9004 and 2047 /
        // 1024 is 1.9990, both shown as 1,9. One byte less or more than this range would read 1,8
        // or 2,0, so the loop tests both ends.
        o.listedSize = "1,9 KB";
        const auto r = remote::download(direct, server.baseUrl(), "/ok.bin", (folder / "ok.bin").string(), {}, o);
        EXPECT_EQ(r.outcome, remote::DownloadResult::Outcome::Written);
        EXPECT_EQ(readFile(folder / "ok.bin"), content);
    }
    // A size text of another form vouches for nothing and contradicts nothing.
    server.setAnswer("/other.bin", RawServer::reply("200 OK", "abc"));
    remote::CnDownloadOptions o;
    // Three bytes are far from 2.0K, so the file is written only if this text is not used for the
    // comparison.
    o.listedSize = "2.0K";
    EXPECT_TRUE(remote::cn_download(direct, server.baseUrl(), "/other.bin", folder.string() + "/", {}, o));
    EXPECT_EQ(readFile(folder / "other.bin"), "abc");
}

TEST_F(DownloadAnswers, ADripFailsAsStalled)
{
    RawServer::Answer drip = RawServer::reply("200 OK", body(4000));
    // Two bytes every 200 ms make about 10 bytes/s, far below the 1024 bytes/s named in the
    // failure. The whole body would take some 400 seconds, so the test ends soon only because the
    // stall limit of one second applies.
    drip.dripBytes = 2;
    drip.dripPauseMs = 200;
    server.setAnswer("/drip.bin", drip);
    server.setAnswer("/list/", drip);

    remote::DownloadOptions o;
    o.localfp = true;
    o.quietFailure = true;
    o.stallSeconds = 1;
    const auto r = remote::download(direct, server.baseUrl(), "/drip.bin", (folder / "drip.bin").string(), {}, o);
    EXPECT_FALSE(r.inPlace());
    EXPECT_TRUE(r.transient);
    EXPECT_NE(r.cause.find("transfer stalled"), std::string::npos) << r.cause;
    EXPECT_NE(r.cause.find("1024 bytes/s"), std::string::npos) << r.cause;

    // The same drip through http_request, which reports the stall by throwing rather than in a
    // result.
    remote::RequestOptions listing;
    listing.stallSeconds = 1;
    try {
        remote::http_request(direct, server.baseUrl() + "/list/", listing);
        FAIL() << "a listing that drips must fail";
    } catch (const remote::HttpError &e) {
        EXPECT_EQ(e.kind(), remote::FailureKind::TimedOut) << e.what();
        EXPECT_TRUE(e.transient());
    }
    // Neither the target nor a partly filled temporary file may remain.
    EXPECT_TRUE(namesIn(folder).empty());
}

TEST_F(DownloadAnswers, BytesLeftOnAConnectionAreAPassingFailureOfTheNextRequest)
{
    RawServer::Answer first = RawServer::reply("200 OK", "first");
    first.leftover = "surplus bytes of the first answer";
    server.setAnswer("/a.txt", first);
    server.setAnswer("/b.txt", RawServer::reply("200 OK", "second"));
    remote::DownloadOptions o;
    o.localfp = true;
    o.quietFailure = true;
    const auto a = remote::download(direct, server.baseUrl(), "/a.txt", (folder / "a.txt").string(), {}, o);
    // The surplus does not spoil the answer it follows: the first body is complete and gets
    // written. Without that success the rest of the test would prove nothing.
    ASSERT_EQ(a.outcome, remote::DownloadResult::Outcome::Written);

    // The next request on that connection meets the surplus first.
    const auto b = remote::download(direct, server.baseUrl(), "/b.txt", (folder / "b.txt").string(), {}, o);
    EXPECT_FALSE(b.inPlace());
    EXPECT_TRUE(b.transient);
    EXPECT_TRUE(b.staleConnection) << b.cause;
    // The same request succeeds once it avoids the connection that still holds the surplus.
    o.freshConnection = true;
    const auto again = remote::download(direct, server.baseUrl(), "/b.txt", (folder / "b.txt").string(), {}, o);
    EXPECT_EQ(again.outcome, remote::DownloadResult::Outcome::Written);
    EXPECT_EQ(readFile(folder / "b.txt"), "second");

    // The explorer tries once more on a new connection by itself.
    EXPECT_TRUE(remote::cn_download(direct, server.baseUrl(), "/a.txt", folder.string() + "/x/", {}));
    EXPECT_TRUE(remote::cn_download(direct, server.baseUrl(), "/b.txt", folder.string() + "/x/", {}));
    // Nothing in the test creates the folder x, so cn_download has to make it.
    EXPECT_EQ(readFile(folder / "x" / "b.txt"), "second");
    // Two requests came from the download calls, the stale one and its repeat, and two from
    // cn_download, whose fetch of /a.txt left surplus again. The server thus also counts the
    // requests whose answers were not usable.
    EXPECT_EQ(server.requestsOf("/b.txt"), 4);
}
