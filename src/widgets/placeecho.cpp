/*
 * Keeps a list of groups, each with a function that reports its rectangles, and prints a group's
 * lines when they differ from the last ones. Paint, move and show events on the window or a
 * group's painting widget lead to a check of the whole list. Rectangles become screen pixels
 * before the comparison, so a moved window counts as a change.
 */
#include "widgets/placeecho.h"

#include "widgets/statusecho.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <cmath>

PlaceEcho::PlaceEcho(QWidget *window) : QObject(window), m_window(window)
{
    if (statusEchoEnabled())
        window->installEventFilter(this);
}

void PlaceEcho::addWidget(const QString &name, QWidget *widget)
{
    // The source stays in the list after the widget is destroyed; the weak pointer then makes it
    // report no place.
    QPointer<QWidget> w(widget);
    addGroup(name, widget, [name, w]() -> QVector<Place> {
        if (!w || !w->isVisible())
            return {};
        return {{name, w.data(), w->rect()}};
    });
}

void PlaceEcho::addGroup(const QString &group, QWidget *paintedBy, Source source)
{
    if (!statusEchoEnabled())
        return;
    m_groups.push_back({group, paintedBy, std::move(source), {}});
    watch(paintedBy);
}

void PlaceEcho::watch(QWidget *widget)
{
    if (widget && widget != m_window)
        widget->installEventFilter(this);
}

QRect PlaceEcho::onScreen(QWidget *widget, const QRect &rect)
{
    // Qt's global coordinates are scaled about the screen's origin, which
    // both kinds of coordinates share.
    const QPoint topLeft = widget->mapToGlobal(rect.topLeft());
    const QScreen *screen = widget->screen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const qreal scale = widget->devicePixelRatioF();
    const auto px = [scale](qreal v) { return int(std::lround(v * scale)); };
    // With a screen origin of 1920, a scale of 1.5 and a global x of 2020 this gives 1920 + 150 =
    // 2070.
    return {origin.x() + px(topLeft.x() - origin.x()), origin.y() + px(topLeft.y() - origin.y()), px(rect.width()),
            px(rect.height())};
}

void PlaceEcho::check()
{
    if (!statusEchoEnabled() || !m_window || !m_window->isVisible())
        return;
    for (Group &g : m_groups) {
        if (!g.source)
            continue;
        QString lines;
        for (const Place &p : g.source()) {
            const QRect r = onScreen(p.widget, p.rect);
            lines += QStringLiteral("%1 %2 %3 %4 %5\n").arg(p.name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        }
        if (lines == g.printed)
            continue;
        // An emptied group is stored as empty, so a widget hidden at one check and shown again in
        // the same spot is printed anew.
        g.printed = lines;
        for (const QString &line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            echoStatus("place", line);
    }
}

bool PlaceEcho::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
    case QEvent::Move:
    case QEvent::Show:
        check();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
