/*
 * Pins down how a second copy of a download is named and which strings may serve as the name of a
 * single folder entry.
 */
#include "remote/localname.h"

#include <gtest/gtest.h>

TEST(LocalName, NumberedCopiesAsBrowsersNumberDownloads)
{
    // The number goes before the last dot, unless that dot begins the name; number 1 leaves the
    // name unchanged.
    const struct {
        const char *name;
        int n;
        const char *numbered;
    } cases[] = {
        {"Report.docx", 1, "Report.docx"},
        {"Report.docx", 2, "Report (2).docx"},
        {"S2-2400001.tar.gz", 3, "S2-2400001.tar (3).gz"},
        {"README", 2, "README (2)"},
        {".profile", 2, ".profile (2)"},
        {"a.b.", 10, "a.b (10)."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(remote::numberedName(c.name, c.n), c.numbered) << c.name << " " << c.n;
}

TEST(LocalName, UsableNamesAreOneEntryOfAFolder)
{
    for (const char *name : {"a.zip", "R&D notes", "Caf\xC3\xA9", " lead"})
        EXPECT_TRUE(remote::usableName(name)) << name;
    // Passed as std::string because the explicit length keeps the nul byte inside "a\0b".
    for (const std::string &name : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                   std::string("a\0b", 3), std::string(256, 'x')})
        EXPECT_FALSE(remote::usableName(name)) << name;
}
