#include "listing/tagsyntax.h"
#include "text/ascii.h"

#include <gtest/gtest.h>

#include <string_view>

// Where a tag ends, read as the HTML tokenizer reads attributes: a ">"
// inside a quoted value does not end it.
TEST(TagSyntax, TheEndOfATag)
{
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"<tr>", 3},
        {"<td class=icon>x", 14},
        {"<a href=\"a>b\">x", 13},
        {"<a title='>' href=x>", 19},
        {"<a\n  href=\"x\"\n>", 14},
        {"<br/>", 4},
        {"<a b=c/>", 7},
        {"<a href=\"x>", std::string_view::npos},
        {"<a title='", std::string_view::npos},
    };
    for (const auto &[tag, end] : cases) {
        const std::size_t nameEnd = remote::tagNameEnd(tag, 1);
        EXPECT_EQ(remote::tagEnd(tag, nameEnd), end) << tag;
    }
    EXPECT_EQ(remote::tagNameEnd("<TD class=x>", 1), 3u);
    EXPECT_EQ(remote::tagNameEnd("<br/>", 1), 3u);
    EXPECT_EQ(remote::tagNameEnd("<td", 1), 3u);
}

TEST(TagSyntax, NamesInAnyAsciiLetterCase)
{
    EXPECT_TRUE(remote::startsWithNoCase("<TaBlE>", 1, "table"));
    EXPECT_TRUE(remote::startsWithNoCase("</TR>", 2, "tr"));
    EXPECT_FALSE(remote::startsWithNoCase("<tab", 1, "table"));
    EXPECT_FALSE(remote::startsWithNoCase("<t\xC4\xB1tle>", 1, "title"));  // a dotless i is no "i"
    EXPECT_EQ(text::asciiLower('I'), 'i');
    EXPECT_EQ(text::asciiLower('\xC4'), '\xC4');
}
