#include "veltrane/breadcrumbarea.h"

#include <QHBoxLayout>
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
    viewport()->installEventFilter(this);
    // A new path, or less room, shows the end of the path.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this](int, int max) { horizontalScrollBar()->setValue(max); });
}

QSize BreadcrumbArea::sizeHint() const
{
    return QSize(0, widget()->sizeHint().height());
}

QSize BreadcrumbArea::minimumSizeHint() const
{
    return QSize(0, widget()->minimumSizeHint().height());
}

bool BreadcrumbArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint delta = wheel->angleDelta();
        QScrollBar *bar = horizontalScrollBar();
        // One notch (120) moves by a step of the bar.
        const int notches = (std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y());
        bar->setValue(bar->value() - notches * bar->singleStep() * 3 / 120);
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}
