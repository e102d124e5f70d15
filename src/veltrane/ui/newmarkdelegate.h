#pragma once
#include <QIcon>
#include <QPointer>
#include <QStyledItemDelegate>

// Draws a name that is new since the last look (FolderTableModel::NewRole)
// in bold after a dot, handing the rest (painting, tool tips, sizes) to the
// delegate that the column had. While some name of the table is new, every
// name keeps room for the dot, so that the names stay in line.
class NewMarkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    NewMarkDelegate(QAbstractItemDelegate *inner, QObject *parent);

    // Whether the names keep room for the dot.
    void setMarking(bool marking) { m_marking = marking; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    QStyleOptionViewItem marked(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QPointer<QAbstractItemDelegate> m_inner;
    bool m_marking = false;
    // The dot and the room for it, made for one size and pixel ratio.
    mutable QIcon m_dot, m_room;
    mutable QSize m_dotSize;
    mutable qreal m_dotRatio = 0;
};
