#pragma once
#include <QObject>

#include <functional>

class QMouseEvent;
class QWidget;

// Sends the mouse presses on a widget to a handler, so that a label can act
// as a button.
class PressRouter : public QObject {
    Q_OBJECT
public:
    PressRouter(QWidget *target, std::function<void(QMouseEvent *)> onPress);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(QMouseEvent *)> m_onPress;
};

// The clickable-label rule: the right button runs `right`, any other `left`.
void dispatchPress(const QMouseEvent *event, const std::function<void()> &left,
                   const std::function<void()> &right);
