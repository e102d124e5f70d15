#include "widgets/scalablefont.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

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

} // namespace

int scalableFontSize(double logicalDpi, double physicalDpi)
{
    if (physicalDpi <= 0.0)
        return 9;
    const double size = 10.0 - (logicalDpi / physicalDpi - 1.1) * 4.0;
    std::fesetround(FE_TONEAREST);
    return static_cast<int>(std::nearbyint(size));
}

int scalableFontSize(const QWidget *window)
{
    const QWindow *handle = window ? window->windowHandle() : nullptr;
    const QScreen *screen = handle ? handle->screen() : nullptr;
    if (!screen)
        return defaultSize("the window has no screen");
    return scalableFontSize(screen->logicalDotsPerInch(), screen->physicalDotsPerInch());
}
