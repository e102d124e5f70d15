#include "widgets/scalablefont.h"

#include <gtest/gtest.h>

TEST(ScalableFont, TenPointsFromTheLogicalDpi)
{
    struct Case {
        double logical;
        int size;
    } const cases[] = {
        {96, 10},
        {120, 10},   // 125 %: the points grow into pixels with the DPI
        {192, 10},   // 200 %: no longer 6 points
        {288, 10},
        {72, 13},    // 13.3: the pixel height of 10 points at 96 DPI
        {80, 12},
        {0, 9},      // no resolution
        {-1, 9},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scalableFontSize(c.logical), c.size) << c.logical;
}

TEST(ScalableFont, NoScreenGivesNineWithTheTwoLines)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(scalableFontSize(nullptr), 9);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Can not get the current screen: ", 0), 0u) << out;
    EXPECT_NE(out.find("\nReturn default font size: 9\n"), std::string::npos) << out;
}
