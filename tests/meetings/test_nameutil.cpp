/*
 * Checks how a meeting folder's name becomes a short meeting name, group and number with an
 * optional "b" or "ah", and the helpers and tables for it. A folder that is not recognised gives
 * nullopt, not an empty string. The tables are keyed by the working group codes in WGS, so the
 * last test holds them together.
 */
#include "meetings/nameutil.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The cases also fix the limits of the match. "TSGS2_1650" gives 165, as three digits are the most
// taken, and "TSGS2_9_x" gives nothing for its single digit. "TSGR5_100" needs more after the
// number, as in "TSGR5_100_Toulouse". Letter case counts, and so does a leading blank. In
// "TSGS3_116AdHocBis", where both endings appear, the "b" wins.
TEST(MeetingName, FromFolderName)
{
    struct Case {
        const char *folder;
        std::optional<std::string> meeting;
    } const cases[] = {
        {"TSGS2_165_Hyderabad_2024-10", "SA2#165"},
        {"TSGS2_144E_Electronic", "SA2#144"},
        {"TSGS2_136AH_Chengdu", "SA2#136ah"},
        {"TSGS2_165-Hyderabad", "SA2#165b"},
        {"TSGS_106_Madrid", "SA#106"},
        {"TSGs_98e", "SA#98"},
        {"TSGS4_095_Hyderabad", "SA4#95"},
        {"TSGS5_150_Athens", "SA5#150ah"},
        {"TSGS2_150_Athens", "SA2#150"},
        {"TSGS3_116AdHocBis", "SA3#116b"},
        {"TSGCT4_120e", "CT4#120"},
        {"TSGCT4_118-e", "CT4#118"},
        {"CT6-127", "CT6#127"},
        {"TSGR_105", "RAN#105"},
        {"TSGR1_118b", "RAN1#118b"},
        {"TSGR1_116-e", "RAN1#116"},
        {"TSGR2_127bis-e", "RAN2#127b"},
        {"TSGR1_120_Athens_2025-02", "RAN1#120ah"},
        {"TSGR3_117_Gothenburg", "RAN3#117b"},
        {"TSGR4_110_Hefei", "RAN4#110"},
        {"TSGR5_100_Toulouse", "RAN5#100"},
        {"TSGS2_1650", "SA2#165"},
        {"TSGS2_00", "SA2#0"},
        {"TSGS1_12", "SA1#12"},
        {"TSGS6_60-bis", "SA6#60b"},
        {"TSGC_99_Bangalore", "CT#99"},
        {"TSGC1_150-adhoc", "CT1#150ah"},
        {"TSGC3_130", "CT3#130"},
        {"TSGR5_101bis_Xi", "RAN5#101b"},
        {"TSGR5_100", std::nullopt},
        {"TSGR5_100bis", std::nullopt},
        {"TSGR5_1000_x", std::nullopt},
        {"TSGR1_AH", std::nullopt},
        {"TSGS2_9_x", std::nullopt},
        {"tsgs2_165", std::nullopt},
        {"Specs", std::nullopt},
        {"", std::nullopt},
        {" TSGS2_165", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nameutil::mnamefromfoldername(c.folder), c.meeting) << c.folder;
}

TEST(MeetingName, Helpers)
{
    EXPECT_EQ(nameutil::remove_prepending_zero("095"), "95");
    // The last digit is kept, so a number of zeros alone does not become empty.
    EXPECT_EQ(nameutil::remove_prepending_zero("00"), "0");
    EXPECT_EQ(nameutil::remove_prepending_zero("165"), "165");
    EXPECT_EQ(nameutil::remove_prepending_zero("12a"), "12a");
    EXPECT_EQ(nameutil::remove_prepending_zero(""), "");

    EXPECT_TRUE(nameutil::isBisMeeting("Hyderabad"));
    EXPECT_TRUE(nameutil::isBisMeeting("AdHocBis"));
    EXPECT_FALSE(nameutil::isBisMeeting("Athens"));
    EXPECT_TRUE(nameutil::isAdhocMeeting("-AH_"));
    EXPECT_TRUE(nameutil::isAdhocMeeting("Athens"));
    EXPECT_FALSE(nameutil::isAdhocMeeting("e"));
    EXPECT_FALSE(nameutil::isAdhocMeeting("_-"));

    // An assertion that ends the test, because the element reads below need the list to be filled.
    ASSERT_EQ(nameutil::WGS.size(), 18u);
    EXPECT_EQ(nameutil::WGS.front(), "SP");
    EXPECT_EQ(nameutil::WGS[7], "CP");
    EXPECT_EQ(nameutil::WGS.back(), "R5");
    // A group added to WGS needs its entry in both maps.
    for (const auto &key : nameutil::WGS) {
        EXPECT_EQ(nameutil::NICKNAME.count(key), 1u) << key;
        EXPECT_EQ(nameutil::RE_FOLDER.count(key), 1u) << key;
    }
}

} // namespace
