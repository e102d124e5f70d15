#include "listing/listing.h"
#include "listing/listingslices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

using remote::find_list;

namespace {

// One line per entry: "name|date|ftype|size" (size "-" when absent).
std::string lines(const std::vector<remote::ListingEntry> &entries)
{
    std::ostringstream s;
    for (const auto &e : entries)
        s << e.name << "|" << e.date << "|" << e.ftype << "|" << e.size.value_or("-") << "\n";
    return s.str();
}

struct Case {
    const char *what;
    const char *html;
    const char *expected;
};

const Case CASES[] = {
    {"four cells: icon, name, date, size; empty size is a folder",
     "<table><tr><th>i</th><th>Name</th><th>Date</th><th>Size</th></tr>"
     "<tr><td><img></td><td><a href='x/'>X</a></td><td>2023/04/30 12:34</td><td></td></tr>"
     "<tr><td></td><td>a.zip</td><td>2023/04/30 12:35</td><td>1,5 KB</td></tr></table>",
     "X|2023/04/30 12:34|<DIR>|-\n"
     "a.zip|2023/04/30 12:35|<FILE>|1,5 KB\n"},
    {"five cells: the first two are ignored",
     "<table><tr><td>1</td><td>2</td><td>n</td><td>d</td><td>3 KB</td></tr></table>", "n|d|<FILE>|3 KB\n"},
    {"three and six cells give nothing",
     "<table><tr><td>1</td><td>2</td><td>3</td></tr><tr><td>1</td><td>2</td><td>3</td><td>4</td>"
     "<td>5</td><td>6</td></tr></table>",
     ""},
    {"a th cell beside four td cells: the td cells make the entry",
     "<table><tr><th>h</th><td>i</td><td>n</td><td>d</td><td>s</td></tr></table>", "n|d|<FILE>|s\n"},
    {"a size of only no-break spaces is a folder; white space trimmed",
     "<table><tr><td></td><td>  \n F \t</td><td> d </td><td>&nbsp;\xC2\xA0</td></tr></table>", "F|d|<DIR>|-\n"},
    {"character references are decoded",
     "<table><tr><td></td><td>R&amp;D &lt;1&gt; &#233;</td><td>d</td><td>1 KB</td></tr></table>",
     "R&D <1> \xC3\xA9|d|<FILE>|1 KB\n"},
    {"two tables: first table's entries, then the second's",
     "<table><tr><td></td><td>a</td><td>d</td><td>1 KB</td></tr></table>"
     "<p>x</p><table><tr><td></td><td>b</td><td>d</td><td></td></tr></table>",
     "a|d|<FILE>|1 KB\nb|d|<DIR>|-\n"},
    // The outer row holds five cells at any depth (its own and the inner
    // four), and the inner row counts for both tables.
    {"a nested table's row counts once for each table holding it",
     "<table><tr><td><table><tr><td></td><td>in</td><td>d</td><td>2 KB</td></tr></table></td></tr></table>",
     "in|d|<FILE>|2 KB\nin|d|<FILE>|2 KB\nin|d|<FILE>|2 KB\n"},
    {"no table at all", "<html><body><p>Not found</p></body></html>", ""},
    {"a leading U+FEFF is no white space: the size cell makes a file",
     "<table><tr><td></td><td>\xEF\xBB\xBFname</td><td>d</td><td>\xEF\xBB\xBF</td></tr></table>",
     "\xEF\xBB\xBFname|d|<FILE>|\xEF\xBB\xBF\n"},
    {"every Unicode white space is trimmed, inner white space stays",
     "<table><tr><td></td><td>\xE3\x80\x80\xE2\x80\xA8" "a\xE2\x80\x83" "b\xE1\x9A\x80</td><td>\xE2\x80\x80" "d</td>"
     "<td>\xE2\x80\xAF</td></tr></table>",
     "a\xE2\x80\x83" "b|d|<DIR>|-\n"},
    {"template contents are neither rows nor text",
     "<table><template><tr><td></td><td>hidden</td><td>d</td><td>1 KB</td></tr></template>"
     "<tr><td></td><td>shown<template>x</template></td><td>d</td><td><template>1 KB</template></td></tr></table>",
     "shown|d|<DIR>|-\n"},
    // Their text is still part of the cell around them.
    {"td elements inside SVG or MathML are not cells",
     "<table><tr><td></td><td>n<svg><td>x</td></svg></td><td>d</td><td>1 KB</td></tr>"
     "<tr><td></td><td>m<math><td>y</td></math></td><td>d</td></tr></table>",
     "nx|d|<FILE>|1 KB\n"},
    // Stopped gumbo 0.10.1 at an assertion.
    {"a select in SVG in a table, foreign content and tables inside it",
     "<table><td><svg><select><foreignObject><table><table>", ""},
    {"malformed markup is repaired", "<table><tr><td></td><td>a<td>d<td>1 KB<tr><td><td>b<td>d<td>", 
     "a|d|<FILE>|1 KB\nb|d|<DIR>|-\n"},
};

} // namespace

TEST(FindList, RulesOfTheListingFormat)
{
    for (const auto &c : CASES)
        EXPECT_EQ(lines(find_list(c.html)), c.expected) << c.what;
}

