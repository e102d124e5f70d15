/*
 * Filters the events of a widget and hands its mouse presses to a callback, which can use
 * dispatchPress() to choose an action by button.
 */
#include "widgets/pressrouter.h"

#include <QMouseEvent>
#include <QWidget>

// The target is also the parent, so the router is deleted with it.
PressRouter::PressRouter(QWidget *target, std::function<void(QMouseEvent *)> onPress)
    : QObject(target), m_onPress(std::move(onPress))
{
    target->installEventFilter(this);
}

bool PressRouter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_onPress(static_cast<QMouseEvent *>(event));
        // True ends the handling here: the widget itself does not get the press.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void dispatchPress(const QMouseEvent *event, const std::function<void()> &left,
                   const std::function<void()> &right)
{
    if (event->button() == Qt::RightButton)
        right();
    else
        left();
}
