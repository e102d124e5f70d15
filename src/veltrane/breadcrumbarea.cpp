/*
 * Shows a row of labels in a scroll area without visible bars and keeps its end in view. The
 * hidden horizontal bar holds the state: a change of its range moves it to the maximum, and a
 * change of its value places the "more" label again. Wheel turns and presses on that label arrive
 * in eventFilter, which just sets the bar's value and so takes the same path.
 */
#include "veltrane/breadcrumbarea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

BreadcrumbArea::BreadcrumbArea(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // A click on a folder leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("breadcrumbBar"));
    m_crumbs = new QHBoxLayout(bar);
    m_crumbs->setContentsMargins(0, 0, 0, 0);
    setWidget(bar);
    viewport()->setAutoFillBackground(false);
    bar->setAutoFillBackground(false);
    // Wheel events are delivered to the viewport, so they are caught there before the scroll area
    // handles them.
    viewport()->installEventFilter(this);
    // A new path, or less room, shows the end of the path.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int max) { horizontalScrollBar()->setValue(max); });

    // A child of the area itself, not of the scrolled bar, so it stays at the left edge while the
    // labels move beneath it.
    m_more = new QLabel(QStringLiteral("\u2026 "), this);
    m_more->setObjectName(QStringLiteral("breadcrumbMore"));
    m_more->setAutoFillBackground(true);
    m_more->setCursor(Qt::PointingHandCursor);
    m_more->installEventFilter(this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeMore(); });
    placeMore();
}

void BreadcrumbArea::showEnd()
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
}

void BreadcrumbArea::placeMore()
{
    m_more->adjustSize();
    const QRect room = viewport()->geometry();
    m_more->setGeometry(room.x(), room.y(), m_more->width(), room.height());
    m_more->setVisible(horizontalScrollBar()->value() > 0);
    m_more->raise();
}

void BreadcrumbArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeMore();
}

QSize BreadcrumbArea::sizeHint() const
{
    // A width of 0 keeps a long path from widening the window; only the height follows the labels.
    return QSize(0, widget()->sizeHint().height());
}

QSize BreadcrumbArea::minimumSizeHint() const
{
    return QSize(0, widget()->minimumSizeHint().height());
}

bool BreadcrumbArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_more && event->type() == QEvent::MouseButtonPress) {
        QScrollBar *bar = horizontalScrollBar();
        // In a viewport 400 wide this goes 300 to the left, so 100 pixels of the old view stay
        // visible; setValue stops at the minimum.
        bar->setValue(bar->value() - viewport()->width() * 3 / 4);
        return true;
    }
    if (watched == viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        QScrollBar *bar = horizontalScrollBar();
        // One notch (120) moves by a step of the bar.
        const int notches = (std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y());
        // Multiplying before dividing keeps small deltas: with a single step of 20, a delta of 120
        // moves 60 pixels and one of 15 still moves 7.
        bar->setValue(bar->value() - notches * bar->singleStep() * 3 / 120);
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}
