#include "docarchive.h"
#include "listingserver.h"
#include "docsearch/docsearch.h"
#include "net/http.h"
#include "remote/httpdir.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace docsearch;
using testsupport::ArchiveMeeting;
using testsupport::docName;

namespace {

const std::string GROUP = "/ftp/tsg_sa/WG2_Arch/";

// Eight meetings over two years, 40 documents each, numbers running on
// within a year; a folder and a file that are no meetings beside them.
class DocSearch : public testing::Test {
protected:
    DocSearch()
    {
        std::vector<ArchiveMeeting> meetings;
        const char *folders[] = {"TSGS2_158_Goa_2023-08", "TSGS2_159_Xiamen_2023-10", "TSGS2_160_Chicago_2023-11",
                                 "TSGS2_161_Athens_2024-02", "TSGS2_162_Changsha_2024-04",
                                 "TSGS2_163_Jeju_2024-05", "TSGS2_164_Maastricht_2024-08",
                                 "TSGS2_165_Hyderabad_2024-10"};
        for (int i = 0; i < 8; ++i) {
            const int year = i < 3 ? 23 : 24;
            const int first = 1 + (i < 3 ? i : i - 3) * 40;
            meetings.push_back({folders[i], year, first, 40});
        }
        testsupport::addMeetings(server, GROUP, "S2", meetings);
        server.addFolder(GROUP + "Inbox");
        server.addFile(GROUP + "readme.txt", "x");
        base = server.baseUrl();
        EXPECT_TRUE(dir.isValid());
    }

    RangeStore store() const { return RangeStore(dir.path().toStdString() + "/ranges.db"); }

    // A search through the server; `cancel` stops it.
    Found find(const std::string &number, int *listings = nullptr, std::vector<std::string> *said = nullptr,
               const std::atomic<bool> *cancel = nullptr)
    {
        const Lister lister = [&](const std::string &path) {
            return remote::httpdir(remote::ProxySettings(), path, base, cancel).value();
        };
        DocumentSearch search(base, "/ftp/", lister, store(),
                              [said](const std::string &text) {
                                  if (said)
                                      said->push_back(text);
                              },
                              cancel);
        server.resetCounters();
        try {
            Found found = search.find(*readDocNumber(number));
            if (listings)
                *listings = search.listings();
            EXPECT_EQ(search.listings(), server.requestCount());
            return found;
        } catch (...) {
            if (listings)
                *listings = search.listings();
            throw;
        }
    }

    std::string failure(const std::string &number)
    {
        try {
            find(number);
        } catch (const SearchError &e) {
            return e.what();
        }
        return "<found>";
    }

    // The folder that holds the number, or why it was not found.
    std::string outcome(const std::string &number, int *listings)
    {
        try {
            return find(number, listings).folder;
        } catch (const SearchError &e) {
            return e.what();
        }
    }

    // The meeting folders listed since the last search began.
    std::vector<std::string> meetingsListed() const
    {
        std::vector<std::string> listed;
        for (const std::string &path : server.requestedPaths())
            if (path.rfind(GROUP, 0) == 0 && path.size() > GROUP.size()
                && path.find('/', GROUP.size()) == path.size() - 1)
                listed.push_back(path);
        return listed;
    }

    testsupport::ListingServer server;
    std::string base;
    QTemporaryDir dir;
};

} // namespace

