#include "widgets/scalablefont.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <iostream>

namespace {

int defaultSize(const char *reason)
{
    std::cout << "Can not get the current screen: " << reason << std::endl;
    std::cout << "Return default font size: 9" << std::endl;
    return 9;
}

constexpr double BASE_POINTS = 10.0;
constexpr double BASE_DPI = 96.0;

} // namespace

int scalableFontSize(double logicalDpi)
{
    if (!(logicalDpi > 0.0))
        return 9;
    // The physical resolution is left out: screens and virtual displays
    // report it wrongly, and a scale factor halves it, which made 200 %
    // text smaller than 100 % text.
    const double size = BASE_POINTS * BASE_DPI / std::min(logicalDpi, BASE_DPI);
    std::fesetround(FE_TONEAREST);
    return static_cast<int>(std::nearbyint(size));
}

int scalableFontSize(const QWidget *window)
{
    const QWindow *handle = window ? window->windowHandle() : nullptr;
    const QScreen *screen = handle ? handle->screen() : nullptr;
    if (!screen)
        return defaultSize("the window has no screen");
    return scalableFontSize(screen->logicalDotsPerInch());
}
