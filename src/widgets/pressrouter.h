#pragma once
#include <QObject>

#include <functional>

class QMouseEvent;
class QWidget;

// Sends mouse presses on a widget to a handler, so that a label can act as
// a button (right button: its right-click action, any other: left-click).
class PressRouter : public QObject {
    Q_OBJECT
public:
    PressRouter(QWidget *target, std::function<void()> left, std::function<void()> right);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_left;
    std::function<void()> m_right;
};
