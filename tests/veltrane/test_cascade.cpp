#include "veltrane/cascade.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

using cascade::cascadePosition;

// A screen 1280 x 800 whose task bar takes the bottom 40 pixels; the
// mirror window with its frame, 490 x 190.
const QRect AREA(0, 0, 1280, 760);
const QSize WINDOW(490, 190);

TEST(Cascade, StepsOfFiftyWhileTheWindowsFit)
{
    const QPoint origin(100, 80);
    for (int i = 0; i < 9; ++i)  // the tenth would reach below 760
        EXPECT_EQ(cascadePosition(AREA, origin, WINDOW, i), origin + QPoint(50, 50) * (i + 1)) << i;
}

// Twenty windows from the middle of the screen: each lies wholly inside
// the area, no two at the same place, and after a wrap the cascade goes on
// by the same steps.
TEST(Cascade, TwentyWindowsStayOnTheScreen)
{
    const QRect areas[] = {AREA, QRect(-1280, 0, 1280, 760), QRect(0, 30, 800, 570)};
    for (const QRect &area : areas) {
        SCOPED_TRACE(area.x());
        const QPoint origin = area.topLeft() + QPoint(300, 250);
        std::set<std::pair<int, int>> seen;
        QPoint before;
        for (int i = 0; i < 20; ++i) {
            const QPoint at = cascadePosition(area, origin, WINDOW, i);
            EXPECT_TRUE(area.contains(QRect(at, WINDOW))) << i << ": " << at.x() << "x" << at.y();
            EXPECT_TRUE(seen.insert({at.x(), at.y()}).second) << i;
            if (i > 0) {
                const QPoint step = at - before;
                EXPECT_TRUE(step.x() == 50 || step.x() < 0) << i;
                EXPECT_TRUE(step.y() == 50 || step.y() < 0) << i;
            }
            before = at;
        }
    }
}

TEST(Cascade, EdgeCases)
{
    struct Case {
        QRect area;
        QPoint origin;
        int i;
        QPoint at;
    } const cases[] = {
        // The last place that fits, and the first one past it.
        {AREA, {740, 100}, 0, {790, 150}},
        {AREA, {741, 100}, 0, {0, 150}},
        {AREA, {100, 520}, 0, {150, 570}},
        {AREA, {100, 521}, 0, {150, 0}},
        // A window left of the area (on a screen gone since) starts within it.
        {AREA, {-2000, -900}, 0, {423, 292}},
        // An area smaller than the window: its top-left corner.
        {QRect(10, 20, 300, 100), {0, 0}, 3, {10, 20}},
    };
    for (const Case &c : cases) {
        const QPoint at = cascadePosition(c.area, c.origin, WINDOW, c.i);
        EXPECT_EQ(at, c.at) << c.origin.x() << "x" << c.origin.y() << " -> " << at.x() << "x" << at.y();
    }
}

} // namespace
