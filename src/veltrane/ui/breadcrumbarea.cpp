#include "veltrane/ui/breadcrumbarea.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

QLabel *moreLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setCursor(Qt::PointingHandCursor);
    // In the colour of a link: it leads to the names that it stands for.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Link));
    label->setPalette(palette);
    label->hide();
    return label;
}

// The names' texts from `from` to `to`, as the breadcrumb reads them.
QString textOf(const QList<QWidget *> &names, int from, int to)
{
    QString text;
    for (int i = from; i <= to; ++i)
        if (const auto *label = qobject_cast<QLabel *>(names.at(i)))
            text += label->text();
    return text.trimmed();
}

// The first name of the longest run that ends with name `last` within
// `space`, and the last of the one that starts with `first`; a run holds one
// name at least.
int startFor(const QVector<int> &widths, int last, int space)
{
    int first = last;
    for (int used = widths.at(last); first > 0 && used + widths.at(first - 1) <= space; --first)
        used += widths.at(first - 1);
    return first;
}

int endFor(const QVector<int> &widths, int first, int space)
{
    int last = first;
    for (int used = widths.at(first); last < widths.size() - 1 && used + widths.at(last + 1) <= space; ++last)
        used += widths.at(last + 1);
    return last;
}

QVector<int> widthsOf(const QList<QWidget *> &names)
{
    QVector<int> widths;
    for (const QWidget *w : names)
        widths << w->sizeHint().width();
    return widths;
}

} // namespace

BreadcrumbArea::BreadcrumbArea(QWidget *parent) : QWidget(parent)
{
    // A click on a folder leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("breadcrumbBar"));
    m_crumbs = new QHBoxLayout(m_bar);
    m_crumbs->setContentsMargins(0, 0, 0, 0);
    // The names' own widths are all the room they take.
    m_crumbs->setSpacing(0);
    // New names, or names whose font changed, take their room anew.
    m_bar->installEventFilter(this);
    m_before = moreLabel(QStringLiteral("\u2026 "), "breadcrumbMore", this);
    m_after = moreLabel(QStringLiteral(" \u2026"), "breadcrumbMoreAfter", this);
    m_before->installEventFilter(this);
    m_after->installEventFilter(this);
}

QList<QWidget *> BreadcrumbArea::names() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_crumbs->count(); ++i)
        if (QWidget *w = m_crumbs->itemAt(i)->widget())
            out << w;
    return out;
}

void BreadcrumbArea::showEnd()
{
    m_start = -1;
    arrange();
}

void BreadcrumbArea::scrollNames(int step)
{
    const int count = names().size();
    if (step == 0 || count == 0 || (step < 0 && m_first == 0) || (step > 0 && m_last >= count - 1))
        return;
    m_start = std::clamp(m_first + step, 0, count - 1);
    arrange();
}

void BreadcrumbArea::arrange()
{
    const QList<QWidget *> all = names();
    const int count = all.size();
    const QVector<int> widths = widthsOf(all);
    const int room = width();
    const int before = m_before->sizeHint().width();
    const int after = m_after->sizeHint().width();

    int first = 0;
    int last = count - 1;
    if (std::accumulate(widths.begin(), widths.end(), 0) <= room) {
        m_start = -1;
    } else {
        if (m_start > 0 && m_start < count) {
            first = m_start;
            last = endFor(widths, first, room - before);
            if (last < count - 1)
                last = endFor(widths, first, room - before - after);
            else
                m_start = -1;  // the end is in view: it stays there as the room changes
        } else if (m_start == 0) {
            last = endFor(widths, 0, room - after);
        }
        if (m_start < 0)
            first = startFor(widths, last, room - before);
    }
    m_first = first;
    m_last = last;

    const bool hiddenBefore = first > 0;
    const bool hiddenAfter = last < count - 1;
    int x = 0;
    m_before->setVisible(hiddenBefore);
    if (hiddenBefore) {
        m_before->setGeometry(0, 0, before, height());
        m_before->setToolTip(textOf(all, 0, first - 1));
        x = before;
    }
    int used = 0;
    for (int i = 0; i < count; ++i) {
        const bool shown = i >= first && i <= last;
        all.at(i)->setVisible(shown);
        // Only the one name that cannot be shown whole is held narrower.
        int most = QWIDGETSIZE_MAX;
        if (shown && i == last) {
            const int left = room - x - used - (hiddenAfter ? after : 0);
            if (widths.at(i) > left)
                most = std::max(0, left);
        }
        if (all.at(i)->maximumWidth() != most)
            all.at(i)->setMaximumWidth(most);
        if (shown)
            used += std::min(widths.at(i), most);
    }
    m_bar->setGeometry(x, 0, used, height());
    m_after->setVisible(hiddenAfter);
    if (hiddenAfter) {
        m_after->setGeometry(x + used, 0, after, height());
        m_after->setToolTip(textOf(all, last + 1, count - 1));
    }
}

void BreadcrumbArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void BreadcrumbArea::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    arrange();
}

QSize BreadcrumbArea::sizeHint() const
{
    return QSize(0, std::max(m_bar->sizeHint().height(), fontMetrics().height()));
}

QSize BreadcrumbArea::minimumSizeHint() const
{
    return QSize(0, std::max(m_bar->minimumSizeHint().height(), fontMetrics().height()));
}

void BreadcrumbArea::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    m_wheelRest += std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    // One notch (120) moves by one name; a turn up or to the left goes back
    // toward the first folder.
    const int steps = m_wheelRest / 120;
    m_wheelRest -= steps * 120;
    scrollNames(-steps);
    event->accept();
}

bool BreadcrumbArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bar && event->type() == QEvent::LayoutRequest) {
        arrange();
    } else if (event->type() == QEvent::MouseButtonPress && (watched == m_before || watched == m_after)) {
        const QList<QWidget *> all = names();
        if (watched == m_before && m_first > 0) {
            // The names just before those shown, as many as fit beside both "…".
            const int space = width() - m_before->sizeHint().width() - m_after->sizeHint().width();
            m_start = startFor(widthsOf(all), m_first - 1, space);
        } else if (watched == m_after && m_last < all.size() - 1) {
            m_start = m_last + 1;
        }
        arrange();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
