#include "widgets/pressrouter.h"

#include <QMouseEvent>
#include <QWidget>

PressRouter::PressRouter(QWidget *target, std::function<void()> left, std::function<void()> right)
    : QObject(target), m_left(std::move(left)), m_right(std::move(right))
{
    target->installEventFilter(this);
}

bool PressRouter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::RightButton) {
            if (m_right)
                m_right();
        } else if (m_left) {
            m_left();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}
