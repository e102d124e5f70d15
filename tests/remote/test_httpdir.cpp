/*
 * Runs folder listings and plain requests against a local test server and checks both ends: what
 * the server was asked and what the caller got back. Listings go from a path through the request
 * to decoded, parsed entries; failures have to arrive as exceptions whose text tells the cause.
 * The later tests use the request layer directly for chunking, time and size limits, and
 * cancelling. Each test starts its own server, so request records and latency settings do not leak
 * between tests.
 */
#include "listingserver.h"
#include "net/http.h"
#include "remote/httpdir.h"
#include "scopedenv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

using remote::httpdir;
using remote::ProxySettings;

using namespace std::string_literals;

namespace {

// Puts a listing into one string, with "/" after a folder and ";" after each entry, so that one
// comparison covers names, kinds, order and count.
std::string names(const std::vector<remote::ListingEntry> &entries)
{
    std::string s;
    for (const auto &e : entries)
        s += e.name + (e.isDir() ? "/" : "") + ";";
    return s;
}

} // namespace

TEST(HttpDir, RequestsTheEncodedPathAndParsesTheListing)
{
    testsupport::ListingServer server;
    server.addFile("/a b/r\xC3\xA9sum\xC3\xA9.doc", std::string(1536, 'x'));
    server.addFolder("/a b/sub");
    const ProxySettings direct{};

    const auto entries = httpdir(direct, std::string("/a b/"), server.baseUrl());
    ASSERT_TRUE(entries);
    EXPECT_EQ(names(*entries), "r\xC3\xA9sum\xC3\xA9.doc;sub/;");
    // 1536 / 1024 = 1.5, written with a decimal comma.
    EXPECT_EQ((*entries)[0].size, std::optional<std::string>("1,5 KB"));
    // The space is escaped while the slashes stay. Comparing the whole list also shows that one
    // listing costs one request.
    EXPECT_EQ(server.requestedTargets(), std::vector<std::string>{"/a%20b/"});

    httpdir(direct, std::string("/"), server.baseUrl());
    EXPECT_EQ(server.requestedTargets().back(), "/");
}

