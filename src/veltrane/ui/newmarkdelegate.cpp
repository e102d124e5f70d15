/*
 * Gives a new name a dot and a bold font in its style option, then lets the column's former
 * delegate do the work. Painting, size hints and tool tips all pass through marked() first, so
 * they agree on the font and the room left for the text. Both icons are kept between calls and
 * made again when the font height or the pixel ratio changes.
 */
#include "veltrane/ui/newmarkdelegate.h"

#include "veltrane/foldertablemodel.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// The dot, drawn for the size and pixel ratio asked.
QIcon dot(int side, qreal ratio, bool filled)
{
    // With side 10 and ratio 1.5 the pixmap has 15 by 15 real pixels, while the painter still
    // counts 10 by 10: the dot is 5.5 wide and starts at 2.25.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    if (filled) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1a, 0x73, 0xe8));
        const qreal d = side * 0.55;
        painter.drawEllipse(QRectF((side - d) / 2, (side - d) / 2, d, d));
    }
    return QIcon(pixmap);
}

} // namespace

NewMarkDelegate::NewMarkDelegate(QAbstractItemDelegate *inner, QObject *parent)
    : QStyledItemDelegate(parent), m_inner(inner)
{
}

QStyleOptionViewItem NewMarkDelegate::marked(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    if (!m_marking)
        return item;
    const bool isNew = index.data(FolderTableModel::NewRole).toBool();
    // Measured before the font turns bold, so that new and old names get the same room: a font 15
    // high gives 10, one 8 high gives the least, 6.
    const int side = std::max(6, item.fontMetrics.height() * 2 / 3);
    const qreal ratio = item.widget ? item.widget->devicePixelRatioF() : 1.0;
    // The inner delegate's own reading of the index adds no decoration of
    // its own (the model gives none), so this one stays.
    if (m_dotSize != QSize(side, side) || m_dotRatio != ratio) {
        m_dot = dot(side, ratio, true);
        m_room = dot(side, ratio, false);
        m_dotSize = QSize(side, side);
        m_dotRatio = ratio;
    }
    item.features |= QStyleOptionViewItem::HasDecoration;
    item.icon = isNew ? m_dot : m_room;
    item.decorationSize = m_dotSize;
    if (isNew)
        item.font.setBold(true);
    // The metrics do not follow the font by themselves; the inner delegate would measure bold text
    // by the regular widths.
    item.fontMetrics = QFontMetrics(item.font);
    return item;
}

void NewMarkDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QStyleOptionViewItem item = marked(option, index);
    // The inner delegate is not owned here: once it is deleted, the pointer reads null and the
    // plain painting takes over.
    if (m_inner)
        m_inner->paint(painter, item, index);
    else
        QStyledItemDelegate::paint(painter, item, index);
}

QSize NewMarkDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QStyleOptionViewItem item = marked(option, index);
    return m_inner ? m_inner->sizeHint(item, index) : QStyledItemDelegate::sizeHint(item, index);
}

bool NewMarkDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    const QStyleOptionViewItem item = marked(option, index);
    return m_inner ? m_inner->helpEvent(event, view, item, index)
                   : QStyledItemDelegate::helpEvent(event, view, item, index);
}
