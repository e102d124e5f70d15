#include "veltrane/cascade.h"

#include <algorithm>

namespace cascade {

namespace {

// `wanted` when a window of `extent` from there fits between `low` and
// `low + room`, else `wanted` taken round the positions that fit.
int within(int low, int room, int extent, qint64 wanted)
{
    const int last = low + std::max(0, room - extent);
    if (wanted >= low && wanted <= last)
        return int(wanted);
    const qint64 span = last - low + 1;
    return low + int(((wanted - low) % span + span) % span);
}

} // namespace

QPoint cascadePosition(const QRect &area, const QPoint &origin, const QSize &window, int i, int step)
{
    const qint64 offset = qint64(i + 1) * step;
    return {within(area.left(), area.width(), window.width(), origin.x() + offset),
            within(area.top(), area.height(), window.height(), origin.y() + offset)};
}

} // namespace cascade
