/*
 * Checks that a remembered download counts as current only while the listed date, the listed size
 * text and the local byte count all equal the remembered ones.
 */
#include "remote/fetchedcopy.h"

#include <gtest/gtest.h>

TEST(FetchedCopy, CurrentWhileListingAndLocalFileShowWhatWasFetched)
{
    const remote::FetchedCopy fetched{"2024/02/19 08:15", "27,3 KB", 27955};
    // Each row after the first changes a single value, so a failure names the comparison that is
    // missing. The local size differs by just one byte.
    const struct {
        const char *what;
        const char *date, *size;
        std::uint64_t local;
        bool current;
    } cases[] = {
        {"all as fetched", "2024/02/19 08:15", "27,3 KB", 27955, true},
        {"a new date", "2024/02/20 08:15", "27,3 KB", 27955, false},
        {"a new size", "2024/02/19 08:15", "27,4 KB", 27955, false},
        {"the local file changed", "2024/02/19 08:15", "27,3 KB", 27954, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fetched.current(c.date, c.size, c.local), c.current) << c.what;
    // A listing without date and size vouches for nothing, even for a copy
    // fetched without them.
    EXPECT_FALSE(remote::FetchedCopy({"", "", 3}).current("", "", 3));
}