TEST(HttpDir, AbsentFolderSendsNothing)
{
    testsupport::ListingServer server;
    // Capturing has to start before the call, since the message goes to standard output and not
    // into an exception. An absent folder is nullopt, which is not the same as an empty path.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(httpdir(ProxySettings(), std::nullopt, server.baseUrl()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "rfolder is None !!!!\n");
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(HttpDir, FailuresNameCauseAndUrl)
{
    testsupport::ListingServer server;
    const ProxySettings direct{};
    try {
        httpdir(direct, std::string("/missing/"), server.baseUrl());
        FAIL() << "no failure raised";
    } catch (const remote::HttpStatusError &e) {
        EXPECT_EQ(e.status(), 404);
        // The text alone has to be enough to find the fault, so it carries both the status and the
        // full URL.
        EXPECT_NE(std::string(e.what()).find("404"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(server.baseUrl() + "/missing/"), std::string::npos) << e.what();
    }

    // A port with no server behind it: connection refused.
    const int freePort = testsupport::closedPort();
    const std::string refused = "http://127.0.0.1:" + std::to_string(freePort);
    try {
        httpdir(direct, std::string("/"), refused);
        FAIL() << "no failure raised";
    } catch (const remote::HttpError &e) {
        // No answer came, so there is no status to check; the message still has to name the URL.
        EXPECT_NE(std::string(e.what()).find(refused + "/"), std::string::npos) << e.what();
    }
}

// An answer that is no listing would be taken for an empty folder: the
// mirror would report it completed and the explorer show nothing.
TEST(HttpDir, AnswerWithoutAListingFails)
{
    testsupport::ListingServer server;
    // In these cases the cause names the content type only where it is not HTML. The bodies with
    // nul bytes are built with the s suffix or an explicit length, as a plain C string would end
    // at the first nul.
    const struct {
        const char *path;
        std::string body;
        const char *contentType;
        const char *cause;
    } cases[] = {
        {"/login/", "<html><body><form><p>Please log in <input name=u></form></body></html>", "text/html",
         "No folder listing in the answer: "},
        {"/layout/", "<table><tr><td>User</td><td><input name=u></td></tr></table>", "text/html; charset=utf-8",
         "No folder listing in the answer: "},
        {"/pdf/", "%PDF-1.7\n\0\xE2\xE3\xCF\xD3\n1 0 obj <</Type /Catalog>>"s, "application/pdf",
         "No folder listing in the answer (application/pdf): "},
        {"/binary/", std::string("\x1F\x8B\x08\0\0\0\0\0<\xFF\0\x01", 12), "application/octet-stream",
         "No folder listing in the answer (application/octet-stream): "},
        {"/blank/", "", "text/html", "No folder listing in the answer: "},
    };
    for (const auto &c : cases) {
        server.setPage(c.path, c.body, c.contentType);
        try {
            httpdir(ProxySettings(), std::string(c.path), server.baseUrl());
            // Records the failure without leaving the test, so the remaining pages are still
            // checked.
            ADD_FAILURE() << c.path << ": no failure raised";
        } catch (const remote::HttpError &e) {
            EXPECT_EQ(e.what(), c.cause + server.baseUrl() + c.path);
            // Asking again would bring the same page, so a retry must not be suggested.
            EXPECT_FALSE(e.transient()) << c.path;
        }
    }

    // An empty folder's page: its table holds the column titles alone.
    server.addFolder("/empty");
    const auto entries = httpdir(ProxySettings(), std::string("/empty/"), server.baseUrl());
    ASSERT_TRUE(entries);
    // A table without rows gives a list with no entries, while a page without a listing throws;
    // callers can tell the two apart.
    EXPECT_TRUE(entries->empty());
}

TEST(HttpDir, DecodesBodiesAsBrowsersDo)
{
    testsupport::ListingServer server;
    // Builds a listing of one row with the name in the second cell. The head argument lets a case
    // declare its charset inside the page.
    const auto page = [](const std::string &name, const std::string &head = "") {
        return "<html><head>" + head + "</head><body><table><tr><td></td><td>" + name
               + "</td><td>d</td><td>1 KB</td></tr></table>";
    };
    // windows-1252: é, €, typographic quotes (0x93/0x94).
    const std::string cp1252 = "Gen\xE8ve \x80 \x93q\x94";
    // The same text as cp1252 above, in UTF-8. Except for the last case, each page has to yield
    // exactly these bytes, whichever encoding it was sent in.
    const std::string utf8 = "Gen\xC3\xA8ve \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D";
    struct Case {
        const char *path;
        std::string body;
        std::string contentType;
        std::string name;
    };
    // The cases fix an order: a byte order mark beats the header, and the header beats the meta
    // tag. Without a label, valid UTF-8 is read as such and other bytes as windows-1252. Pages
    // labelled latin1 or us-ascii are read as windows-1252 too: byte 0x80 has to become the euro
    // sign, which ISO-8859-1 does not have.
    const Case cases[] = {
        {"/header-latin1/", page(cp1252), "text/html; charset=ISO-8859-1", utf8},
        {"/header-ascii/", page(cp1252), "text/html; charset=\"us-ascii\"", utf8},
        {"/meta-latin1/", page(cp1252, "<meta charset=\"latin1\">"), "text/html", utf8},
        {"/meta-http-equiv/", page(cp1252, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"),
         "text/html", utf8},
        {"/unlabelled-legacy/", page(cp1252), "text/html", utf8},
        {"/unlabelled-utf8/", page(utf8), "text/html", utf8},
        {"/utf8-bom/", "\xEF\xBB\xBF" + page(utf8), "text/html; charset=iso-8859-1", utf8},
        {"/header-wins/", page(utf8, "<meta charset=\"iso-8859-1\">"), "text/html; charset=utf-8", utf8},
        {"/koi8-r/", page("\xF0\xD2\xC9\xD7\xC5\xD4"), "text/html; charset=koi8-r",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
    };
    for (const auto &c : cases) {
        server.setPage(c.path, c.body, c.contentType);
        const auto entries = httpdir(ProxySettings(), std::string(c.path), server.baseUrl());
        // Has to stop the test here, because the next line reads the first entry.
        ASSERT_TRUE(entries && entries->size() == 1) << c.path;
        EXPECT_EQ((*entries)[0].name, c.name) << c.path;
    }
}

TEST(HttpDir, GoesThroughTheProxyOnlyWhenSet)
{
    testsupport::ListingServer server;
    testsupport::ForwardProxy proxy;
    server.addFile("/f.doc", "abc");

    ProxySettings settings;
    httpdir(settings, std::string("/"), server.baseUrl());
    // The proxy is already running, so an empty record shows that it was passed by and not merely
    // absent.
    EXPECT_TRUE(proxy.requestedUrls().empty());

    settings.setProxyConfiguration(proxy.address());
    // Setting an address switches the proxy on; the empty string further down switches it off and
    // clears the address.
    EXPECT_TRUE(settings.USEPROXY);
    const auto entries = httpdir(settings, std::string("/"), server.baseUrl());
    ASSERT_TRUE(entries);
    EXPECT_EQ(names(*entries), "f.doc;");
    // A proxy is asked for the absolute URL, not just the path. One record for two requests
    // confirms that the first went direct.
    EXPECT_EQ(proxy.requestedUrls(), std::vector<std::string>{server.baseUrl() + "/"});

    settings.setProxyConfiguration(std::string());
    EXPECT_FALSE(settings.USEPROXY);
    EXPECT_FALSE(settings.PROXYADDR);
}

TEST(HttpRequest, StreamsInChunksOf8192)
{
    testsupport::ListingServer server;
    server.addFile("/big.bin", std::string(20000, 'z'));
    std::vector<size_t> chunks;
    remote::StreamHandlers h;
    h.onResponse = [](const remote::HttpResponse &r) { return r.status == 200; };
    h.onChunk = [&](const char *, size_t n) { chunks.push_back(n); };
    const auto r = remote::http_request(ProxySettings(), server.baseUrl() + "/big.bin", {}, h);
    EXPECT_EQ(r.header("content-length"), std::optional<std::string>("20000"));
    // 8192 + 8192 + 3616 = 20000: full chunks, then the rest, however the network happened to
    // split the data.
    EXPECT_EQ(chunks, (std::vector<size_t>{8192, 8192, 3616}));
}

TEST(HttpRequest, BadServersGiveClearFailures)
{
    testsupport::ListingServer server;
    server.addFolder("/slow");
    server.setLatencyMs(3000);
    remote::RequestOptions impatient;
    // The server waits 3 s before answering, so a limit of 1 s without data runs out first.
    impatient.stallSeconds = 1;
    try {
        remote::http_request(ProxySettings(), server.baseUrl() + "/slow/", impatient);
        FAIL() << "a server that does not answer must fail the request";
    } catch (const remote::HttpError &e) {
        EXPECT_NE(std::string(e.what()).find("no data received"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(server.baseUrl() + "/slow/"), std::string::npos) << e.what();
    }
    // Without this reset the requests below would still meet the 3 s delay.
    server.setLatencyMs(0);

    // TLS against a server that speaks plain HTTP: the handshake fails.
    const std::string tls = "https://127.0.0.1:" + std::to_string(server.port());
    // The port is known to be open, so the failure comes from the handshake and not from a refused
    // connection.
    EXPECT_THROW(httpdir(ProxySettings(), std::string("/"), tls), remote::HttpError);

    remote::RequestOptions small;
    // The body below has 5000 bytes, five times what is allowed here.
    small.maxBodyBytes = 1000;
    server.addFile("/big.bin", std::string(5000, 'b'));
    try {
        remote::http_request(ProxySettings(), server.baseUrl() + "/big.bin", small);
        FAIL() << "an oversized body must fail the request";
    } catch (const remote::HttpError &e) {
        EXPECT_NE(std::string(e.what()).find("larger than"), std::string::npos) << e.what();
    }
}

TEST(HttpRequest, CancelEndsAStalledTransfer)
{
    testsupport::ListingServer server;
    server.addFolder("/slow");
    server.setLatencyMs(3000);
    // Written by the stopper thread while the transfer runs, hence atomic. The options hold only
    // its address, so it has to outlive the request.
    std::atomic<bool> cancel{false};
    remote::RequestOptions options;
    options.cancel = &cancel;
    std::thread stopper([&] {
        // Gives the request time to reach the server, which stays silent for 3 s; the cancel then
        // meets a transfer that is waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    try {
        remote::http_request(ProxySettings(), server.baseUrl() + "/slow/", options);
        // Not FAIL(), which would return from the test before stopper is joined; destroying a
        // joinable thread ends the program.
        ADD_FAILURE() << "a cancelled transfer must fail";
    } catch (const remote::HttpError &e) {
        EXPECT_NE(std::string(e.what()).find("cancelled"), std::string::npos) << e.what();
    }
    stopper.join();
}