// A name cell as the servers write it, and the name it gives.
TEST(FindList, BlanksAroundANameComeFromItsLink)
{
    const std::pair<const char *, const char *> cases[] = {
        {"<a href=\"%20lead\"> lead</a>", " lead"},
        {"<a href=\"trail%20/\">trail </a>", "trail "},
        {"<a href=\"%20%20both%20/\">both</a>", "  both "},
        {"<a href=\"https://h:1/ftp/x/%20a%20/?C=N;O=D#top\">a</a>", " a "},
        {"<a href=\"/ftp/x/%20a\">a</a>", " a"},
        {"<a href=\"./%09tab%C2%A0\">tab</a>", "\ttab\xC2\xA0"},
        {"<b><a name=\"n\">x</a><a href=\"x%20\"></a></b>", "x "},
        {"<a href=\"trail /\">trail</a>", "trail "},
        {"<a href=\"%20a&amp;b\">a&amp;b</a>", " a&b"},
        {"<a href=\"%20\">&nbsp;</a>", " "},
        // The link names something else, or the name without blanks.
        {"<a href=\"other%20\">lead</a>", "lead"},
        {"<a href=\"a%20%20b\">a b</a>", "a b"},
        {"<a href=\" lead\">lead</a>", "lead"},
        {"<a href=\"%2Olead\">lead</a>", "lead"},
        {"<a href=\"%E9t%E9%20\">\xC3\xA9t\xC3\xA9</a>", "\xC3\xA9t\xC3\xA9"},
        {"<a href=\"%20lead/x\">lead</a>", "lead"},
        {"<a href=\"#%20lead\">lead</a>", "lead"},
        {"<a>lead</a> <a href=\"lead\"></a>", "lead"},
        {" lead <template><a href=\"%20lead\"></a></template>", "lead"},
        {"<svg><a href=\"%20lead\"></a></svg>lead", "lead"},
    };
    for (const auto &[cell, name] : cases) {
        const std::string html = "<table><tr><td></td><td>" + std::string(cell)
                                 + "</td><td><a href=\"%20d\">d</a></td><td>1 KB</td></tr></table>";
        const auto entries = find_list(html);
        ASSERT_EQ(entries.size(), 1u) << cell;
        EXPECT_EQ(entries[0].name, name) << cell;
        EXPECT_EQ(entries[0].date, "d") << cell;
    }
}

