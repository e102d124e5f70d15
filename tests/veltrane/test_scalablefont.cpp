/*
 * Checks the font size computed from logical and physical resolution, and the fallback when there
 * is no screen.
 */
#include "widgets/scalablefont.h"

#include <gtest/gtest.h>

TEST(ScalableFont, RuleRoundsHalvesToEven)
{
    // The values fit 14.4 - 4 * logical / physical: 78 / 80 gives 10.5, rounded to the even 10,
    // and 58 / 80 gives 11.5, rounded to 12.
    struct Case {
        double logical, physical;
        int size;
    } const cases[] = {
        {96, 96, 10},   // 10.4
        {144, 96, 8},   // 8.4
        {192, 96, 6},   // 6.4
        {96, 120, 11},  // 11.2
        {78, 80, 10},   // 10.5 exactly
        {58, 80, 12},   // 11.5 exactly
        {59, 40, 8},    // 8.5 exactly
        {98, 80, 10},   // 9.5 exactly
        {96, 0, 9},     // no physical resolution
    };
    for (const auto &c : cases)
        EXPECT_EQ(scalableFontSize(c.logical, c.physical), c.size) << c.logical << " / " << c.physical;
}

TEST(ScalableFont, NoScreenGivesNineWithTheTwoLines)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(scalableFontSize(nullptr), 9);
    const std::string out = testing::internal::GetCapturedStdout();
    // rfind from position 0 can match only at the start of the text.
    EXPECT_EQ(out.rfind("Can not get the current screen: ", 0), 0u) << out;
    EXPECT_NE(out.find("\nReturn default font size: 9\n"), std::string::npos) << out;
}
