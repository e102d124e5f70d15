/*
 * Checks how byte counts are written as listing sizes, which texts count as such sizes, and how a
 * downloaded size is compared with the listed one, leniently or strictly.
 */
#include "remote/sizetext.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(SizeText, ListingForms)
{
    // Tenths are cut, not rounded: 102 bytes are 0.0996 KB and give "0 KB", while 103 are 0.1006
    // and give "0,1 KB". The largest value guards against overflow when scaling to tenths.
    const std::pair<std::uint64_t, std::string> sizes[] = {
        {0, "0 KB"}, {102, "0 KB"}, {103, "0,1 KB"}, {1023, "0,9 KB"}, {1024, "1 KB"},
        {1127, "1,1 KB"}, {1536, "1,5 KB"}, {1048576, "1024 KB"}, {UINT64_MAX, "18014398509481983,9 KB"},
    };
    for (const auto &[bytes, text] : sizes) {
        EXPECT_EQ(remote::sizeText(bytes), text);
        EXPECT_TRUE(remote::isSizeText(text)) << text;
    }
    // Only the exact written form counts, so a zero decimal, a leading zero or a point is refused.
    for (const char *text : {"", "KB", " KB", "1,0 KB", "01 KB", "1,55 KB", "1.5 KB", "2.0K", "1,5KB", "-1 KB"})
        EXPECT_FALSE(remote::isSizeText(text)) << text;
}

TEST(SizeText, OnlyASizeTextCanContradictTheBytes)
{
    EXPECT_EQ(remote::listingMismatch(1536, "1,5 KB"), std::nullopt);
    // 1600 / 1024 = 1.5625, cut to 1,5.
    EXPECT_EQ(remote::listingMismatch(1600, "1,5 KB"), std::nullopt);  // the same text
    EXPECT_EQ(remote::listingMismatch(1024, "1,5 KB"), "size 1 KB does not match the listing's 1,5 KB");
    EXPECT_EQ(remote::listingMismatch(1024, "1.5 MB"), std::nullopt);
    EXPECT_EQ(remote::listingMismatch(1024, ""), std::nullopt);
}

// Where nothing else vouches for the body, a listed text that is no size
// text vouches for nothing either.
TEST(SizeText, StrictlyOnlyTheSameSizeTextAgrees)
{
    EXPECT_EQ(remote::strictListingMismatch(1600, "1,5 KB"), std::nullopt);
    EXPECT_EQ(remote::strictListingMismatch(1024, "1,5 KB"), "size 1 KB does not match the listing's 1,5 KB");
    EXPECT_EQ(remote::strictListingMismatch(1024, "1.5 MB"), "size 1 KB does not match the listing's 1.5 MB");
    EXPECT_EQ(remote::strictListingMismatch(1024, ""), "size 1 KB does not match the listing's ");
}
