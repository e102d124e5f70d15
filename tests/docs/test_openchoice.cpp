/*
 * Checks what opening a selection does: which folder is entered, which files open, and what is
 * left out. The choice is made from the rows and the index of the one acted on, and startText then
 * words it for the user.
 */
#include "docs/openchoice.h"

#include <gtest/gtest.h>

namespace {

using openchoice::Row;

// Files win over folders: once a file is selected, no folder is entered and the folders are listed
// in notEntered. With folders alone, the current one is entered.
TEST(OpenChoice, AFolderAloneIsEnteredFilesOpenTogether)
{
    struct Case {
        const char *what;
        QVector<Row> rows;
        // An index into rows, or -1 for none, in which case the first folder is entered.
        int current;
        QString enter;
        QStringList files;
        QStringList notEntered;
    } const cases[] = {
        {"one folder", {{"Docs", true}}, 0, "Docs", {}, {}},
        {"one file", {{"a.doc", false}}, 0, "", {"a.doc"}, {}},
        {"files", {{"a.doc", false}, {"b.pdf", false}, {"c.txt", false}}, 1, "", {"a.doc", "b.pdf", "c.txt"}, {}},
        {"files and folders", {{"Docs", true}, {"a.doc", false}, {"Inbox", true}, {"b.pdf", false}}, 0, "",
         {"a.doc", "b.pdf"}, {"Docs", "Inbox"}},
        {"folders, the second acted on", {{"Docs", true}, {"Inbox", true}}, 1, "Inbox", {}, {}},
        {"folders, none acted on", {{"Docs", true}, {"Inbox", true}}, -1, "Docs", {}, {}},
        {"nothing", {}, -1, "", {}, {}},
    };
    for (const Case &c : cases) {
        const openchoice::Choice choice = openchoice::choose(c.rows, c.current);
        EXPECT_EQ(choice.enter, c.enter) << c.what;
        EXPECT_EQ(choice.files, c.files) << c.what;
        // No case here has more than three files, so the bound does not come into play.
        EXPECT_TRUE(choice.leftOut.isEmpty()) << c.what;
        EXPECT_EQ(choice.notEntered, c.notEntered) << c.what;
    }
}

TEST(OpenChoice, FilesPastTheBoundAreLeftOutAndSaidSo)
{
    QVector<Row> rows;
    QStringList names;
    for (int i = 1; i <= 12; ++i) {
        // Two digits padded with zeros, so the names run from S2-2400001 to S2-2400012.
        names << QStringLiteral("S2-24000%1.docx").arg(i, 2, 10, QLatin1Char('0'));
        rows.push_back({names.back(), false});
    }
    const openchoice::Choice choice = openchoice::choose(rows, 0);
    // Asserted first, because the 10s below and the wording depend on it.
    ASSERT_EQ(openchoice::MAX_OPEN_AT_ONCE, 10);
    EXPECT_EQ(choice.files, names.mid(0, 10));
    EXPECT_EQ(choice.leftOut, names.mid(10));
    EXPECT_EQ(openchoice::startText(choice), "Opening 10 of 12 selected files (at most 10 at once)");

    // Within the bound the text gives one count, and for a single file it is empty.
    EXPECT_EQ(openchoice::startText(openchoice::choose(rows.mid(0, 3), 0)), "Opening 3 files");
    EXPECT_EQ(openchoice::startText(openchoice::choose(rows.mid(0, 1), 0)), "");
}

} // namespace
