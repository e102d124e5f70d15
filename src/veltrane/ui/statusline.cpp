/*
 * Paints the status bar's message on one line, cut in the middle where the room ends, and offers
 * the whole text as a tool tip. messageRect() gives the room and shownText() the text that fits
 * it; painting and tool tip both go by that text, so the tip comes up when what is painted differs
 * from the message. m_tip keeps the text put up, for followMessage() to replace or take down.
 */
#include "veltrane/ui/statusline.h"

#include <QCursor>
#include <QHelpEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

StatusLine::StatusLine(QWidget *parent) : QStatusBar(parent)
{
    connect(this, &QStatusBar::messageChanged, this, &StatusLine::followMessage);
}

void StatusLine::followMessage(const QString &message)
{
    // A tip that is gone, or that shows another text, is not this line's to change.
    if (m_tip.isEmpty() || !QToolTip::isVisible() || QToolTip::text() != m_tip)
        return;
    if (!message.isEmpty() && shownText() != message) {
        m_tip = message;
        QToolTip::showText(QCursor::pos(), message, this);
    } else {
        m_tip.clear();
        QToolTip::hideText();
    }
}

QString StatusLine::shownText() const
{
    // Takes the blanks around a line break with it, so "a \r\n b" becomes "a b" and not a row of
    // blanks.
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    const QString oneLine = currentMessage().replace(lineBreaks, QStringLiteral(" "));
    return fontMetrics().elidedText(oneLine, Qt::ElideMiddle, messageRect().width());
}

// The room left of the first visible permanent widget, as QStatusBar itself
// lays out its message.
QRect StatusLine::messageRect() const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a bar 400 wide with a widget at x 300, right goes from 388 to 298 and the message gets
    // 292 pixels. From right to left, a widget at 0 that is 80 wide moves left to 82 instead.
    int left = 6;
    int right = width() - 12;
    const auto children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget *w : children) {
        // A child that is a window has its position on the screen, not in the bar.
        if (!w->isVisible() || w->isWindow())
            continue;
        if (rtl)
            left = std::max(left, w->x() + w->width() + 2);
        else
            right = std::min(right, w->x() - 2);
    }
    return QRect(left, 0, std::max(0, right - left), height());
}

void StatusLine::paintEvent(QPaintEvent *event)
{
    // The base class's painting is not called, as it would draw the message uncut; the panel and
    // the frames around the widgets are therefore drawn here too.
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &opt, &p, this);
    const auto children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *w : children) {
        if (!w->isVisible() || w->isWindow())
            continue;
        const QRect around = w->geometry().adjusted(-2, -1, 2, 1);
        if (!event->rect().intersects(around))
            continue;
        QStyleOption item(0);
        item.rect = around;
        item.palette = palette();
        item.state = QStyle::State_None;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &item, &p, w);
    }
    if (!currentMessage().isEmpty()) {
        p.setPen(palette().windowText().color());
        p.drawText(messageRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
    }
}

bool StatusLine::event(QEvent *event)
{
    // The whole message as tool tip, only while it is not shown as it is.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const QString message = currentMessage();
        if (!message.isEmpty() && shownText() != message) {
            m_tip = message;
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), message, this);
        } else {
            // Forgotten here, so that a later message does not touch a tip put up by something
            // else.
            m_tip.clear();
            QToolTip::hideText();
        }
        return true;
    }
    return QStatusBar::event(event);
}
