#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractButton;

// With KESTRUNE_ECHO_STATUS set (non-empty), what a window shows in its
// status line also goes to standard output as one line "<kind>: <text>", so
// that a program driving the real executable can follow it without reading
// pixels. Without it, nothing is printed. Any thread.
void echoStatus(const char *kind, const QString &text);

// Whether the echo is on; read once.
bool statusEchoEnabled();

// Echoes a button's text as "button: <text>" whenever it comes to show a
// new one. A button says nothing when its text is set, so its paints are
// watched, and a caller that knows of a change can check() at once.
class ButtonTextEcho : public QObject {
    Q_OBJECT
public:
    // Owned by the button; echoes the text it has now.
    explicit ButtonTextEcho(QAbstractButton *button);
    void check();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QAbstractButton> m_button;
    QString m_echoed;
};
