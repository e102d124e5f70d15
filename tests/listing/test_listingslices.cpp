/*
 * Checks that findSliceRun cuts a listing's table into adjoining slices that end at row ends, and
 * that it gives no run for a page that does not suit.
 */
#include "listing/listingslices.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string page(const std::string &afterTable = "", int rows = 400)
{
    std::string html = "<html><body><table><tr><th>Name</th></tr>\n";
    for (int i = 0; i < rows; ++i)
        html += "<tr><td></td><td><a href=\"n" + std::to_string(i) + "\">n" + std::to_string(i)
                + "</a></td><td>2024/02/19 08:15</td><td>1 KB</td></tr>\n";
    return html + "</table>" + afterTable + "</body></html>";
}

} // namespace

// Each slice begins and ends right after a "</tr>", and together they hold
// every row of the stretch.
TEST(ListingSlices, APlainPageIsCutAfterRows)
{
    const std::string html = page();
    const auto run = remote::findSliceRun(html, 1000);
    ASSERT_TRUE(run);
    ASSERT_GT(run->slices.size(), 1u);
    EXPECT_EQ(run->slices.front().begin, run->begin);
    EXPECT_EQ(run->slices.back().end, run->end);
    int rows = 0;
    for (std::size_t i = 0; i < run->slices.size(); ++i) {
        const auto &s = run->slices[i];
        EXPECT_EQ(html.compare(s.end - 5, 5, "</tr>"), 0) << "slice " << i;
        if (i > 0) {
            EXPECT_EQ(s.begin, run->slices[i - 1].end);
        }
        // The last slice takes what is left, so only the others must reach the asked 1,000 bytes.
        if (i + 1 < run->slices.size()) {
            EXPECT_GE(s.end - s.begin, 1000u);
        }
        rows += s.rows;
    }
    // The page has 400 linked rows, and up to 10 of them may lie outside the run.
    EXPECT_GE(rows, 390);
    EXPECT_LE(rows, 400);
}

TEST(ListingSlices, NoRunWhereTheTailMayDependOnTheRows)
{
    // In HTML parsing, whether a frameset tag takes effect depends on the content before it, so
    // this tail cannot be read apart from the rows.
    EXPECT_FALSE(remote::findSliceRun(page("<frameset><frame></frameset>"), 1000));
    EXPECT_FALSE(remote::findSliceRun(page("", 3), 1000));  // nothing worth cutting
}
