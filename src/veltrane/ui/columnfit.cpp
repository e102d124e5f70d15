#include "veltrane/ui/columnfit.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>

#include <algorithm>

namespace {

// Below this many characters a name tells nothing; in a window that narrow
// the other columns scroll instead.
const int LEAST_NAME_CHARS = 6;
// Beside yielding columns, names this long stay whole: a document's number
// with its extension. The columns to the right scroll instead.
const int LEAST_NAME_CHARS_BESIDE_YIELDING = 24;
// A yielding column: at most a long line, at least a few words; the first
// of them (the title) gives way last and keeps the most.
const int MOST_YIELDING_CHARS = 60;
const int LEAST_YIELDING_CHARS = 22;  // "revised to S2-2405123"
const int LEAST_FIRST_YIELDING_CHARS = 28;

// A cell's whole text as its tool tip, only while the cell shows it cut;
// the model's own tip for the cell after it.
class TipWhenCut : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget *widget = item.widget ? item.widget : view;
        const QStyle *style = widget->style();
        // The room that the style gives the text when it paints the cell.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).width() - 2 * margin;
        QStringList tip;
        if (!item.text.isEmpty() && item.fontMetrics.horizontalAdvance(item.text) > room)
            tip << item.text;
        const QString own = index.data(Qt::ToolTipRole).toString();
        if (!own.isEmpty())
            tip << own;
        if (!tip.isEmpty())
            QToolTip::showText(event->globalPos(), tip.join(QLatin1Char('\n')), view->viewport(),
                               view->visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
};

} // namespace

ColumnFit::ColumnFit(QTableView *view) : QObject(view), m_view(view), m_viewport(view->viewport())
{
    view->setTextElideMode(Qt::ElideMiddle);
    view->setItemDelegate(new TipWhenCut(view));
    m_viewport->installEventFilter(this);
    QHeaderView *columns = view->horizontalHeader();
    connect(columns, &QHeaderView::sectionResized, this, [this, columns](int column, int, int) {
        // The last column stretches with the table by itself.
        if (!m_sizing && column < columns->count() - 1)
            m_byHand = true;
    });
}

void ColumnFit::fit()
{
    QHeaderView *columns = m_view->horizontalHeader();
    const int count = columns->count();
    m_fitted.clear();
    // As the view's own fit to contents measures; sizeHintForColumn is
    // public on the base class only.
    const QAbstractItemView *view = m_view;
    for (int c = 0; c < count; ++c)
        m_fitted << std::max(view->sizeHintForColumn(c), columns->isHidden() ? 0 : columns->sectionSizeHint(c));
    const int charWidth = m_view->fontMetrics().averageCharWidth();
    for (int c = std::max(1, m_yieldingFrom); m_yieldingFrom >= 0 && c < count; ++c)
        m_fitted[c] = std::min(m_fitted.at(c), charWidth * MOST_YIELDING_CHARS);
    {
        const QScopedValueRollback<bool> sizing(m_sizing, true);
        // The last column too: a stretched one is never narrower than it
        // was last set, which would push the others to the left.
        for (int c = 1; c < count; ++c)
            columns->resizeSection(c, m_fitted.at(c));
    }
    m_byHand = false;
    limitFirst();
}

void ColumnFit::yield()
{
    m_yielded = m_fitted;
    if (m_yieldingFrom < 1 || m_yieldingFrom >= m_fitted.size())
        return;
    int wanted = 0;
    for (int w : qAsConst(m_fitted))
        wanted += w;
    int excess = wanted - m_view->viewport()->width();
    const int charWidth = m_view->fontMetrics().averageCharWidth();
    QHeaderView *columns = m_view->horizontalHeader();
    const QScopedValueRollback<bool> sizing(m_sizing, true);
    for (int c = m_fitted.size() - 1; c >= m_yieldingFrom; --c) {
        const int least = charWidth * (c == m_yieldingFrom ? LEAST_FIRST_YIELDING_CHARS : LEAST_YIELDING_CHARS);
        const int give = std::max(0, std::min(excess, m_fitted.at(c) - least));
        m_yielded[c] = m_fitted.at(c) - give;
        excess -= give;
        if (columns->sectionSize(c) != m_yielded.at(c))
            columns->resizeSection(c, m_yielded.at(c));
    }
}

int ColumnFit::firstColumnWidth() const
{
    if (m_fitted.isEmpty())
        return 0;
    int others = 0;
    for (int c = 1; c < m_yielded.size(); ++c)
        others += m_yielded.at(c);
    const bool yielding = m_yieldingFrom > 0 && m_yieldingFrom < m_fitted.size();
    const int leastChars = yielding ? LEAST_NAME_CHARS_BESIDE_YIELDING : LEAST_NAME_CHARS;
    const int least = std::min(m_fitted.first(), m_view->fontMetrics().averageCharWidth() * leastChars);
    return std::max(least, std::min(m_fitted.first(), m_view->viewport()->width() - others));
}

void ColumnFit::limitFirst()
{
    if (m_fitted.isEmpty() || m_byHand)
        return;
    QHeaderView *columns = m_view->horizontalHeader();
    yield();
    const int width = firstColumnWidth();
    if (columns->sectionSize(0) == width)
        return;
    const QScopedValueRollback<bool> sizing(m_sizing, true);
    columns->resizeSection(0, width);
}

bool ColumnFit::eventFilter(QObject *watched, QEvent *event)
{
    // A narrower or wider table (the window, a scroll bar coming or going)
    // gives the names another room.
    if (watched == m_viewport && event->type() == QEvent::Resize)
        limitFirst();
    return QObject::eventFilter(watched, event);
}
