#pragma once
// Where the mirror windows that one download click opens are placed.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace cascade {

// The mirror window's content area as it opens.
inline constexpr QSize MIRROR_WINDOW(480, 160);
inline constexpr int STEP = 50;

// The place of window i (from 0) of a cascade from `origin`: `step` pixels
// further right and down for each, origin + (i + 1) * step. Where that
// would put a window of size `window` past an edge of `area` (a screen's
// available area), the coordinate goes round within the area and the
// cascade goes on from there, so that every window can be reached.
QPoint cascadePosition(const QRect &area, const QPoint &origin, const QSize &window, int i, int step = STEP);

} // namespace cascade
