/*
 * Pins how a name is decoded from a link's href, and when that name replaces the text shown in the
 * cell.
 */
#include "listing/listingname.h"

#include <gtest/gtest.h>

TEST(ListingName, TheLinkedNameIsTheLastSegmentDecoded)
{
    const std::pair<const char *, const char *> cases[] = {
        {"%20a/", " a"},
        {"https://host/ftp/%20a/?C=N;O=D#top", " a"},
        {"/ftp/Docs/S2-2400001.zip", "S2-2400001.zip"},
        {"  \tR%26D%20notes/\n", "R&D notes"},
        {"Dr\nafts%20/", "Drafts "},
        {"caf%C3%A9", "caf\xC3\xA9"},
        {"100%", "100%"},
        {"", ""},
        {"/", ""},
    };
    for (const auto &[href, name] : cases)
        EXPECT_EQ(remote::linkedName(href), name) << href;
}

// The link wins where the two differ only in blanks at the ends: "Drafts%20/" turns "Drafts" into
// "Drafts ". With "a%20%20b" the difference is inside the name, so "a b" stays.
TEST(ListingName, TheLinkGivesTheNameOnlyForTheBlanksTheCellLost)
{
    const struct {
        const char *cell, *href, *name;
    } cases[] = {
        {"Drafts", "Drafts%20/", "Drafts "},
        {"lead", "%C2%A0lead", "\xC2\xA0lead"},
        {"a.zip", "a.zip", "a.zip"},
        {"a.zip", "other.zip%20", "a.zip"},
        {"a b", "a%20%20b", "a b"},
        {"lead", "%20lead/x", "lead"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(remote::listedName(c.cell, c.href), c.name) << c.cell << " / " << c.href;
}
