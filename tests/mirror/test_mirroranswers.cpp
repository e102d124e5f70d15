// Answers that do not vouch for a file: the run names each as a failure,
// never says "Completed", leaves the older copies as they were, and a later
// run asks for those files again (nothing was recorded as fetched).
#include "enginefixture.h"
#include "hostileanswers.h"
#include "rawserver.h"

using namespace enginetest;
using testsupport::RawServer;

namespace {

std::string readFile(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(Engine, AnswersThatDoNotVouchForAFileFailAndAreAskedForAgain)
{
    RawServer raw;
    const auto cases = testsupport::hostileCases();
    const std::string good = testsupport::hostileFileBody();
    std::vector<std::pair<std::string, std::string>> rows{{"good.bin", "2,9 KB"}};
    fs::create_directories(lroot);
    for (const auto &c : cases) {
        raw.setAnswer("/h/" + c.name, c.answer);
        rows.emplace_back(c.name, c.listed);
        std::ofstream(lroot / c.name, std::ios::binary) << "older copy of " << c.name;
    }
    raw.setAnswer("/h/good.bin", RawServer::reply("200 OK", good));
    raw.setAnswer("/h", RawServer::reply("200 OK", listingPage(rows), "Content-Type: text/html\r\n"));

    const std::string total = std::to_string(cases.size() + 1);
    const std::string failures = std::to_string(cases.size());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("run " + std::to_string(round));
        Recorder r;
        Mirror mirror(r.statusCallback(), r.messageCallback());
        configure(mirror);
        testing::internal::CaptureStdout();
        mirror.read(raw.baseUrl(), "/h");
        mirror.copy(lfolder);
        testing::internal::GetCapturedStdout();

        const auto list = mirror.failures();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(raw.requestsOf("/h/" + c.name), round * (c.passing ? MAX_RETRIES + 1 : 1));
            EXPECT_EQ(readFile(lroot / c.name), "older copy of " + c.name);
            const auto f = std::find_if(list.begin(), list.end(),
                                        [&](const MirrorFailure &m) { return m.remotePath == "/h/" + c.name; });
            ASSERT_NE(f, list.end());
            EXPECT_NE(f->cause.find(c.cause), std::string::npos) << f->cause;
        }
        EXPECT_EQ(list.size(), cases.size());
        EXPECT_EQ(readFile(lroot / "good.bin"), good);
        EXPECT_EQ(raw.requestsOf("/h/good.bin"), 1);  // the record vouches for it the second time
        EXPECT_EQ(r.status.back(), "Downloading files [1/" + total + "]: Ended with " + failures + " failures");
        EXPECT_EQ(r.count("Downloading files [" + total + "/" + total + "]: Completed"), 0);
    }
    std::vector<std::string> expected{"good.bin"};
    for (const auto &c : cases)
        expected.push_back(c.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents(lroot), expected);  // no temporary file left either
}

// Every answer leaves bytes behind on its kept-alive connection: the next
// request there meets them first, and is tried again on a new connection.
TEST_F(Engine, BytesLeftOnAConnectionAreTriedAgainOnANewOne)
{
    RawServer raw;
    const int n = 30;
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < n; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        RawServer::Answer a = RawServer::reply("200 OK", "content of " + name);
        a.leftover = "<p>more than was announced</p>";
        raw.setAnswer("/k/" + name, a);
        rows.emplace_back(name, "0 KB");
    }
    raw.setAnswer("/k", RawServer::reply("200 OK", listingPage(rows), "Content-Type: text/html\r\n"));

    Mirror mirror(rec.statusCallback(), rec.messageCallback());
    configure(mirror);
    testing::internal::CaptureStdout();
    mirror.read(raw.baseUrl(), "/k");
    mirror.copy(lfolder);
    testing::internal::GetCapturedStdout();

    EXPECT_TRUE(mirror.failures().empty()) << mirror.failures()[0].cause;
    EXPECT_EQ(rec.status.back(), "Downloading files [30/30]: Completed");
    int requests = 0;
    for (int i = 0; i < n; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        EXPECT_EQ(readFile(lroot / name), "content of " + name);
        requests += raw.requestsOf("/k/" + name);
    }
    // Ten workers for thirty files: connections were used again, and met
    // the bytes left over.
    EXPECT_GT(requests, n);
}
