/*
 * Checks how document numbers are read from typed text and from listing names, and how groups and
 * meeting folders are recognised. The values are built in place, so no server is needed. Numbers
 * go through readDocNumber first, and its result then feeds the ordering and the choice of a
 * listing entry.
 */
#include "docsearch/docnumber.h"
#include "docsearch/docsearch.h"
#include "docsearch/groupfolders.h"
#include "docsearch/meetings.h"

#include <gtest/gtest.h>

using namespace docsearch;

// Blanks around the number, lower case and a .zip ending are accepted; another ending, a missing
// hyphen or a whole link is not.
TEST(DocNumber, ReadsNumbersAsDelegatesWriteThem)
{
    struct Case {
        std::string text;
        bool reads;
        std::string key;
        // The year is the first two digits and the rest is the number, whose width is kept in
        // digits. "sp-240123" gives 24, 123 and 4, so the canonical text can restore the zero in
        // 0123.
        int year, number, digits;
        bool zip;
        std::string canonical;
    } const cases[] = {
        {"S2-2401234", true, "S2", 24, 1234, 5, false, "S2-2401234"},
        {"sp-240123", true, "SP", 24, 123, 4, false, "SP-240123"},
        {"  r1-2501234.ZIP \n", true, "R1", 25, 1234, 5, true, "R1-2501234"},
        {"C1-241234", true, "C1", 24, 1234, 4, false, "C1-241234"},
        {"X9-2400001", true, "X9", 24, 1, 5, false, "X9-2400001"},  // an unknown group still reads
        {"S2-24012", false, "", 0, 0, 0, false, ""},       // three digits
        {"S2-24012345", false, "", 0, 0, 0, false, ""},    // six digits
        {"S2-2401234.doc", false, "", 0, 0, 0, false, ""},
        {"S22401234", false, "", 0, 0, 0, false, ""},
        {"https://host/S2-2401234.zip", false, "", 0, 0, 0, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto n = readDocNumber(c.text);
        // Asserted, so that past the next check a value was both expected and read.
        ASSERT_EQ(n.has_value(), c.reads);
        if (!n)
            continue;
        EXPECT_EQ(n->key, c.key);
        EXPECT_EQ(n->year, c.year);
        EXPECT_EQ(n->number, c.number);
        EXPECT_EQ(n->digits, c.digits);
        EXPECT_EQ(n->zip, c.zip);
        EXPECT_EQ(n->text(), c.canonical);
    }
    // Years order before running numbers, and 1999 before 2000.
    EXPECT_LT(readDocNumber("S2-2399999")->ordinal(), readDocNumber("S2-2400001")->ordinal());
    EXPECT_LT(readDocNumber("R1-9901234")->ordinal(), readDocNumber("R1-0000001")->ordinal());
    // The way back from an ordinal needs the width, here 5, as the ordinal is given without it.
    EXPECT_EQ(numberText("R1", readDocNumber("R1-9901234")->ordinal(), 5), "R1-9901234");
}

// Text after the number is allowed, as in "_rev1", but a sixth digit is not, since it would make
// another number.
TEST(DocNumber, ListingNamesOfTheGroupOnly)
{
    EXPECT_EQ(numberInName("S2-2401234.zip", "S2")->number, 1234);
    EXPECT_EQ(numberInName("s2-2401234_rev1.docx", "S2")->number, 1234);
    EXPECT_FALSE(numberInName("S3-2401234.zip", "S2"));
    EXPECT_FALSE(numberInName("S2-24012345.zip", "S2"));
    EXPECT_FALSE(numberInName("Agenda.doc", "S2"));

    using remote::ListingEntry;
    const std::vector<ListingEntry> entries = {
        {"S2-2400010", "", "<DIR>", std::nullopt},
        {"S2-2400010.docx", "", "<FILE>", "1 KB"},
        {"S2-2400010.zip", "", "<FILE>", "1 KB"},
        {"S2-2400011.docx", "", "<FILE>", "1 KB"},
        {"S2-2400011r01.docx", "", "<FILE>", "1 KB"},
    };
    // The folder of the same name is passed over, and the .zip wins over the .docx listed before
    // it.
    EXPECT_EQ(documentEntry(entries, *readDocNumber("s2-2400010")), "S2-2400010.zip");
    EXPECT_EQ(documentEntry(entries, *readDocNumber("S2-2400011")), "S2-2400011.docx");
    // A number typed with .zip accepts no other file, so the .docx that served above does not
    // count.
    EXPECT_FALSE(documentEntry(entries, *readDocNumber("S2-2400011.zip")));
    EXPECT_FALSE(documentEntry(entries, *readDocNumber("S2-2400012")));
}

TEST(DocNumber, GroupsTopAndMeetings)
{
    EXPECT_EQ(groupFolder("S2"), "tsg_sa/WG2_Arch");
    EXPECT_EQ(groupFolder("R5"), "tsg_ran/WG5_Test_ex-T1");
    EXPECT_FALSE(groupFolder("X9"));
    // The first 14 characters are the first four groups with their separators.
    EXPECT_EQ(knownGroups().substr(0, 14), "SP, S1, S2, S3");

    // The top is what comes before the tsg_ folder, in any letter case; a path without one is
    // returned as it is.
    EXPECT_EQ(archiveTop("/ftp/"), "/ftp/");
    EXPECT_EQ(archiveTop("/ftp/tsg_sa/WG2_Arch/TSGS2_160/"), "/ftp/");
    EXPECT_EQ(archiveTop("/"), "/");
    EXPECT_EQ(archiveTop("/mirror/TSG_RAN/x"), "/mirror/");

    using remote::ListingEntry;
    std::vector<ListingEntry> entries;
    // Inbox is no meeting and TSGS3_100 belongs to another group, so five of these seven remain.
    for (const char *name : {"TSGS2_161", "Inbox", "TSGS2_160bis_Online", "TSGS3_100", "TSGS2_99_Sophia_2013-10",
                             "TSGS2_160AH", "TSGS2_160_Athens_2024-01"})
        entries.push_back({name, "", "<DIR>", std::nullopt});
    // Named like a meeting, but a file, so it must not appear in the result.
    entries.push_back({"TSGS2_162", "", "<FILE>", "1 KB"});
    std::vector<std::string> order;
    for (const Meeting &m : meetingsOf(entries, "S2"))
        order.push_back(m.name + " " + (m.year ? std::to_string(*m.year) : "-"));
    // Sorted by number and not as text, so 99 comes before 160, and the plain 160 before its "ah"
    // and "b". The year is read from the date in the folder's name, 2013-10 giving 13, and "-"
    // stands for a name without a date.
    EXPECT_EQ(order, (std::vector<std::string>{"SA2#99 13", "SA2#160 24", "SA2#160ah -", "SA2#160b -", "SA2#161 -"}));
}
