#include "gzip.h"
#include "listingserver.h"
#include "listing/boundedparse.h"
#include "net/http.h"
#include "remote/httpdir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using remote::ListingError;

namespace {

std::string repeat(const std::string &s, int times)
{
    std::string out;
    out.reserve(s.size() * size_t(times));
    for (int i = 0; i < times; ++i)
        out += s;
    return out;
}

std::string lines(const std::vector<remote::ListingEntry> &entries)
{
    std::ostringstream s;
    for (const auto &e : entries)
        s << e.name << "|" << e.date << "|" << e.ftype << "|" << e.size.value_or("-") << "\n";
    return s.str();
}

// A folder of meeting documents as the archive lists it: `rows` entries,
// every tenth a folder. With the expected lines of its entries.
std::pair<std::string, std::string> docsFolder(int rows)
{
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Index of /ftp/tsg_sa/WG2_Arch/"
                       "TSGS2_160/Docs/</title></head><body>\n<h1>Index of /ftp/tsg_sa/WG2_Arch/TSGS2_160/Docs/</h1>\n"
                       "<table>\n<tr><th></th><th>Name</th><th>Last modified</th><th>Size</th></tr>\n";
    std::string expected;
    for (int i = 0; i < rows; ++i) {
        const bool dir = i % 10 == 0;
        const std::string name = dir ? "Revisions_" + std::to_string(i) : "S2-24" + std::to_string(10000 + i) + ".zip";
        const std::string date = "2024/02/" + std::to_string(10 + i % 19) + " 1" + std::to_string(i % 10) + ":3"
                                 + std::to_string(i % 6);
        const std::string size = dir ? "" : std::to_string(10 + i % 4000) + (i % 3 ? ",5 KB" : " KB");
        html += "<tr><td><img src=\"/icons/" + std::string(dir ? "folder" : "file") + ".gif\" alt=\"\"></td><td><a href=\""
                + name + (dir ? "/" : "") + "\">" + name + "</a></td><td>" + date + "</td><td>" + size + "</td></tr>\n";
        expected += name + "|" + date + "|" + (dir ? "<DIR>|-" : "<FILE>|" + size) + "\n";
    }
    return {html + "</table>\n</body></html>\n", expected};
}

remote::ParseLimits parserBound(const std::atomic<bool> *cancel = nullptr)
{
    remote::ParseLimits limits;
    limits.cancel = cancel;
    limits.maxBytes = remote::MAX_PARSER_BYTES;
    return limits;
}

// The deepest element of gumbo's tree, html counting 1.
int parsedDepth(const std::string &html)
{
    const remote::BoundedParse parse(html, parserBound());
    int deepest = 0;
    std::vector<std::pair<const GumboNode *, int>> stack{{parse.document(), 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        if (node->type == GUMBO_NODE_DOCUMENT || node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
            const GumboVector &children =
                node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
            for (unsigned i = 0; i < children.length; ++i) {
                const auto *child = static_cast<const GumboNode *>(children.data[i]);
                if (child->type == GUMBO_NODE_ELEMENT || child->type == GUMBO_NODE_TEMPLATE)
                    stack.push_back({child, depth + 1});
            }
        }
    }
    return deepest;
}

} // namespace

TEST(ListingBounds, PagesPastABoundFailWithTheirCause)
{
    testsupport::ListingServer server;
    const std::string row = "<tr><td></td><td>n</td><td>2024/02/10 10:30</td><td>1 KB</td></tr>";
    const struct {
        const char *path;
        std::string page;
        bool gzipped;
        std::string cause;
    } cases[] = {
        {"/templates/", "<table>" + repeat("<template>", 300000), true,
         "Listing page nested too deeply (more than 10000 elements open at once)"},
        {"/divs/", "<table>" + row + "</table>" + repeat("<div>", 200000), false,
         "Listing page nested too deeply (more than 10000 elements open at once)"},
        {"/cells/", "<table><tr>" + repeat("<td>", 4 * 1024 * 1024), true,
         "Listing page needs more than 128 MiB of memory to parse"},
        {"/large/", "<table>" + row + "</table>" + std::string(33 * 1024 * 1024, ' '), true,
         "response larger than 32 MiB"},
        // Each of 1,000 tables around them counts the 2,100 rows again.
        {"/amplified/", repeat("<table><tr><td>", 1000) + "<table>" + repeat(row, 2100), false,
         "Listing page holds more than 2000000 entries"},
        // One of each of 1,000 nested tables' rows and cells is an entry
        // of every table around it.
        {"/heavy/", repeat("<table><tr><td>", 1000) + "<table>" + repeat(row, 1900), true,
         "Listing page's entries take more than 32 MiB"},
    };
    for (const auto &c : cases) {
        server.setPage(c.path, c.gzipped ? testsupport::gzip(c.page) : c.page);
        if (c.gzipped)
            server.setContentEncoding(c.path, "gzip");
        try {
            remote::httpdir(remote::ProxySettings(), std::string(c.path), server.baseUrl());
            ADD_FAILURE() << c.path << ": no failure raised";
        } catch (const remote::HttpError &e) {
            // A slow build (sanitized) may meet the time bound before the
            // memory bound: either names a bound.
            const std::string url = server.baseUrl() + c.path;
            const std::string slow = "Listing page takes longer than 20 s of processor time to parse: " + url;
            if (e.what() != slow || c.path != std::string("/cells/")) {
                EXPECT_EQ(e.what(), c.cause + ": " + url);
            }
            EXPECT_EQ(e.kind(), remote::FailureKind::Other) << c.path;
        }
    }
}

TEST(ListingBounds, ABigDocsFolderParsesAsBefore)
{
    // 20,000 rows, 2.7 MB: larger than any folder of the archive.
    const auto [page, expected] = docsFolder(20000);
    testsupport::ListingServer server;
    server.setPage("/Docs/", testsupport::gzip(page));
    server.setContentEncoding("/Docs/", "gzip");

    const auto entries = remote::httpdir(remote::ProxySettings(), std::string("/Docs/"), server.baseUrl());
    ASSERT_TRUE(entries);
    EXPECT_EQ(lines(*entries), expected);
    EXPECT_EQ(lines(remote::read_listing(page, nullptr, 0).entries), expected);  // parsed whole
    EXPECT_LT(parsedDepth(page), 10);
}

// Markup that a pre-count of open elements took for deep: the parser
// closes or never nests these, and keeps a few elements open.
TEST(ListingBounds, SloppyButShallowPagesAreListed)
{
    const std::string row = "<tr><td></td><td>n</td><td>2024/02/10 10:30</td><td>1 KB</td></tr>";
    const struct {
        const char *what;
        std::string page;
        std::size_t entries;
        int depth;  // of the parser's tree
    } cases[] = {
        {"a stray <b> before each row", "<table>" + repeat("<b>" + row, 7000) + "</table>", 7000, 10},
        {"a form before each row", "<table>" + repeat("<form action=x>" + row, 20000) + "</table>", 20000, 10},
        {"captions and column groups", repeat("<table><caption>c<colgroup><col>" + row, 12000), 12000, 10},
        {"links holding paragraphs", repeat("<a><p>", 12000) + "<table>" + row + "</table>", 1, 10},
        {"9,000 divs, then 30,000 elements inside them",
         "<table>" + row + "</table>" + repeat("<div>", 9000) + repeat("<i></i>", 30000), 1, 9003},
    };
    for (const auto &c : cases) {
        try {
            EXPECT_EQ(remote::read_listing(c.page).entries.size(), c.entries) << c.what;
            EXPECT_LE(parsedDepth(c.page), c.depth) << c.what;
        } catch (const ListingError &e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
    }
}

TEST(ListingBounds, CancelEndsTheParse)
{
    const std::string page = docsFolder(2000).first;
    std::atomic<bool> cancel{true};
    try {
        remote::read_listing(page, &cancel);
        ADD_FAILURE() << "no failure raised";
    } catch (const ListingError &e) {
        EXPECT_EQ(e.cause(), ListingError::Cancelled);
    }
    // The parser itself.
    try {
        remote::BoundedParse(page, parserBound(&cancel));
        ADD_FAILURE() << "no failure raised";
    } catch (const ListingError &e) {
        EXPECT_EQ(e.cause(), ListingError::Cancelled);
        EXPECT_STREQ(e.what(), "Listing cancelled");
    }
}

TEST(ListingBounds, ParsesSharingABudgetGiveItBackWhole)
{
    const std::string page = docsFolder(2000).first;
    const std::size_t room = 1024 * 1024;
    // Too little room: the parse is put off and holds nothing after.
    remote::SharedBudget small(room);
    remote::ParseLimits limits = parserBound();
    limits.shared = &small;
    EXPECT_THROW(remote::BoundedParse(page, limits), remote::ParseDeferred);
    EXPECT_TRUE(small.take(room));

    // Enough room: the tree holds its part while it lives, and all comes
    // back when it goes.
    remote::SharedBudget large(64 * room);
    limits.shared = &large;
    {
        const remote::BoundedParse parse(page, limits);
        EXPECT_GT(parse.heldBytes(), room);
        EXPECT_FALSE(large.take(64 * room - parse.heldBytes()));
    }
    EXPECT_TRUE(large.take(64 * room));
}

TEST(ListingBounds, SlicesThatFindNoMemoryLeftParseAloneAfterwards)
{
    // Listing rows around 60 rows of 10,000 bare cells, cut into slices of
    // 1.2 MB: the first two slices take some 60 and 75 MiB, more than the
    // parser's memory when they parse at once; the whole page more still.
    const std::string row = "<tr><td></td><td>n%</td><td>2024/02/10 10:30</td><td>1 KB</td></tr>\n";
    std::string html = "<html><body><table>\n", expected;
    const auto rows = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            std::string r = row;
            r.replace(r.find('%'), 1, std::to_string(i));
            html += r;
            expected += "n" + std::to_string(i) + "|2024/02/10 10:30|<FILE>|1 KB\n";
        }
    };
    rows(0, 3000);
    html += repeat("<tr>" + repeat("<td>", 10000) + "</tr>\n", 60);
    rows(3000, 6000);
    html += "</table></body></html>\n";

    EXPECT_EQ(lines(remote::read_listing(html, nullptr, 1200 * 1000).entries), expected);
}