TEST_F(DocSearch, FindsEachMeetingsDocumentsInAFewListingsThenInOne)
{
    struct Case {
        std::string number;
        std::string folder;
    } const cases[] = {
        {"S2-2300001", "TSGS2_158_Goa_2023-08"},
        {"S2-2300080", "TSGS2_159_Xiamen_2023-10"},
        {"s2-2300120.zip", "TSGS2_160_Chicago_2023-11"},
        {"S2-2400001", "TSGS2_161_Athens_2024-02"},
        {"S2-2400095", "TSGS2_163_Jeju_2024-05"},
        {"S2-2400200", "TSGS2_165_Hyderabad_2024-10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        QFile::remove(dir.path() + "/ranges.db");
        int cold = 0;
        const Found found = find(c.number, &cold);
        EXPECT_EQ(found.folder, GROUP + c.folder + "/Docs/");
        EXPECT_EQ(found.name, readDocNumber(c.number)->text() + ".zip");
        EXPECT_EQ(found.entries.size(), 40u);
        // The group's folder, then a binary search over eight meetings.
        EXPECT_LE(cold, 1 + 4);
        // Another number of the same meeting: its folder alone.
        auto other = *readDocNumber(c.number);
        other.number += other.number % 40 == 1 ? 1 : -1;
        int warm = 0;
        EXPECT_EQ(find(other.text(), &warm).folder, found.folder);
        EXPECT_EQ(warm, 1);
    }
}

TEST_F(DocSearch, NumbersPastTheNewestMeetingAreLookedForAgain)
{
    find("S2-2400200");  // remembers the newest meeting up to S2-2400200
    // Documents arrive during the meeting, then a new meeting begins.
    server.addFile(GROUP + "TSGS2_165_Hyderabad_2024-10/Docs/S2-2400205.zip", "late");
    EXPECT_EQ(find("S2-2400205").folder, GROUP + "TSGS2_165_Hyderabad_2024-10/Docs/");
    testsupport::addMeetings(server, GROUP, "S2", {{"TSGS2_166_Orlando_2024-11", 24, 206, 5}});
    int listings = 0;
    EXPECT_EQ(find("S2-2400208", &listings).folder, GROUP + "TSGS2_166_Orlando_2024-11/Docs/");
    // The group's folder, the newest meeting known, and the new one.
    EXPECT_LE(listings, 3);
}

TEST_F(DocSearch, SideFoldersAndOtherSpellingsOfDocs)
{
    // A meeting's late document in its Inbox, a revision in Inbox/Revisions.
    const std::string meeting = GROUP + "TSGS2_166_Late_2024-12/";
    testsupport::addMeetings(server, GROUP, "S2", {{"TSGS2_166_Late_2024-12", 24, 300, 5}});
    server.addFile(meeting + "Docs/S2-2400310.zip", "last");
    server.addFile(meeting + "Inbox/S2-2400306.docx", "late");
    server.addFile(meeting + "Inbox/Revisions/S2-2400307.zip", "rev");
    server.addFile(meeting + "Inbox/S2-2400400.docx", "past the range, before the next meeting's");
    testsupport::addMeetings(server, GROUP, "S2", {{"TSGS2_170_Lower_2025-01", 25, 1, 3, "docs"}});

    QFile::remove(dir.path() + "/ranges.db");
    EXPECT_EQ(find("S2-2400306").folder, meeting + "Inbox/");
    EXPECT_EQ(find("S2-2400307").folder, meeting + "Inbox/Revisions/");
    EXPECT_EQ(find("S2-2400400").folder, meeting + "Inbox/");
    EXPECT_EQ(find("S2-2500002").folder, GROUP + "TSGS2_170_Lower_2025-01/docs/");
}

TEST_F(DocSearch, NumbersPastTheNewestMeetingsDocsAreFoundInItsSideFolders)
{
    // The meeting under way: documents past its Docs folder in Inbox,
    // Late_docs and Inbox/Revisions.
    const std::string meeting = GROUP + "TSGS2_165_Hyderabad_2024-10/";
    for (const std::string name : {"Late_docs/S2-2400203.docx", "Late_docs/S2-2400204.docx",
                                   "Inbox/Revisions/S2-2400207.zip", "Inbox/Revisions/S2-2400208.zip",
                                   "Inbox/S2-2400205.zip", "Inbox/S2-2400206.zip"})
        server.addFile(meeting + name, name);
    struct Case {
        std::string number;
        std::string nearby;
        std::string folder;
    } const cases[] = {
        {"S2-2400204", "S2-2400203", "Late_docs/"},
        {"S2-2400207", "S2-2400208", "Inbox/Revisions/"},
        {"s2-2400205.zip", "S2-2400206", "Inbox/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        QFile::remove(dir.path() + "/ranges.db");
        int cold = 0;
        const Found found = find(c.number, &cold);
        EXPECT_EQ(found.folder, meeting + c.folder);
        EXPECT_EQ(found.name.substr(0, 10), readDocNumber(c.number)->text());
        EXPECT_EQ(found.meeting, "SA2#165");
        // The group's folder, a binary search over eight meetings, then
        // the newest one's listing and its side folders.
        EXPECT_LE(cold, 1 + 4 + 1 + 3);
        EXPECT_EQ(meetingsListed(), std::vector<std::string>{meeting});
        // A number near it: that side folder alone.
        int warm = 0;
        EXPECT_EQ(find(c.nearby, &warm).folder, found.folder);
        EXPECT_EQ(warm, 1);
    }

    // With Inbox kept from the last case, a document that arrived there
    // after it was listed is looked for there first.
    server.addFile(meeting + "Inbox/S2-2400212.zip", "new");
    int listings = 0;
    EXPECT_EQ(find("S2-2400212", &listings).folder, meeting + "Inbox/");
    EXPECT_EQ(listings, 1);
}

TEST_F(DocSearch, ANumberPastTheNewestMeetingInNoneOfItsFoldersIsNotFoundAsBefore)
{
    const std::string meeting = GROUP + "TSGS2_165_Hyderabad_2024-10/";
    for (const std::string name :
         {"Inbox/S2-2400205.zip", "Late_docs/S2-2400203.docx", "Inbox/Revisions/S2-2400207.zip"})
        server.addFile(meeting + name, name);
    const std::string text = "S2-2400230 was not found: it is past the last document of SA2#165, the newest meeting "
                             "of SA2 that has any (S2-2400200)";
    // Cold, then with Inbox kept (asked first, in vain).
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept);
        QFile::remove(dir.path() + "/ranges.db");
        if (kept)
            find("S2-2400205");
        int listings = 0;
        EXPECT_EQ(outcome("S2-2400230", &listings), text);
        // The group's folder, a binary search over eight meetings, the
        // newest one's listing and its three side folders; no other meeting.
        EXPECT_LE(listings, 1 + 4 + 1 + 3 + int(kept));
        EXPECT_EQ(meetingsListed(), std::vector<std::string>{meeting});
    }
}