namespace {

std::string fixture(const std::string &name)
{
    std::ifstream in(std::string(KESTRUNE_LISTING_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> splitLines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace

// A folder's page as the archive's server writes it (line breaks inside
// tags, padded cells, entities, a parent link across the whole row, an
// icon cell reading "<dir>"), and its entries one a line.
TEST(FindList, ACapturedFolderPage)
{
    const std::string page = fixture("docs-folder.html");
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(splitLines(lines(find_list(page))), splitLines(fixture("docs-folder.lines")));
}

TEST(FindList, NestedTablesCountTheirRowsOncePerTable)
{
    // 2,000 tables, each in a cell of the one before: all 2,001 tables hold
    // the innermost row, and the 2,000 around it hold the row that holds it,
    // whose 5 cells (its own and the 4 inner ones) make the same entry.
    std::string html;
    for (int i = 0; i < 2000; ++i)
        html += "<table><tr><td>";
    html += "<table><tr><td></td><td>deep.zip</td><td>d</td><td>1 KB</td></tr></table>";
    const auto entries = find_list(html);
    ASSERT_EQ(entries.size(), 4001u);
    EXPECT_EQ(lines({entries.front()}), "deep.zip|d|<FILE>|1 KB\n");
    EXPECT_EQ(lines({entries.back()}), "deep.zip|d|<FILE>|1 KB\n");

    // The same row under a th chain: cells are shared by many rows.
    std::string th;
    for (int i = 0; i < 3; ++i)
        th += "<table><tr><th>";
    th += "<table><tr><td>i</td><td>n</td><td>d</td><td></td></tr></table>";
    EXPECT_EQ(lines(find_list(th)), "n|d|<DIR>|-\nn|d|<DIR>|-\nn|d|<DIR>|-\nn|d|<DIR>|-\n"
                                    "n|d|<DIR>|-\nn|d|<DIR>|-\nn|d|<DIR>|-\nn|d|<DIR>|-\n"
                                    "n|d|<DIR>|-\nn|d|<DIR>|-\n");
}

TEST(FindList, DeeplyNestedMarkupDoesNotExhaustTheStack)
{
    // Just within the bound of open elements, and far past it: the first
    // parses, the second fails; neither may exhaust the stack.
    for (const int spans : {9000, 200000}) {
        std::string html = "<table><tr><td></td><td>deep</td><td>d</td><td>";
        for (int i = 0; i < spans; ++i)
            html += "<span>";
        html += "1 KB</td></tr></table>";
        // Run where the stack is as small as a worker thread's may be.
        std::vector<remote::ListingEntry> entries;
        std::string failure;
        std::thread t([&] {
            try {
                entries = find_list(html);
            } catch (const remote::ListingError &e) {
                failure = e.what();
            }
        });
        t.join();
        if (spans > remote::MAX_LISTING_DEPTH) {
            EXPECT_EQ(failure, "Listing page nested too deeply (more than 10000 elements open at once)");
            continue;
        }
        ASSERT_EQ(entries.size(), 1u) << failure;
        EXPECT_EQ(entries[0].size, std::optional<std::string>("1 KB"));
    }
}

namespace {

// A long listing with `odd` put among its rows, before row `at`.
std::string longPage(const std::string &odd, const std::string &around = "", const std::string &after = "",
                     int at = 150)
{
    std::string html = "<!DOCTYPE html><html><head><title>Index</title></head><body><b>" + around + "<table>\n"
                       "<tr><th></th><th>Name</th><th>Date</th><th>Size</th></tr>\n";
    for (int i = 0; i < 300; ++i) {
        if (i == at)
            html += odd;
        html += "<tr><td><img src=\"f.gif\" alt=\"\"></td><td><a href=\"n" + std::to_string(i) + "\">n"
                + std::to_string(i) + "</a></td><td>2023/04/30 12:34</td><td>" + (i % 7 ? "1,5 KB" : "")
                + "</td></tr>\n";
    }
    return html + "</table>" + after + "</b></body></html>\n";
}

} // namespace

TEST(FindList, SlicesOfALongPageGiveWhatTheWholePageGives)
{
    const struct {
        const char *what;
        std::string odd, around, after;
    } cases[] = {
        {"plain rows", "", "", ""},
        {"rows without white space or end tags",
         "<TR><TD>i<TD>caps<TD>d<TD>2 KB<tr><td>i</td><td>open<td>d<td></tr>", "", ""},
        {"a comment holding rows", "<!-- </tr><tr><td></td><td>no</td><td>d</td><td>1 KB</td></tr> -->", "", ""},
        {"an attribute holding rows", "<tr><td title='</tr><tr><td>x'></td><td>t</td><td>d</td><td>1 KB</td></tr>",
         "", ""},
        {"a script in a cell",
         "<tr><td><script>var s = '</tr><tr>';</script></td><td>s</td><td>d</td><td></td></tr>", "", ""},
        {"an unclosed textarea", "<tr><td><textarea></tr><tr><td>n</td></tr>", "", ""},
        {"a nested table",
         "<tr><td><table><tr><td></td><td>in</td><td>d</td><td>1 KB</td></tr></table></td><td>out</td><td>d</td>"
         "<td>1 KB</td></tr>",
         "", ""},
        {"text between rows", "moved<tr><td></td><td>t</td><td>d</td><td>1 KB</td></tr>", "", ""},
        {"unclosed inline elements", "<tr><td><a href=x><b>u</td><td>v<i>w</td><td>d</td><td>1 KB</td></tr>", "", ""},
        {"five-cell and th rows",
         "<tr><td>1</td><td>2</td><td>five</td><td>d</td><td>1 KB</td></tr><tr><th>h</th><td>i</td><td>th</td>"
         "<td>d</td><td></td></tr>",
         "", ""},
        {"svg and template",
         "<tr><td><svg><td>x</td></svg></td><td>s</td><td>d</td><td>1 KB</td></tr><template><tr><td>t</td></tr>"
         "</template>",
         "", ""},
        {"a new tbody", "</tbody><tbody><tr><td></td><td>b</td><td>d</td><td>1 KB</td></tr>", "", ""},
        {"a NUL and references",
         std::string("<tr><td>\0</td><td>&amp;&#233;&lt;</td><td>d</td><td>1 KB</td></tr>", 51), "", ""},
        {"inside a row of an outer table", "", "<table><tr><td>", "</td></tr></table>"},
        {"inside a 4-cell outer row", "", "<table><tr><td>a</td><td>b</td><td>c</td><td>", "</td></tr></table>"},
        {"a frameset after the table", "", "", "<frameset><frame></frameset>"},
        {"names with blanks in their links",
         "<tr><td></td><td><a href=\"%20lead\">lead</a></td><td>d</td><td>1 KB</td></tr>"
         "<tr><td></td><td><a href=\"%20both%20/\"> both </a></td><td>d</td><td></td></tr>",
         "", ""},
    };
    for (const auto &c : cases) {
        // In the middle the odd rows split the plain rows in two; near either
        // end they are parsed with each slice.
        for (const int at : {150, 5, 295}) {
            const std::string page = longPage(c.odd, c.around, c.after, at);
            const std::string whole = lines(find_list(page, 0));
            EXPECT_FALSE(whole.empty()) << c.what;
            for (const std::size_t slice : {64, 300, 1000})
                for (const auto threads : {remote::SliceThreads::Calling, remote::SliceThreads::Shared})
                    EXPECT_EQ(lines(find_list(page, slice, threads)), whole)
                        << c.what << ", before row " << at << ", slices of " << slice
                        << (threads == remote::SliceThreads::Shared ? " on the shared threads" : "");
        }
    }
    EXPECT_TRUE(remote::findSliceRun(longPage("<!-- x -->", "", "", 5), 64));
}
