#include "widgets/statusecho.h"

#include <QAbstractButton>
#include <QEvent>

#include <cstdlib>
#include <iostream>
#include <mutex>

bool statusEchoEnabled()
{
    static const bool enabled = [] {
        const char *v = std::getenv("KESTRUNE_ECHO_STATUS");
        return v && *v;
    }();
    return enabled;
}

void echoStatus(const char *kind, const QString &text)
{
    if (!statusEchoEnabled())
        return;
    // One line per text, whatever line breaks it holds, so that a reader can
    // match whole lines; flushed at once, as the reader waits for it.
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    static std::mutex serial;
    const std::lock_guard<std::mutex> lock(serial);
    std::cout << kind << ": " << line.toStdString() << std::endl;
}

ButtonTextEcho::ButtonTextEcho(QAbstractButton *button) : QObject(button), m_button(button)
{
    button->installEventFilter(this);
    check();
}

void ButtonTextEcho::check()
{
    if (!m_button || m_button->text() == m_echoed)
        return;
    m_echoed = m_button->text();
    echoStatus("button", m_echoed);
}

bool ButtonTextEcho::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint)
        check();
    return QObject::eventFilter(watched, event);
}