TEST_F(DocSearch, NumbersBetweenTwoMeetingsAreLookedForInTheSideFoldersOfBoth)
{
    // A meeting after the newest whose numbers begin some way after its
    // last; each of the two holds a number between them in a side folder.
    testsupport::addMeetings(server, GROUP, "S2", {{"TSGS2_166_Orlando_2024-11", 24, 300, 10}});
    const std::string before = GROUP + "TSGS2_165_Hyderabad_2024-10/";
    const std::string after = GROUP + "TSGS2_166_Orlando_2024-11/";
    server.addFile(before + "Late_docs/S2-2400250.docx", "late");
    server.addFile(after + "Inbox/S2-2400290.zip", "early");
    struct Case {
        std::string number;
        std::string outcome;
    } const cases[] = {
        {"S2-2400250", before + "Late_docs/"},
        {"S2-2400290", after + "Inbox/"},
        {"S2-2400270", "S2-2400270 was not found: no meeting of SA2 holds it (SA2#165 ends with S2-2400200, "
                       "SA2#166 begins with S2-2400300)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        QFile::remove(dir.path() + "/ranges.db");
        int listings = 0;
        EXPECT_EQ(outcome(c.number, &listings), c.outcome);
        // The group's folder, a binary search over nine meetings, the two
        // meetings' listings and a side folder of each.
        EXPECT_LE(listings, 1 + 4 + 2 + 2);
        for (const std::string &listed : meetingsListed())
            EXPECT_TRUE(listed == before || listed == after) << listed;
    }
}

TEST_F(DocSearch, NumbersThatDoNotExistNameTheMeetingsAroundThem)
{
    struct Case {
        std::string number;
        std::string text;
    } const cases[] = {
        {"S2-2300500", "S2-2300500 was not found: no meeting of SA2 holds it (SA2#160 ends with S2-2300120, "
                       "SA2#161 begins with S2-2400001)"},
        {"S2-2400999", "S2-2400999 was not found: it is past the last document of SA2#165, the newest meeting "
                       "of SA2 that has any (S2-2400200)"},
        {"S2-2200001", "S2-2200001 was not found: it is before the first document of SA2#158 (S2-2300001)"},
        {"R1-2400001", "No folder of RAN1 where the archive keeps it: looked in " + base + "/ftp/tsg_ran/WG1_RL1/"},
        {"X9-2400001", "Unknown group \"X9\" in X9-2400001: the known groups are SP, S1, S2, S3, S4, S5, S6, CP, "
                       "C1, C3, C4, C6, RP, R1, R2, R3, R4, R5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(failure(c.number), c.text) << c.number;

    // Within a meeting's range, but in none of its folders: the Docs folder,
    // the meeting's listing, its Inbox.
    const std::string meeting = GROUP + "TSGS2_165_Hyderabad_2024-10/";
    server.addFile(meeting + "Docs/S2-2400230.zip", "x");
    server.addFolder(meeting + "Inbox");
    int listings = 0;
    try {
        find("S2-2400215", &listings);
        ADD_FAILURE() << "found";
    } catch (const SearchError &e) {
        EXPECT_STREQ(e.what(), "S2-2400215 was not found: SA2#165 holds S2-2400161 to S2-2400230 but lists no "
                               "S2-2400215");
    }
    EXPECT_EQ(server.requestsOf(meeting + "Inbox/"), 1);
}

TEST_F(DocSearch, StopsWhenCancelled)
{
    std::atomic<bool> cancel{false};
    std::vector<std::string> said;
    server.setLatencyMs(50);
    // Cancelled while it looks at its first meeting.
    const Lister lister = [&](const std::string &path) {
        if (path != GROUP)
            cancel = true;
        return remote::httpdir(remote::ProxySettings(), path, base, &cancel).value();
    };
    DocumentSearch search(base, "/ftp/", lister, store(), [&](const std::string &t) { said.push_back(t); }, &cancel);
    EXPECT_THROW(search.find(*readDocNumber("S2-2400001")), SearchCancelled);
    EXPECT_EQ(search.listings(), 2);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "Looking for the meetings of SA2 (" + base + GROUP + ")");
    EXPECT_EQ(said[1].rfind("Looking in SA2#", 0), 0u) << said[1];
}
